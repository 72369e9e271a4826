"""paletrix through ctypes: single-colour conversions between 24-bit RGB and
HSB, YIQ and HSI, with nothing to compile.

    import paletrix
    paletrix.rgb_to_hsb(16, 32, 58)       # Hsb(hue=217, saturation=185, brightness=58)

The library is found, in this order: the file named by the environment
variable PALETRIX_LIBRARY; the library beside this module; the system
loader (LD_LIBRARY_PATH and the linker cache on Linux, the DLL search order
of ctypes on Windows).
"""

import ctypes
import os
import sys
from collections import namedtuple

__all__ = [
    "HUE_UNDEFINED", "Rgb", "Hsb", "Yiq", "Hsi", "library_path",
    "rgb_to_hsb", "hsb_to_rgb", "rgb_to_yiq", "yiq_to_rgb", "rgb_to_hsi", "hsi_to_rgb",
]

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

_FILE_NAME = "paletrix.dll" if sys.platform == "win32" else "libpaletrix.so.0"


def _load():
    named = os.environ.get("PALETRIX_LIBRARY")
    if named:
        return ctypes.CDLL(named)
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), _FILE_NAME)
    if os.path.exists(beside):
        return ctypes.CDLL(beside)
    return ctypes.CDLL(_FILE_NAME)


# CDLL: the functions are cdecl, also on 32-bit Windows.
_library = _load()
library_path = _library._name


def _bind(name, record_in, record_out, tuple_out):
    function = getattr(_library, name)
    function.argtypes = [ctypes.POINTER(record_in), ctypes.POINTER(record_out)]
    function.restype = None

    def convert(*fields):
        out = record_out()
        function(ctypes.byref(record_in(*fields)), ctypes.byref(out))
        return tuple_out(*(getattr(out, field) for field in tuple_out._fields))

    return convert


rgb_to_hsb = _bind("ClrRgbToHsb", _RgbColor, _HsbColor, Hsb)
hsb_to_rgb = _bind("ClrHsbToRgb", _HsbColor, _RgbColor, Rgb)
rgb_to_yiq = _bind("ClrRgbToYIQ", _RgbColor, _YiqColor, Yiq)
yiq_to_rgb = _bind("ClrYIQToRgb", _YiqColor, _RgbColor, Rgb)
rgb_to_hsi = _bind("ClrRgbToHSI", _RgbColor, _HsiColor, Hsi)
hsi_to_rgb = _bind("ClrHSIToRgb", _HsiColor, _RgbColor, Rgb)
