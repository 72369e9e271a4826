#!/usr/bin/env bash
# The wheel the build made (WHEEL_DIR), checked member by member against its
# RECORD, and the package built by pip from its sources and from its sdist,
# offline: each installed into a fresh virtual environment of each Python
# given (no index, no build dependency) and imported as a user does, from
# another directory with no PALETRIX_LIBRARY, LD_LIBRARY_PATH or PYTHONPATH.
#     test-wheel.sh WHEEL_DIR LIBRARY BATCH_LIBRARY WORK_DIR VERSION PYTHON...
set -euo pipefail
wheel_dir=$1 library=$2 batch_library=$3 work=$4 version=$5
shift 5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# pip builds from a copy, so that the source tree stays clean.
rm -rf "$work"
mkdir -p "$work/source/paletrix" "$work/source/backend"
cp "$here/pyproject.toml" "$here/README.md" "$work/source/"
cp "$here/backend/paletrix_backend.py" "$work/source/backend/"
cp "$here"/paletrix/*.py "$work/source/paletrix/"

# run_installed PYTHON WHERE: the installed package loads the library it
# carries and converts.
run_installed() {
    (cd / && env -u PALETRIX_LIBRARY -u LD_LIBRARY_PATH -u PYTHONPATH "$1" - "$version" "$2" <<'CHECK'
import importlib.metadata, os, sys, sysconfig
import paletrix
site = sysconfig.get_paths()["purelib"]
assert os.path.dirname(paletrix.library_path) == os.path.join(site, "paletrix"), paletrix.library_path
assert paletrix.__version__ == sys.argv[1] == importlib.metadata.version("paletrix"), paletrix.__version__
assert paletrix.hsb_to_rgb(paletrix.rgb_to_hsb(16, 32, 58)) == (16, 32, 58)
batch = paletrix._arrays._library()._name  # numpy is not in the environment
assert batch == os.path.join(site, "paletrix", os.path.basename(batch)), batch
print("Python %s, %s: %s loaded from %s" % (sys.version.split()[0], sys.argv[2],
      os.path.basename(paletrix.library_path), os.path.dirname(paletrix.library_path)))
CHECK
    )
}

# Files that are no library, cut short or of another kind, each as the
# library and as the batch library: the backend names the file.
"$1" - "$here/backend/paletrix_backend.py" "$library" "$batch_library" "$work/headers" <<'HEADERS'
import os, runpy, sys
backend, library, batch_library, work = sys.argv[1:]
build_wheel = runpy.run_path(backend)["build_wheel"]
os.makedirs(work)
dos = bytearray(64)
dos[:2], dos[0x3C:] = b"MZ", (64).to_bytes(4, "little")  # the PE header right after
files = {
    "empty": b"",
    "text": b"no library",
    "MZ alone": b"MZ\0\0",
    "MZ cut before the PE offset": bytes(dos[:0x3E]),
    "PE offset past the file": bytes(dos[:0x3C]) + (4000).to_bytes(4, "little"),
    "PE signature, no machine": bytes(dos) + b"PE\0\0",
    "PE machine unknown": bytes(dos) + b"PE\0\0\x34\x12",
    "ELF alone": b"\x7fELF",
    "ELF cut before its machine": b"\x7fELF\2\1" + bytes(12),
}
for variable in ("PALETRIX_LIBRARY", "PALETRIX_BATCH_LIBRARY"):
    for name, data in files.items():
        path = os.path.join(work, name.replace(" ", "-").replace(",", ""))
        with open(path, "wb") as file:
            file.write(data)
        os.environ.update(PALETRIX_LIBRARY=library, PALETRIX_BATCH_LIBRARY=batch_library)
        os.environ[variable] = path
        try:
            build_wheel(work)
        except RuntimeError as error:
            assert str(error) == "paletrix: %s is no library of a known platform (ELF or PE)" % path, (name, error)
        else:
            raise AssertionError("a wheel built with %s as %s" % (name, variable))
print("%d files that are no library refused as each library" % len(files))
HEADERS

checked_record=false venvs=0
for python in "$@"; do
    platform=$("$python" -c 'import sysconfig; print(sysconfig.get_platform().replace("-", "_").replace(".", "_"))')
    wheel="$wheel_dir/paletrix-$version-py3-none-$platform.whl"
    [ -f "$wheel" ] || { echo "no $wheel; built: $(ls "$wheel_dir")" >&2; exit 1; }
    if ! $checked_record; then
        # Every member listed with its hash and size, the library among
        # them, the tag the name's.
        "$python" - "$wheel" "$version" "$platform" <<'RECORD'
import base64, hashlib, sys, zipfile
wheel, version, platform = sys.argv[1:]
info = "paletrix-%s.dist-info/" % version
with zipfile.ZipFile(wheel) as archive:
    names = set(archive.namelist())
    rows = [line.split(",") for line in archive.read(info + "RECORD").decode().splitlines()]
    assert {row[0] for row in rows} == names, (sorted(names), rows)
    for name, digest, size in rows:
        if name == info + "RECORD":
            assert digest == size == "", (name, digest, size)
            continue
        data = archive.read(name)
        expected = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        assert (digest, size) == ("sha256=" + expected, str(len(data))), name
    assert "Tag: py3-none-%s\n" % platform in archive.read(info + "WHEEL").decode()
    assert "\nVersion: %s\n" % version in archive.read(info + "METADATA").decode()
    assert {"paletrix/libpaletrix.so.0", "paletrix/libpaletrix_batch.so.0", "paletrix/__init__.py",
            "paletrix/_location.py", "paletrix/_arrays.py", "paletrix/dask.py"} <= names, names
print("%s: %d members, each as its RECORD says" % (wheel, len(names)))
RECORD
        checked_record=true
    fi
    venvs=$((venvs + 1))
    venv="$work/venv-$venvs"
    "$python" -m venv "$venv"
    "$venv/bin/python" -m pip install --quiet --no-index "$wheel"
    run_installed "$venv/bin/python" "the built wheel"
    "$venv/bin/python" -m pip uninstall --quiet --yes paletrix
    # From the sources, without the library: the backend says what it needs.
    if output=$(cd / && env -u PALETRIX_LIBRARY "$venv/bin/python" -m pip install --no-index "$work/source" 2>&1); then
        echo "pip installed the package with no library to put in it" >&2
        exit 1
    fi
    grep -q "no libpaletrix.so.0 to put in the wheel. Tried: PALETRIX_LIBRARY (not set)" <<<"$output" ||
        { echo "$output" >&2; exit 1; }
    # The batch library taken from beside the one named, or from its own variable.
    PALETRIX_LIBRARY=$library "$venv/bin/python" -m pip install --quiet --no-index "$work/source"
    run_installed "$venv/bin/python" "pip install of the sources"
    # The sdist that the backend makes as a program, installed so too.
    sdist=$("$python" "$work/source/backend/paletrix_backend.py" sdist "$work/sdist-$venvs")
    PALETRIX_LIBRARY=$library PALETRIX_BATCH_LIBRARY=$batch_library \
        "$venv/bin/python" -m pip install --quiet --no-index --force-reinstall \
        "$work/sdist-$venvs/$sdist"
    run_installed "$venv/bin/python" "pip install of $sdist"
done
