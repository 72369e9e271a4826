"""Where the library may be for a package directory: beside its modules, then
in the installed tree or release archive the package is part of. The module
loads from these places and the wheel's build takes the library from them;
this file imports nothing of the package, for the build to run it alone."""

import os
import sys

if sys.platform == "win32":
    FILE_NAME, LIBRARY_DIR = "paletrix.dll", "bin"
else:
    FILE_NAME, LIBRARY_DIR = "libpaletrix.so.0", "lib"

# An installed tree (`cmake --install`, a release archive) holds the package
# at <prefix>/share/paletrix/bindings/python/paletrix, and these files: a
# directory that merely sits that deep is no such tree.
_PACKAGE_PARENTS = ("share", "paletrix", "bindings", "python")
_TREE_FILES = (("include", "paletrix.h"), ("share", "doc", "paletrix", "abi.md"))


def installed_prefix(package):
    """The prefix of the installed tree holding the package directory, or None."""
    prefix = os.path.dirname(os.path.realpath(package))
    for name in reversed(_PACKAGE_PARENTS):
        prefix, last = os.path.split(prefix)
        if os.path.normcase(last) != name:
            return None
    if all(os.path.isfile(os.path.join(prefix, *path)) for path in _TREE_FILES):
        return prefix
    return None


def candidates(package):
    """The files that may be the library, in order of preference, and a note
    on the installed tree for messages."""
    files = [os.path.join(package, FILE_NAME)]
    prefix = installed_prefix(package)
    if prefix is None:
        note = ("no installed tree or release archive holds %s (one would hold it as"
                " share/paletrix/bindings/python/paletrix, with include/paletrix.h and"
                " share/doc/paletrix/abi.md)" % os.path.realpath(package))
    else:
        files.append(os.path.join(prefix, LIBRARY_DIR, FILE_NAME))
        note = "the installed tree %s" % prefix
    return files, note
