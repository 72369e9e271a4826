"""paletrix through ctypes: single-colour conversions between 24-bit RGB and
HSB, YIQ and HSI, with nothing to compile.

    >>> import paletrix
    >>> paletrix.rgb_to_hsb(16, 32, 58)
    Hsb(hue=217, saturation=185, brightness=58)
    >>> paletrix.hsb_to_rgb(paletrix.rgb_to_hsb(red=16, green=32, blue=58))
    Rgb(red=16, green=32, blue=58)
    >>> paletrix.rgb_to_hsi([16, 32, 58]).intensity
    35.333333333333336

Every function takes the three fields of its input (by position or by name)
or one record: the fields in order (a named tuple of its input model, a
tuple, a list, a numpy pixel img[y, x]) or a dict of them by name (RGB's
also as r, g, b; HSB's as h, s, b or h, s, v). It returns a named tuple.
Fields are checked before the call: channels are ints 0..255, HSB fields
ints 0..65535, YIQ and HSI fields any float (ints are taken as floats);
numpy's integer and float scalars count as ints and floats, bool (numpy's
too) as neither. A wrong type raises TypeError, a value out of range
ValueError, both naming the function and the field; another shape of
record raises TypeError, naming the shapes taken.

The library is found, in this order: the file named by the environment
variable PALETRIX_LIBRARY; the library beside this module (as the wheel
installs it); the library of the installed tree or release archive this
module is part of (lib/, or bin/ on Windows); the system loader
(LD_LIBRARY_PATH and the linker cache on Linux, the DLL search order of
ctypes on Windows).
"""

import collections.abc
import ctypes
import numbers
import operator
import os
import struct
import sys
import types
from collections import namedtuple
from inspect import Parameter, Signature

from . import _location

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


# The functions are cdecl, also on 32-bit Windows. They take some 30 ns and
# call nothing back: a call that keeps the GIL (PyDLL) costs less than the
# release and the taking back of it would.
_Library = ctypes.PyDLL


def _load():
    return _location.load(_Library, "PALETRIX_LIBRARY", _location.FILE_NAME,
                          os.path.dirname(os.path.abspath(__file__)), "paletrix library")


_library = _load()
library_path = _library._name

# Each call makes its own records (ctypes arrays of the fields, as the
# records have no padding), so that threads never share one.
_CHANNELS, _HSB_FIELDS, _DOUBLES = ctypes.c_uint8 * 3, ctypes.c_uint16 * 3, ctypes.c_double * 3
_NOT_GIVEN = object()


def _type_name(value):
    kind = type(value)
    return kind.__name__ if kind.__module__ == "builtins" else "%s.%s" % (kind.__module__, kind.__qualname__)


def _field(what, numbers_class, convert, builtins, packs=lambda kind: True):
    """The check of a field: of numbers_class but no bool (numpy's integers
    are Integral and its floats Real, its bool_ neither), then converted.
    check.direct holds the types struct may be given as they are: those of
    builtins and those seen to pass for which packs(kind) holds (struct
    converts them as convert does, refusing the same values)."""
    accepted = set()  # the types seen to pass, for the next calls
    direct = set(builtins)

    def check(function, field, value):
        kind = type(value)
        if kind not in accepted:
            if kind is bool or not isinstance(value, numbers_class):
                raise TypeError("%s: %s must be %s, not %s" % (function, field, what, _type_name(value)))
            accepted.add(kind)
            if packs(kind):
                direct.add(kind)
        return convert(function, field, value)
    check.direct = direct
    return check


def _shown(value):
    """An int as messages show it: its digits, where str() gives them."""
    try:
        return "%d" % value
    except ValueError:  # more digits than str() converts
        return "an int of more than %d digits" % sys.get_int_max_str_digits()


def _in_range(limit):
    def convert(function, field, value):
        value = operator.index(value)
        if not 0 <= value <= limit:
            raise ValueError("%s: %s must be 0..%d, not %s" % (function, field, limit, _shown(value)))
        return value
    return convert


_DOUBLE_WHAT = "a float (any double, NaN and infinities included)"


def _to_double(function, field, value):
    try:
        return float(value)
    except OverflowError:
        raise ValueError("%s: %s must be %s: %s is beyond the largest double"
                         % (function, field, _DOUBLE_WHAT, _shown(value))) from None


def _packs_as_float(kind):
    # struct reads a float subclass's value where float() calls its
    # __float__: the two agree unless that is written in Python.
    return not issubclass(kind, float) or isinstance(kind.__float__, types.WrapperDescriptorType)


# struct takes an Integral through __index__ and a Real through __float__, as
# the checks convert them, and refuses an int out of range (or beyond the
# largest double) as struct.error.
_CHANNEL = _field("an int 0..255", numbers.Integral, _in_range(255), {int})
_HSB_FIELD = _field("an int 0..65535", numbers.Integral, _in_range(65535), {int})
_DOUBLE = _field(_DOUBLE_WHAT, numbers.Real, _to_double, {float, int}, _packs_as_float)


# The shapes of one record given alone, as every binding takes them: the
# fields in order (a tuple, a list, a named tuple of the model, a numpy pixel
# img[y, x]) or by name in a dict, under the record's names or the other
# libraries' short ones where those mean the same fields (HSB's h, s, v are
# HSV's; HSI's h, s, i are on other scales there).
_SHORT_NAMES = {"Rgb": (("r", "g", "b"),), "Hsb": (("h", "s", "b"), ("h", "s", "v"))}
# numpy's array types once seen as pixels, which later calls take straight
# to the pack (numpy is never imported here).
_PIXELS = set()


def _forms(model):
    """The shapes of a record, as the bindings' messages name them."""
    keys = (model._fields,) + _SHORT_NAMES.get(model.__name__, ())
    return "%s or [%s]" % (", ".join("{%s}" % ", ".join(names) for names in keys), ", ".join(model._fields))


def _keys_of(model, mapping):
    """The keys a mapping holds the fields under: the record's names if it
    has any of them, else the short names it has most of (the first of a tie)."""
    keys = names = model._fields
    if names[0] in mapping or names[1] in mapping or names[2] in mapping:
        return names
    most = 0
    for short in _SHORT_NAMES.get(model.__name__, ()):
        count = (short[0] in mapping) + (short[1] in mapping) + (short[2] in mapping)
        if count > most:
            keys, most = short, count
    return keys


def _describe(value):
    if value is None or isinstance(value, (bool, str)):
        return repr(value)
    return _type_name(value)


def _record_fields(function, model, record):
    """The three fields of one record given alone, or the error that names
    the shapes taken and what record was."""
    numpy = sys.modules.get("numpy")
    if numpy is not None and isinstance(record, numpy.ndarray):
        if record.shape != (3,):
            raise _shape_error(function, model, "a numpy array of shape %s" % (record.shape,))
        _PIXELS.add(type(record))
        return record.tolist()  # Python's numbers, which go straight to the pack
    if isinstance(record, collections.abc.Mapping):
        first, second, third = keys = _keys_of(model, record)
        if record.get("mode") is None and first in record and second in record and third in record:
            return record[first], record[second], record[third]
        kind = "a dict" if isinstance(record, dict) else "a mapping"
        if record.get("mode") is not None:
            raise _shape_error(function, model, "%s of mode %r, on other scales" % (kind, record["mode"]))
        raise _shape_error(function, model, "%s without %s" % (kind, ", ".join(key for key in keys
                                                                               if key not in record)))
    if isinstance(record, (tuple, list)):
        fields = getattr(record, "_fields", None)
        if fields is not None and tuple(fields) != model._fields:
            raise _shape_error(function, model, "a record of %s" % ", ".join(fields))
        if len(record) != 3:
            raise _shape_error(function, model, "a %s of length %d" % (
                "tuple" if isinstance(record, tuple) else "list", len(record)))
        return tuple(record)
    raise _shape_error(function, model, _describe(record))


def _shape_error(function, model, got):
    return TypeError("%s: expected %s, got %s" % (function, _forms(model), got))


def _given_fields(function, model, given, named):
    """The input's three fields from the arguments as given: the fields by
    position or name, or one record."""
    names = model._fields
    if len(given) == 1 and not named and not isinstance(given[0], numbers.Number):
        return _record_fields(function, model, given[0])
    takes = "takes %s, or one of %s" % (", ".join(names), _forms(model))
    if len(given) > len(names):
        raise TypeError("%s %s, not %d arguments" % (function, takes, len(given)))
    values = dict(zip(names, given))
    for name, value in named.items():
        if name not in names:
            raise TypeError("%s has no field %r: its fields are %s" % (function, name, ", ".join(names)))
        if name in values:
            raise TypeError("%s got %s twice" % (function, name))
        values[name] = value
    missing = [name for name in names if name not in values]
    if missing:
        raise TypeError("%s is missing %s: it %s" % (function, ", ".join(missing), takes))
    return tuple(values[name] for name in names)


def _bind(python_name, name, model_in, check, record_in, record_out, model_out, example):
    function = _location.function(_library, name, "PALETRIX_LIBRARY", "paletrix library")
    function.restype = None
    # The fields packed as the input record, the output read back as a
    # tuple; struct refuses an int out of range, and bool is not int.
    pack = struct.Struct("=3" + record_in._type_._type_).pack
    unpack = struct.Struct("=3" + record_out._type_._type_).unpack
    exact = float if check is _DOUBLE else int
    direct = check.direct
    new = tuple.__new__

    names, records = model_in._fields, (model_in, tuple, list)
    first_name, second_name, third_name = names

    def checked(first, second, third, more, named):
        if third is not _NOT_GIVEN and not (more or named):
            fields = first, second, third
        else:
            given = tuple(value for value in (first, second, third) if value is not _NOT_GIVEN) + more
            fields = _given_fields(python_name, model_in, given, named)
        values = [value if type(value) is exact else check(python_name, field, value)
                  for field, value in zip(names, fields)]
        try:
            record = pack(*values)
        except struct.error:
            for field, value in zip(names, values):
                check(python_name, field, value)  # raises for the int out of range
            raise
        out = record_out()
        function(record, out)
        return new(model_out, unpack(out))

    # The three fields by position, by name (all or those after the
    # positions) or in one record, each of a type struct takes as it is, go
    # straight to the call; any other arguments, or a value struct refuses,
    # to the checks, which name the fault.
    def convert(first=_NOT_GIVEN, second=_NOT_GIVEN, third=_NOT_GIVEN, /, *more, **named):
        if named:
            given = 3 - len(named)  # by position, when the names are the rest
            try:
                if given == 0 and first is _NOT_GIVEN:
                    first, second, third = named[first_name], named[second_name], named[third_name]
                elif given == 1 and second is _NOT_GIVEN and first is not _NOT_GIVEN:
                    second, third = named[second_name], named[third_name]
                elif given == 2 and third is _NOT_GIVEN and second is not _NOT_GIVEN:
                    third = named[third_name]
                else:
                    return checked(first, second, third, more, named)
            except KeyError:
                return checked(first, second, third, more, named)
        elif third is _NOT_GIVEN:
            if second is _NOT_GIVEN and type(first) in records and len(first) == 3:
                first, second, third = first
            elif second is _NOT_GIVEN and type(first) in _PIXELS and first.shape == (3,):
                first, second, third = first.tolist()
            elif second is _NOT_GIVEN and type(first) is dict:
                first, second, third = _record_fields(python_name, model_in, first)
            else:
                return checked(first, second, third, more, named)
        elif more:
            return checked(first, second, third, more, named)
        if exact is type(first) is type(second) is type(third) or (
                type(first) in direct and type(second) in direct and type(third) in direct):
            try:
                record = pack(first, second, third)
            except struct.error:
                pass
            else:
                out = record_out()
                function(record, out)
                return new(model_out, unpack(out))
        return checked(first, second, third, (), {})

    convert.__name__ = convert.__qualname__ = python_name
    convert.__signature__ = Signature([Parameter(field, Parameter.POSITIONAL_OR_KEYWORD)
                                       for field in model_in._fields])
    convert.__doc__ = "%s -> %s through %s.\n\n%s\n" % (
        model_in.__name__, model_out.__name__, name, example)
    return convert


rgb_to_hsb = _bind("rgb_to_hsb", "ClrRgbToHsb", Rgb, _CHANNEL, _CHANNELS, _HSB_FIELDS, Hsb, """\
Channels are ints 0..255. Hue in whole degrees (0 red, 120 green, 240 blue),
saturation and brightness 0..255; a grey gets hue HUE_UNDEFINED.

    >>> rgb_to_hsb(16, 32, 58)
    Hsb(hue=217, saturation=185, brightness=58)
    >>> rgb_to_hsb(Rgb(9, 9, 9)).hue == HUE_UNDEFINED
    True""")
hsb_to_rgb = _bind("hsb_to_rgb", "ClrHsbToRgb", Hsb, _HSB_FIELD, _HSB_FIELDS, _CHANNELS, Rgb, """\
Every field is an int 0..65535, as the library takes them all; hue
HUE_UNDEFINED or saturation 0 gives the grey of the brightness.

    >>> hsb_to_rgb(217, 185, 58)
    Rgb(red=16, green=32, blue=58)
    >>> hsb_to_rgb(rgb_to_hsb(1, 2, 3))
    Rgb(red=1, green=2, blue=3)""")
rgb_to_yiq = _bind("rgb_to_yiq", "ClrRgbToYIQ", Rgb, _CHANNEL, _CHANNELS, _DOUBLES, Yiq, """\
Channels are ints 0..255; y, i and q are on the scale of the channels.

    >>> rgb_to_yiq(255, 0, 0)
    Yiq(y=76.24499999999999, i=151.725, q=53.805)""")
yiq_to_rgb = _bind("yiq_to_rgb", "ClrYIQToRgb", Yiq, _DOUBLE, _DOUBLES, _CHANNELS, Rgb, """\
Every field is any float (ints are taken as floats); each channel is
truncated toward zero and limited to 0..255, NaN giving 0.

    >>> yiq_to_rgb(rgb_to_yiq(255, 0, 0))
    Rgb(red=254, green=0, blue=0)""")
rgb_to_hsi = _bind("rgb_to_hsi", "ClrRgbToHSI", Rgb, _CHANNEL, _CHANNELS, _DOUBLES, Hsi, """\
Channels are ints 0..255. Hue in radians (NaN for a grey), saturation and
intensity on the scale of the channels.

    >>> rgb_to_hsi(7, 7, 7)
    Hsi(hue=nan, saturation=0.0, intensity=7.0)""")
hsi_to_rgb = _bind("hsi_to_rgb", "ClrHSIToRgb", Hsi, _DOUBLE, _DOUBLES, _CHANNELS, Rgb, """\
Every field is any float (ints are taken as floats); hue 32767.0
(HUE_UNDEFINED) or NaN gives the grey of the intensity.

    >>> hsi_to_rgb(rgb_to_hsi(16, 32, 58))
    Rgb(red=16, green=32, blue=58)
    >>> hsi_to_rgb(HUE_UNDEFINED, 50, 100)
    Rgb(red=100, green=100, blue=100)""")

# Whole numpy arrays through the batch library, which loads (with numpy) at
# their first call.
from ._arrays import *  # noqa: E402,F401,F403
from ._arrays import __all__ as _array_names  # noqa: E402
__all__ += _array_names
