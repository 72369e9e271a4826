#!/usr/bin/env bash
# Builds the wheel with the given library inside, offline, installs it into a
# fresh virtual environment (no index) and imports it there as a user does:
# no PALETRIX_LIBRARY, no LD_LIBRARY_PATH, from another directory.
#     test-wheel.sh PYTHON LIBRARY WORK_DIR VERSION
set -euo pipefail
python=$1 library=$2 work=$3 version=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The package is built from a copy, so that the source tree stays clean.
rm -rf "$work"
mkdir -p "$work/source/paletrix"
cp "$here/pyproject.toml" "$here/setup.py" "$work/source/"
cp "$here/paletrix/__init__.py" "$work/source/paletrix/"
cp -L "$library" "$work/source/paletrix/libpaletrix.so.0"
"$python" -m pip wheel --quiet --no-build-isolation --no-deps --no-index \
    --wheel-dir "$work/dist" "$work/source"
platform=$("$python" -c 'import sysconfig; print(sysconfig.get_platform().replace("-", "_").replace(".", "_"))')
wheel="$work/dist/paletrix-$version-py3-none-$platform.whl"
[ -f "$wheel" ] || { echo "no $wheel; built: $(ls "$work/dist")" >&2; exit 1; }
"$python" -m zipfile -l "$wheel" | grep -q ' *paletrix/libpaletrix.so.0 ' ||
    { echo "$wheel carries no paletrix/libpaletrix.so.0" >&2; exit 1; }

"$python" -m venv "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-index "$wheel"
cd /
env -u PALETRIX_LIBRARY -u LD_LIBRARY_PATH -u PYTHONPATH "$work/venv/bin/python" - "$version" <<'CHECK'
import importlib.metadata, os, sys, sysconfig
import paletrix
site = sysconfig.get_paths()["purelib"]
assert os.path.dirname(paletrix.library_path) == os.path.join(site, "paletrix"), paletrix.library_path
assert paletrix.__version__ == sys.argv[1] == importlib.metadata.version("paletrix"), paletrix.__version__
assert paletrix.hsb_to_rgb(paletrix.rgb_to_hsb(16, 32, 58)) == (16, 32, 58)
print("wheel", os.path.basename(paletrix.library_path), "loaded from", os.path.dirname(paletrix.library_path))
CHECK
