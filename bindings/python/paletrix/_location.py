"""Where the library may be for a package directory: beside its modules, then
in the installed tree or release archive the package is part of. The module
loads from these places and the wheel's build takes the library from them;
this file imports nothing of the package, for the build to run it alone."""

import os
import sys

if sys.platform == "win32":
    FILE_NAME, BATCH_FILE_NAME, LIBRARY_DIR = "paletrix.dll", "paletrix_batch.dll", "bin"
else:
    FILE_NAME, BATCH_FILE_NAME, LIBRARY_DIR = "libpaletrix.so.0", "libpaletrix_batch.so.0", "lib"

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


def candidates(package, file_name=FILE_NAME):
    """The files that may be the library (or the batch library, by its file
    name), in order of preference, and a note on the installed tree for
    messages."""
    files = [os.path.join(package, file_name)]
    prefix = installed_prefix(package)
    if prefix is None:
        note = ("no installed tree or release archive holds %s (one would hold it as"
                " share/paletrix/bindings/python/paletrix, with include/paletrix.h and"
                " share/doc/paletrix/abi.md)" % os.path.realpath(package))
    else:
        files.append(os.path.join(prefix, LIBRARY_DIR, file_name))
        note = "the installed tree %s" % prefix
    return files, note


def load(library_class, variable, file_name, package, what):
    """The library loaded as library_class (a ctypes.CDLL class) from: the
    file the environment variable names, the candidates above, the system
    loader. Where none loads, the OSError names every place tried."""
    named = os.environ.get(variable)
    if named:
        try:
            return library_class(named)
        except OSError as error:
            raise OSError("paletrix: cannot load %s, named by %s: %s" % (named, variable, error)) from error
    files, tree = candidates(package, file_name)
    for path in files:
        if os.path.exists(path):
            return library_class(path)
    try:
        return library_class(file_name)
    except OSError as error:
        tried = ["%s (not set)" % variable] + ["%s (no such file)" % path for path in files] + [
            "%s/ of an installed tree: %s" % (LIBRARY_DIR, tree)] * (len(files) == 1) + [
            "%s through the system loader: %s" % (file_name, error)]
        raise OSError("paletrix: cannot find the %s. Tried:\n  %s\n"
                      "Set %s to the library's path, or install the wheel, "
                      "which carries the library." % (what, "\n  ".join(tried), variable)) from None


def function(library, name, variable, what):
    """The library's function of that name. A library without it is some
    other one (another library named by the variable, say): the OSError
    names the file, the function and the variable."""
    try:
        return getattr(library, name)
    except AttributeError:
        named = ", named by %s," % variable if os.environ.get(variable) == library._name else ""
        raise OSError("paletrix: %s%s is not the %s: it has no function %s. Set %s to the %s's path."
                      % (library._name, named, what, name, variable, what)) from None
