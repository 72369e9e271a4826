"""The README's Python section run as it is written, in a folder of its own
where build/native/wheel is the build's: the shell block makes the virtual
environment and installs the wheel offline, and its last line, the
environment's interpreter, runs the Python block line by line (each line's
comment its value), with nothing set that would find the package or the
library elsewhere. numpy must come from Debian's python3-numpy.

    python3 test_readme_venv.py README.md WHEEL_DIR WORK_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
README = WHEEL_DIR = WORK = None  # from the command line
SECTION = "\n### Python\n"


def section_blocks(text):
    """The shell and Python blocks of the README's Python section."""
    section = text.split(SECTION, 1)[1].split("\n#", 1)[0]
    return (re.findall(r"^```sh\n(.*?)^```", section, re.M | re.S),
            re.findall(r"^```python\n(.*?)^```", section, re.M | re.S))


class ReadmeVenv(unittest.TestCase):
    def test_the_section_runs_as_written(self):
        with open(README, encoding="utf-8") as document:
            shells, pythons = section_blocks(document.read())
        self.assertEqual((len(shells), len(pythons)), (1, 1))
        *commands, interpreter = shells[0].strip().splitlines()
        self.assertEqual(interpreter, "build/venv/bin/python")

        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(os.path.join(WORK, "build", "native"))
        os.symlink(WHEEL_DIR, os.path.join(WORK, "build", "native", "wheel"))
        env = {key: value for key, value in os.environ.items()
               if key not in ("PALETRIX_LIBRARY", "PALETRIX_BATCH_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
        subprocess.run(["bash", "-e", "-c", "\n".join(commands)], cwd=WORK, env=env, check=True,
                       stdin=subprocess.DEVNULL)

        # The interpreter reads from its input what a reader would type.
        with open(os.path.join(HERE, "document_lines.py"), encoding="utf-8") as lines:
            program = lines.read() + (
                "\nnames = {}\n"
                "for code, problem in problems(%r, names):\n"
                "    print('%%s -> %%s' %% (code, problem or 'as shown'))\n"
                "print('from', *(getattr(names.get(name), '__file__', None) for name in ('paletrix', 'numpy')))\n"
                % pythons[0])
        result = subprocess.run(interpreter, cwd=WORK, env=env, input=program, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        *shown, origins = result.stdout.splitlines()
        self.assertEqual([line for line in shown if not line.endswith(" -> as shown")], [])
        self.assertEqual(len(shown), len(pythons[0].splitlines()))
        _, package, numpy = origins.split()
        self.assertTrue(package.startswith(os.path.join(WORK, "build", "venv", "lib")), package)
        self.assertTrue(numpy.startswith("/usr/lib/python3/dist-packages/"), numpy)


if __name__ == "__main__":
    README, WHEEL_DIR, WORK = (os.path.abspath(path) for path in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main()
