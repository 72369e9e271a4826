"""The package's build (PEP 517), with the standard library alone, so that
pip builds and installs it offline with any Python 3.8 or later:

    pip install bindings/python            # PALETRIX_LIBRARY=... if needed
    python3 backend/paletrix_backend.py wheel DIRECTORY   # without pip

The wheel carries the library, taken from: the file named by
PALETRIX_LIBRARY; the library beside the package's modules; the library of
the installed tree or release archive this package is part of. It carries
the batch library too, taken from PALETRIX_BATCH_LIBRARY, the same places,
or beside the library taken. Its tag is the library's platform (read from
the file: ELF or PE, its machine), for any Python 3, as ctypes loads it,
the batch library's the same. The sdist holds the sources only.
"""

import base64
import hashlib
import io
import os
import re
import runpy
import struct
import sys
import tarfile
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = os.path.join(SOURCE, "paletrix")
_location = runpy.run_path(os.path.join(PACKAGE, "_location.py"))

NAME = "paletrix"
SUMMARY = "Single-colour conversions between RGB and HSB, YIQ, HSI, bit for bit on every build"
CLASSIFIERS = ["Programming Language :: Python :: 3", "Topic :: Multimedia :: Graphics"]
# A fixed time for every member: the same inputs give the same archives.
_ZIP_TIME = (1980, 1, 1, 0, 0, 0)
_TAR_TIME = 315532800

# ELF machines and PE machines as wheel platforms.
_ELF_PLATFORMS = {3: "linux_i686", 40: "linux_armv7l", 62: "linux_x86_64", 183: "linux_aarch64"}
_PE_PLATFORMS = {0x14C: "win32", 0x8664: "win_amd64", 0xAA64: "win_arm64"}


def _version():
    with open(os.path.join(PACKAGE, "__init__.py"), encoding="utf-8") as module:
        return re.search(r'^__version__ = "([^"]+)"$', module.read(), re.M).group(1)


def _metadata():
    lines = ["Metadata-Version: 2.1", "Name: " + NAME, "Version: " + _version(), "Summary: " + SUMMARY,
             "Requires-Python: >=3.8"] + ["Classifier: " + classifier for classifier in CLASSIFIERS]
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as readme:
        description = readme.read()
    return "\n".join(lines + ["Description-Content-Type: text/markdown", "", description])


def _library(variable="PALETRIX_LIBRARY", file_name=_location["FILE_NAME"], also=()):
    named = os.environ.get(variable)
    if named:
        if not os.path.isfile(named):
            # pip runs the build in the sources' directory.
            raise RuntimeError("paletrix: %s names %s, which is no file%s" % (
                variable, named, "" if os.path.isabs(named) else " in %s: give an absolute path" % os.getcwd()))
        return named
    files, tree = _location["candidates"](PACKAGE, file_name)
    for path in files + list(also):
        if os.path.isfile(path):
            return path
    raise RuntimeError("paletrix: no %s to put in the wheel. Tried: %s (not set), %s; %s.\n"
                       "Set %s to it (build/native/bin/%s after a build, in bin/ of a Windows archive)."
                       % (file_name, variable, ", ".join(files + list(also)), tree, variable, file_name))


def _batch_library(library):
    """The batch library, of the library's platform."""
    batch = _library("PALETRIX_BATCH_LIBRARY", _location["BATCH_FILE_NAME"],
                     [os.path.join(os.path.dirname(os.path.abspath(library)), _location["BATCH_FILE_NAME"])])
    if _file_name_and_platform(batch, True)[1] != _file_name_and_platform(library)[1]:
        raise RuntimeError("paletrix: the batch library %s is not of the platform of %s" % (batch, library))
    return batch


def _file_name_and_platform(path, batch=False):
    """The library's (or the batch library's) name in the package and the
    wheel's platform, from its header."""
    with open(path, "rb") as library:
        header = library.read(4096)

    def number(layout, offset):  # None past the end of a file cut short
        if offset + struct.calcsize(layout) > len(header):
            return None
        return struct.unpack_from(layout, header, offset)[0]
    if header[:4] == b"\x7fELF":
        order = "<" if header[5:6] == b"\1" else ">"
        machine = number(order + "H", 18)
        file_name, platform = ("libpaletrix.so.0", "libpaletrix_batch.so.0")[batch], _ELF_PLATFORMS.get(machine)
    elif header[:2] == b"MZ":
        offset = number("<I", 0x3C)
        machine = number("<H", offset + 4) if offset is not None and header[offset:offset + 4] == b"PE\0\0" else None
        file_name, platform = ("paletrix.dll", "paletrix_batch.dll")[batch], _PE_PLATFORMS.get(machine)
    else:
        file_name = platform = None
    if platform is None:
        raise RuntimeError("paletrix: %s is no library of a known platform (ELF or PE)" % path)
    return file_name, platform


def _sources():
    """The package's modules: name in the archive, path."""
    return [("paletrix/" + name, os.path.join(PACKAGE, name))
            for name in sorted(os.listdir(PACKAGE)) if name.endswith(".py")]


def _read(path):
    with open(path, "rb") as source:
        return source.read()


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    library = _library()
    batch = _batch_library(library)
    file_name, platform = _file_name_and_platform(library)
    version = _version()
    tag = "py3-none-" + platform
    info = "%s-%s.dist-info/" % (NAME, version)
    members = [(name, _read(path), name.endswith(".py"))
               for name, path in _sources() + [("paletrix/" + file_name, library),
                                               ("paletrix/" + _file_name_and_platform(batch, True)[0], batch)]]
    members += [
        (info + "METADATA", _metadata().encode(), True),
        (info + "WHEEL", ("Wheel-Version: 1.0\nGenerator: paletrix_backend\nRoot-Is-Purelib: false\n"
                          "Tag: %s\n" % tag).encode(), True),
    ]
    record = "".join(_record_line(name, data) + "\n" for name, data, _ in members) + info + "RECORD,,\n"
    members.append((info + "RECORD", record.encode(), True))
    wheel = "%s-%s-%s.whl" % (NAME, version, tag)
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel), "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data, text in members:
            member = zipfile.ZipInfo(name, _ZIP_TIME)
            member.external_attr = (0o100644 if text else 0o100755) << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(member, data)
    return wheel


def build_sdist(sdist_directory, config_settings=None):
    top = "%s-%s" % (NAME, _version())
    files = _sources() + [
        (name, os.path.join(SOURCE, name)) for name in ("pyproject.toml", "README.md", "backend/paletrix_backend.py")]
    members = [(name, _read(path)) for name, path in files]
    members.append(("PKG-INFO", _metadata().encode()))
    sdist = top + ".tar.gz"
    with tarfile.open(os.path.join(sdist_directory, sdist), "w:gz", format=tarfile.PAX_FORMAT) as archive:
        for name, data in sorted(members):
            member = tarfile.TarInfo("%s/%s" % (top, name))
            member.size, member.mtime, member.mode = len(data), _TAR_TIME, 0o644
            archive.addfile(member, io.BytesIO(data))
    return sdist


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("wheel", "sdist"):
        sys.exit("usage: %s wheel|sdist DIRECTORY" % sys.argv[0])
    os.makedirs(sys.argv[2], exist_ok=True)
    print((build_wheel if sys.argv[1] == "wheel" else build_sdist)(sys.argv[2]))
