"""The Python side of a native release archive's check (check_archive in
scripts/common.sh): the module unpacked from it finds the library and the
batch library in the tree with no variable set; the wheel and the
package's sources install offline into a fresh virtual environment, each
loading the library it carries.

    python3 scripts/check_archive_python.py TOP WHEEL WORK

TOP is the archive's unpacked top folder, WHEEL its wheel, WORK a scratch
folder for the virtual environment. With --loads LIBRARY BATCH the script
only checks, in the interpreter that runs it, that `import paletrix` loads
those two files (BATCH "-" for any batch library under sys.prefix).
"""

import os
import subprocess
import sys

# None of the caller's ways of pointing at a library or a module.
CLEAN = {k: v for k, v in os.environ.items()
         if k not in ("PALETRIX_LIBRARY", "PALETRIX_BATCH_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}


def check_loads(library, batch):
    import paletrix
    loaded_batch = paletrix._arrays._library()._name
    if library == "-":
        assert paletrix.library_path.startswith(sys.prefix), paletrix.library_path
        assert loaded_batch.startswith(sys.prefix), loaded_batch
    else:
        assert os.path.samefile(paletrix.library_path, library), paletrix.library_path
        assert os.path.samefile(loaded_batch, batch), loaded_batch
    assert paletrix.rgb_to_hsb(16, 32, 58) == (217, 185, 58)
    return paletrix.library_path, loaded_batch


def run(command, env=None):
    """Runs a command from /, so that nothing of the checkout is found."""
    done = subprocess.run(command, cwd="/", env=env or CLEAN, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("error: %s failed:\n%s%s" % (" ".join(command), done.stdout, done.stderr))
    return done.stdout


def main(top, wheel, work):
    script = os.path.abspath(__file__)
    library = os.path.join(top, "lib", "libpaletrix.so.0")
    batch = os.path.join(top, "lib", "libpaletrix_batch.so.0")
    run([sys.executable, script, "--loads", library, batch],
        dict(CLEAN, PYTHONPATH=os.path.join(top, "share", "paletrix", "bindings", "python")))
    print("  the Python module from the archive loads", os.path.relpath(library, top), "and",
          os.path.relpath(batch, top))
    venv = os.path.join(work, "venv")
    run([sys.executable, "-m", "venv", venv])
    python = os.path.join(venv, "bin", "python")
    for package in (wheel, os.path.join(top, "share", "paletrix", "bindings", "python")):
        run([python, "-m", "pip", "install", "--quiet", "--no-index", package])
        run([python, script, "--loads", "-", "-"])
        run([python, "-m", "pip", "uninstall", "--quiet", "--yes", "paletrix"])
        print("  pip installs", os.path.relpath(package, top),
              "offline; the package loads the library it carries")


if __name__ == "__main__":
    if sys.argv[1] == "--loads":
        check_loads(*sys.argv[2:4])
    else:
        main(*sys.argv[1:4])
