"""paletrix through ctypes: single-colour conversions between 24-bit RGB and
HSB, YIQ and HSI, with nothing to compile.

    >>> import paletrix
    >>> paletrix.rgb_to_hsb(16, 32, 58)
    Hsb(hue=217, saturation=185, brightness=58)
    >>> paletrix.hsb_to_rgb(paletrix.rgb_to_hsb(red=16, green=32, blue=58))
    Rgb(red=16, green=32, blue=58)

Every function takes the three fields of its input (by position or by name)
or one named tuple of its input model, and returns a named tuple. Fields are
checked before the call: channels are ints 0..255, HSB fields ints
0..65535, YIQ and HSI fields any float (ints are taken as floats); bool is
no number here. A wrong type raises TypeError, a value out of range
ValueError, both naming the field.

The library is found, in this order: the file named by the environment
variable PALETRIX_LIBRARY; the library beside this module (as the wheel
installs it); the library of the installed tree or release archive this
module sits in (lib/, or bin/ on Windows); the system loader
(LD_LIBRARY_PATH and the linker cache on Linux, the DLL search order of
ctypes on Windows).
"""

import ctypes
import numbers
import os
import sys
from collections import namedtuple
from inspect import Parameter, Signature

__all__ = [
    "HUE_UNDEFINED", "Rgb", "Hsb", "Yiq", "Hsi", "library_path",
    "rgb_to_hsb", "hsb_to_rgb", "rgb_to_yiq", "yiq_to_rgb", "rgb_to_hsi", "hsi_to_rgb",
]

# The library's version, which include/paletrix.h gives (the tests compare).
__version__ = "0.1.0"

# Hue of a colour that has none (a grey) in an Hsb; as 32767.0 it means the
# same to hsi_to_rgb.
HUE_UNDEFINED = 32767

Rgb = namedtuple("Rgb", "red green blue")
Hsb = namedtuple("Hsb", "hue saturation brightness")
Yiq = namedtuple("Yiq", "y i q")
Hsi = namedtuple("Hsi", "hue saturation intensity")


def _record(name, field_type, fields):
    # No padding: the records are 3, 6, 24 and 24 bytes.
    return type(name, (ctypes.Structure,),
                {"_pack_": 1, "_fields_": [(field, field_type) for field in fields]})


_RgbColor = _record("RgbColor", ctypes.c_uint8, Rgb._fields)
_HsbColor = _record("HsbColor", ctypes.c_uint16, Hsb._fields)
_YiqColor = _record("YiqColor", ctypes.c_double, Yiq._fields)
_HsiColor = _record("HsiColor", ctypes.c_double, Hsi._fields)

if sys.platform == "win32":
    _FILE_NAME, _PREFIX_DIR = "paletrix.dll", "bin"
else:
    _FILE_NAME, _PREFIX_DIR = "libpaletrix.so.0", "lib"


def _load():
    named = os.environ.get("PALETRIX_LIBRARY")
    if named:
        try:
            return ctypes.CDLL(named)
        except OSError as error:
            raise OSError("paletrix: cannot load %s, named by PALETRIX_LIBRARY: %s"
                          % (named, error)) from error
    here = os.path.dirname(os.path.abspath(__file__))
    # Beside the module; then <prefix>/lib (or bin) seen from
    # <prefix>/share/paletrix/bindings/python/paletrix.
    prefix = os.path.normpath(os.path.join(here, *[os.pardir] * 5))
    candidates = [os.path.join(here, _FILE_NAME), os.path.join(prefix, _PREFIX_DIR, _FILE_NAME)]
    for path in candidates:
        if os.path.exists(path):
            return ctypes.CDLL(path)
    try:
        return ctypes.CDLL(_FILE_NAME)
    except OSError as error:
        tried = ["PALETRIX_LIBRARY (not set)"] + candidates + [
            "%s through the system loader: %s" % (_FILE_NAME, error)]
        raise OSError("paletrix: cannot find the paletrix library. Tried:\n  %s\n"
                      "Set PALETRIX_LIBRARY to the library's path, or install the wheel, "
                      "which carries the library." % "\n  ".join(tried)) from None


# CDLL: the functions are cdecl, also on 32-bit Windows.
_library = _load()
library_path = _library._name


def _integer(limit):
    def check(function, field, value):
        if isinstance(value, bool) or not isinstance(value, numbers.Integral):
            raise TypeError("%s: %s must be an int 0..%d, not %s"
                            % (function, field, limit, type(value).__name__))
        if not 0 <= value <= limit:
            raise ValueError("%s: %s must be 0..%d, not %d" % (function, field, limit, value))
        return int(value)
    return check


def _double(function, field, value):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError("%s: %s must be a float (any double, NaN and infinities included), not %s"
                        % (function, field, type(value).__name__))
    try:
        return float(value)
    except OverflowError:
        raise ValueError("%s: %s must be a float (any double, NaN and infinities included): "
                         "%d is beyond the largest double" % (function, field, value)) from None


_CHANNEL, _HSB_FIELD = _integer(255), _integer(65535)


def _arguments(function, model, args, kwargs):
    """The input's fields from the fields, or from one named tuple of its model."""
    names = model._fields
    if len(args) == 1 and not kwargs and isinstance(args[0], tuple):
        if not isinstance(args[0], model):
            raise TypeError("%s takes %s or one %s, not %s"
                            % (function, ", ".join(names), model.__name__, type(args[0]).__name__))
        return tuple(args[0])
    if len(args) > len(names):
        raise TypeError("%s takes %d fields (%s) or one %s, not %d arguments"
                        % (function, len(names), ", ".join(names), model.__name__, len(args)))
    values = dict(zip(names, args))
    for name, value in kwargs.items():
        if name not in names:
            raise TypeError("%s has no field %r: its fields are %s"
                            % (function, name, ", ".join(names)))
        if name in values:
            raise TypeError("%s got %s twice" % (function, name))
        values[name] = value
    missing = [name for name in names if name not in values]
    if missing:
        raise TypeError("%s is missing %s: it takes %s or one %s"
                        % (function, ", ".join(missing), ", ".join(names), model.__name__))
    return tuple(values[name] for name in names)


def _bind(python_name, name, model_in, check, record_in, record_out, model_out, example):
    function = getattr(_library, name)
    function.argtypes = [ctypes.POINTER(record_in), ctypes.POINTER(record_out)]
    function.restype = None

    def convert(*args, **kwargs):
        fields = _arguments(python_name, model_in, args, kwargs)
        record = record_in(*(check(python_name, field, value)
                             for field, value in zip(model_in._fields, fields)))
        out = record_out()
        function(ctypes.byref(record), ctypes.byref(out))
        return model_out(*(getattr(out, field) for field in model_out._fields))

    convert.__name__ = convert.__qualname__ = python_name
    convert.__signature__ = Signature([Parameter(field, Parameter.POSITIONAL_OR_KEYWORD)
                                       for field in model_in._fields])
    convert.__doc__ = "%s -> %s through %s.\n\n%s\n" % (
        model_in.__name__, model_out.__name__, name, example)
    return convert


rgb_to_hsb = _bind("rgb_to_hsb", "ClrRgbToHsb", Rgb, _CHANNEL, _RgbColor, _HsbColor, Hsb, """\
Channels are ints 0..255. Hue in whole degrees (0 red, 120 green, 240 blue),
saturation and brightness 0..255; a grey gets hue HUE_UNDEFINED.

    >>> rgb_to_hsb(16, 32, 58)
    Hsb(hue=217, saturation=185, brightness=58)
    >>> rgb_to_hsb(Rgb(9, 9, 9)).hue == HUE_UNDEFINED
    True""")
hsb_to_rgb = _bind("hsb_to_rgb", "ClrHsbToRgb", Hsb, _HSB_FIELD, _HsbColor, _RgbColor, Rgb, """\
Every field is an int 0..65535, as the library takes them all; hue
HUE_UNDEFINED or saturation 0 gives the grey of the brightness.

    >>> hsb_to_rgb(217, 185, 58)
    Rgb(red=16, green=32, blue=58)
    >>> hsb_to_rgb(rgb_to_hsb(1, 2, 3))
    Rgb(red=1, green=2, blue=3)""")
rgb_to_yiq = _bind("rgb_to_yiq", "ClrRgbToYIQ", Rgb, _CHANNEL, _RgbColor, _YiqColor, Yiq, """\
Channels are ints 0..255; y, i and q are on the scale of the channels.

    >>> rgb_to_yiq(255, 0, 0)
    Yiq(y=76.24499999999999, i=151.725, q=53.805)""")
yiq_to_rgb = _bind("yiq_to_rgb", "ClrYIQToRgb", Yiq, _double, _YiqColor, _RgbColor, Rgb, """\
Every field is any float (ints are taken as floats); each channel is
truncated toward zero and limited to 0..255, NaN giving 0.

    >>> yiq_to_rgb(rgb_to_yiq(255, 0, 0))
    Rgb(red=254, green=0, blue=0)""")
rgb_to_hsi = _bind("rgb_to_hsi", "ClrRgbToHSI", Rgb, _CHANNEL, _RgbColor, _HsiColor, Hsi, """\
Channels are ints 0..255. Hue in radians (NaN for a grey), saturation and
intensity on the scale of the channels.

    >>> rgb_to_hsi(7, 7, 7)
    Hsi(hue=nan, saturation=0.0, intensity=7.0)""")
hsi_to_rgb = _bind("hsi_to_rgb", "ClrHSIToRgb", Hsi, _double, _HsiColor, _RgbColor, Rgb, """\
Every field is any float (ints are taken as floats); hue 32767.0
(HUE_UNDEFINED) or NaN gives the grey of the intensity.

    >>> hsi_to_rgb(rgb_to_hsi(16, 32, 58))
    Rgb(red=16, green=32, blue=58)
    >>> hsi_to_rgb(HUE_UNDEFINED, 50, 100)
    Rgb(red=100, green=100, blue=100)""")
