"""The Python module's cost per single call: each of the six functions, and
each way of giving the fields (by name, ints for floats, records, numpy
scalars when numpy is there), beside colorsys and a bare
ctypes call of the same library (records made once, no checks) and an
empty lambda, which each figure includes. Median of the rounds, in ns per
call; run it on one core:

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \
        taskset -c 2 python3 bench/python_calls.py [--brief]
"""

import colorsys
import ctypes
import os
import statistics
import sys
import timeit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bindings", "python"))
import paletrix  # noqa: E402

try:
    import numpy
except ImportError:
    numpy = None


def bare_call():
    library = ctypes.CDLL(paletrix.library_path)
    rgb, hsb = (ctypes.c_uint8 * 3)(16, 32, 58), (ctypes.c_uint16 * 3)()
    function, rgb_ref, hsb_ref = library.ClrRgbToHsb, ctypes.byref(rgb), ctypes.byref(hsb)
    function.restype = None
    return lambda: function(rgb_ref, hsb_ref)


def subjects():
    yield "paletrix.rgb_to_hsb(16, 32, 58)", lambda: paletrix.rgb_to_hsb(16, 32, 58)
    yield "paletrix.hsb_to_rgb(217, 185, 58)", lambda: paletrix.hsb_to_rgb(217, 185, 58)
    yield "paletrix.rgb_to_yiq(16, 32, 58)", lambda: paletrix.rgb_to_yiq(16, 32, 58)
    yield "paletrix.yiq_to_rgb(29.6, -19.1, 3.3)", lambda: paletrix.yiq_to_rgb(29.6, -19.1, 3.3)
    yield "paletrix.rgb_to_hsi(16, 32, 58)", lambda: paletrix.rgb_to_hsi(16, 32, 58)
    yield "paletrix.hsi_to_rgb(3.7, 16.0, 35.3)", lambda: paletrix.hsi_to_rgb(3.7, 16.0, 35.3)
    yield "paletrix.rgb_to_hsb(red=16, green=32, blue=58)", lambda: paletrix.rgb_to_hsb(red=16, green=32, blue=58)
    yield "paletrix.hsi_to_rgb(3.7, saturation=16.0, ...)", lambda: paletrix.hsi_to_rgb(
        3.7, saturation=16.0, intensity=35.3)
    yield "paletrix.yiq_to_rgb(30, -19, 3), ints", lambda: paletrix.yiq_to_rgb(30, -19, 3)
    yield "paletrix.hsi_to_rgb(3.7, 16, 35), mixed", lambda: paletrix.hsi_to_rgb(3.7, 16, 35)
    rgb, rgb_tuple, rgb_list = paletrix.Rgb(16, 32, 58), (16, 32, 58), [16, 32, 58]
    yield "paletrix.rgb_to_hsb(Rgb(16, 32, 58))", lambda: paletrix.rgb_to_hsb(rgb)
    yield "paletrix.rgb_to_hsb((16, 32, 58)), a tuple", lambda: paletrix.rgb_to_hsb(rgb_tuple)
    yield "paletrix.rgb_to_hsb([16, 32, 58]), a list", lambda: paletrix.rgb_to_hsb(rgb_list)
    yiq = paletrix.Yiq(29.6, -19.1, 3.3)
    yield "paletrix.yiq_to_rgb(Yiq(29.6, -19.1, 3.3))", lambda: paletrix.yiq_to_rgb(yiq)
    hsv = {"h": 217, "s": 185, "v": 58}
    yield "paletrix.hsb_to_rgb({'h': 217, 's': 185, 'v': 58})", lambda: paletrix.hsb_to_rgb(hsv)
    if numpy is not None:
        red, green, blue = numpy.uint8(16), numpy.uint8(32), numpy.uint8(58)
        yield "paletrix.rgb_to_hsb(numpy.uint8 x 3)", lambda: paletrix.rgb_to_hsb(red, green, blue)
        wide = numpy.int64(217), numpy.int64(185), numpy.int64(58)
        yield "paletrix.hsb_to_rgb(numpy.int64 x 3)", lambda: paletrix.hsb_to_rgb(*wide)
        # A pixel of an image as it is and as a list (*row costs numpy's
        # iteration).
        row = numpy.array([[16, 32, 58]], dtype=numpy.uint8)[0]
        yield "paletrix.rgb_to_hsb(row), a uint8 pixel", lambda: paletrix.rgb_to_hsb(row)
        yield "paletrix.rgb_to_hsb(row.tolist()), a uint8 pixel", lambda: paletrix.rgb_to_hsb(row.tolist())
        yield "paletrix.rgb_to_hsb(*row), a uint8 pixel", lambda: paletrix.rgb_to_hsb(*row)
        y, i, q = numpy.float64(29.6), numpy.float32(-19.1), numpy.float64(3.3)
        yield "paletrix.yiq_to_rgb(numpy float64, float32, float64)", lambda: paletrix.yiq_to_rgb(y, i, q)
        narrow = numpy.float32(3.7), numpy.float32(16.0), numpy.float32(35.3)
        yield "paletrix.hsi_to_rgb(numpy.float32 x 3)", lambda: paletrix.hsi_to_rgb(*narrow)
        yield "paletrix.rgb_to_yiq(red=numpy.uint8, ...)", lambda: paletrix.rgb_to_yiq(red=red, green=green, blue=blue)
    yield "colorsys.rgb_to_hsv(16/255, 32/255, 58/255)", lambda: colorsys.rgb_to_hsv(0.0627, 0.1255, 0.2275)
    yield "bare ctypes ClrRgbToHsb(byref, byref)", bare_call()
    yield "an empty lambda", lambda: None


def median_ns(call, rounds, number):
    return statistics.median(timeit.repeat(call, number=number, repeat=rounds)) / number * 1e9


def main():
    rounds, number = (3, 2000) if "--brief" in sys.argv else (15, 100000)
    print("Python %s, %s; ns per call (a lambda around it included), median of %d rounds of %d"
          % (sys.version.split()[0], paletrix.library_path, rounds, number))
    for name, call in subjects():
        print("%-56s %7.0f" % (name, median_ns(call, rounds, number)))


if __name__ == "__main__":
    main()
