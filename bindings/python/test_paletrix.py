"""Tests of the paletrix module: the shared table of conversions, compared bit
for bit, the inputs it refuses and its messages, the order in which it finds
the library; and the same table through cffi, given the header preprocessed
with `cc -E -P` (by each compiler named) as it is.

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \
        python3 test_paletrix.py CASES include/paletrix.h FFI_HEADER...
"""

import doctest
import fractions
import inspect
import json
import math
import os
import pydoc
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import types
import unittest

import cffi
import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import document_lines  # noqa: E402
import paletrix  # noqa: E402

LIBRARY = os.environ["PALETRIX_LIBRARY"]
CASES = PUBLIC_HEADER = None  # from the command line
FFI_HEADERS = []

# Each function: its input and output records, the kinds of their fields,
# the module's function and the named tuple it returns.
FUNCTIONS = {
    "ClrRgbToHsb": ("RgbColor", int, "HsbColor", int, paletrix.rgb_to_hsb, paletrix.Hsb),
    "ClrHsbToRgb": ("HsbColor", int, "RgbColor", int, paletrix.hsb_to_rgb, paletrix.Rgb),
    "ClrRgbToYIQ": ("RgbColor", int, "YiqColor", float, paletrix.rgb_to_yiq, paletrix.Yiq),
    "ClrYIQToRgb": ("YiqColor", float, "RgbColor", int, paletrix.yiq_to_rgb, paletrix.Rgb),
    "ClrRgbToHSI": ("RgbColor", int, "HsiColor", float, paletrix.rgb_to_hsi, paletrix.Hsi),
    "ClrHSIToRgb": ("HsiColor", float, "RgbColor", int, paletrix.hsi_to_rgb, paletrix.Rgb),
}


def parse_field(token, kind):
    if kind is int:
        return int(token)
    return struct.unpack("<d", struct.pack("<Q", int(token, 16)))[0]


def format_field(value, kind):
    if kind is int:
        return str(value)
    return "0x%016X" % struct.unpack("<Q", struct.pack("<d", value))[0]


def read_cases(path):
    with open(path) as table:
        for line in table:
            tokens = line.split("#", 1)[0].split()
            if tokens:
                yield tokens[0], tokens[1:4], tokens[4:7]


def cffi_functions(path):
    """The six functions through cffi, returning tuples of their fields."""
    ffi = cffi.FFI()
    with open(path) as header:
        ffi.cdef(header.read())
    lib = ffi.dlopen(LIBRARY)

    def bind(name, record_in, record_out, fields_out):
        function = getattr(lib, name)

        def convert(*fields):
            out = ffi.new(record_out + " *")
            function(ffi.new(record_in + " *", fields), out)
            return tuple(getattr(out, field) for field in fields_out)
        return convert

    return ffi, lib, {name: bind(name, record_in, record_out, result._fields)
                      for name, (record_in, _, record_out, _, _, result) in FUNCTIONS.items()}


class Table(unittest.TestCase):
    def run_table(self, functions, shape=lambda fields, kind: fields):
        cases = list(read_cases(CASES))
        self.assertEqual({name for name, _, _ in cases}, set(FUNCTIONS))
        for name, fields_in, expected in cases:
            _, kind_in, _, kind_out, _, _ = FUNCTIONS[name]
            with self.subTest(name=name, fields=fields_in):
                out = functions[name](*shape([parse_field(token, kind_in) for token in fields_in], kind_in))
                self.assertEqual([format_field(value, kind_out) for value in out], expected)

    def test_every_case_bit_for_bit(self):
        # The fields as Python's own numbers (which go straight to the
        # call), as one list, and as numpy scalars (which the checks convert).
        shapes = {
            "fields": lambda fields, kind: fields,
            "list": lambda fields, kind: [fields],
            "numpy": lambda fields, kind: [(numpy.int64 if kind is int else numpy.float64)(value)
                                           for value in fields],
        }
        for shape, arrange in shapes.items():
            with self.subTest(shape=shape):
                self.run_table({name: entry[4] for name, entry in FUNCTIONS.items()}, arrange)

    def test_every_case_through_cffi(self):
        self.assertTrue(FFI_HEADERS)
        for path in FFI_HEADERS:
            with self.subTest(header=path):
                ffi, lib, functions = cffi_functions(path)
                self.assertEqual(lib.HUE_UNDEFINED, 32767)
                self.assertEqual([ffi.sizeof(record)
                                  for record in ("RgbColor", "HsbColor", "YiqColor", "HsiColor")],
                                 [3, 6, 24, 24])
                self.run_table(functions)

    def test_named_tuples(self):
        hsb = paletrix.rgb_to_hsb(*paletrix.Rgb(red=16, green=32, blue=58))
        self.assertEqual((hsb.hue, hsb.saturation, hsb.brightness), (217, 185, 58))
        self.assertEqual(paletrix.hsb_to_rgb(*hsb), paletrix.Rgb(16, 32, 58))
        self.assertEqual(paletrix.rgb_to_hsb(9, 9, 9).hue, paletrix.HUE_UNDEFINED)
        self.assertEqual(paletrix.hsi_to_rgb(float(paletrix.HUE_UNDEFINED), 50.0, 100.0),
                         paletrix.Rgb(100, 100, 100))


MODELS = {"rgb": paletrix.Rgb, "hsb": paletrix.Hsb, "yiq": paletrix.Yiq, "hsi": paletrix.Hsi}


class Interface(unittest.TestCase):
    """What a Python user meets besides the values: ways to pass the fields,
    the version, the help."""

    def test_keywords_tuples_and_positions_alike(self):
        calls = [
            (paletrix.rgb_to_hsb, (16, 32, 58), {"blue": 58, "red": 16, "green": 32}),
            (paletrix.hsb_to_rgb, (217, 185, 58), {"hue": 217, "saturation": 185, "brightness": 58}),
            (paletrix.yiq_to_rgb, (76.245, 151.725, 53.805), {"q": 53.805, "i": 151.725, "y": 76.245}),
            (paletrix.hsi_to_rgb, (1.5, 100.0, 90.0), {"hue": 1.5, "saturation": 100.0, "intensity": 90.0}),
        ]
        for function, fields, keywords in calls:
            model = MODELS[function.__name__[:3]]
            expected = function(*fields)
            for given in range(3):  # the first fields by position, the rest by name
                with self.subTest(function=function.__name__, given=given):
                    self.assertEqual(function(*fields[:given], **{name: value for name, value in keywords.items()
                                                                  if name not in model._fields[:given]}), expected)
            self.assertEqual(function(model(*fields)), expected)

    def test_results_chain(self):
        for rgb in [(1, 2, 3), (16, 32, 58), (255, 255, 255)]:
            with self.subTest(rgb=rgb):
                self.assertEqual(paletrix.hsb_to_rgb(paletrix.rgb_to_hsb(*rgb)), rgb)
        self.assertEqual(paletrix.hsi_to_rgb(paletrix.rgb_to_hsi(paletrix.Rgb(16, 32, 58))), (16, 32, 58))
        self.assertEqual(paletrix.hsi_to_rgb(paletrix.rgb_to_hsi(1, 2, 3)), (0, 2, 3))
        self.assertEqual(paletrix.yiq_to_rgb(paletrix.rgb_to_yiq(255, 0, 0)), (254, 0, 0))

    def test_records_and_numpy_scalars_as_inputs(self):
        class Colour(tuple):
            _fields = ("red", "green", "blue")
        calls = [
            (paletrix.rgb_to_hsb, [(16, 32, 58), [16, 32, 58], Colour((16, 32, 58)), [numpy.uint8(16), 32, 58],
                                   (numpy.int64(16), numpy.uint16(32), numpy.int8(58))], (217, 185, 58)),
            (paletrix.hsb_to_rgb, [(217, 185, 58), [numpy.uint16(217), numpy.int32(185), numpy.uint64(58)]],
             (16, 32, 58)),
            (paletrix.rgb_to_hsi, [[numpy.uint8(7)] * 3], (math.nan, 0.0, 7.0)),
            (paletrix.hsi_to_rgb, [(numpy.float32(3.5), numpy.float64(16.0), numpy.int16(35)),
                                   [numpy.float16(3.5), 16, 35.0], paletrix.Hsi(3.5, 16, 35)],
             paletrix.hsi_to_rgb(3.5, 16.0, 35.0)),
            (paletrix.yiq_to_rgb, [(numpy.float64(29.6), -19.1, numpy.float32(3.25))],
             paletrix.yiq_to_rgb(29.6, -19.1, 3.25)),
        ]
        for function, inputs, expected in calls:
            for given in inputs:
                with self.subTest(function=function.__name__, given=given):
                    if isinstance(given, list) and len(given) == 3 and function is not paletrix.rgb_to_hsi:
                        self.assertEqual(function(*given), expected)
                    self.assertEqual(repr(function(given)), repr(type(function(0, 0, 0))(*expected)))

    def test_numpy_is_never_imported(self):
        # Blocked, numpy cannot be imported: every single function still
        # works, and an array function says what to install.
        result = subprocess.run(
            [sys.executable, "-c", "import sys; sys.modules['numpy'] = None; sys.path.insert(0, sys.argv[1]); "
                                   "import paletrix; print(paletrix.hsb_to_rgb(paletrix.rgb_to_hsb([16, 32, 58])), "
                                   "paletrix.yiq_to_rgb(paletrix.rgb_to_yiq(1, 2, 3)), "
                                   "paletrix.hsi_to_rgb(paletrix.rgb_to_hsi(1, 2, 3)))\n"
                                   "try:\n    paletrix.rgb_to_hsb_array([[16, 32, 58]])\n"
                                   "except ImportError as error:\n    print(type(error).__name__, error.name, error)",
             HERE],
            capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        single, array = result.stdout.splitlines()
        self.assertEqual(single, "Rgb(red=16, green=32, blue=58) Rgb(red=1, green=1, blue=2) "
                                 "Rgb(red=0, green=2, blue=3)")
        self.assertRegex(array, r"^ImportError numpy paletrix's array functions need numpy, which this Python "
                                r"cannot import \(.+\)\. On Debian: apt-get install python3-numpy, for Debian's "
                                r"/usr/bin/python3 \(a virtual environment sees it when made by /usr/bin/python3 -m "
                                r"venv --system-site-packages\); elsewhere: pip install numpy$")

    def test_threads_get_their_own_results(self):
        # Threads switching as often as the interpreter lets them, each on
        # colours of its own: a record shared between calls would give one
        # thread another's result.
        colours = [(16 * n, 255 - 16 * n, 3 * n) for n in range(16)]
        expected = {rgb: (paletrix.rgb_to_hsb(*rgb), paletrix.rgb_to_hsi(rgb)) for rgb in colours}
        back = {hsb: paletrix.hsb_to_rgb(hsb) for hsb, _ in expected.values()}
        wrong = []

        def convert(rgb):
            hsb, hsi = expected[rgb]
            for _ in range(2000):
                if (paletrix.rgb_to_hsb(*rgb), paletrix.rgb_to_hsi(rgb), paletrix.hsb_to_rgb(hsb)) != (
                        hsb, hsi, back[hsb]):
                    wrong.append(rgb)
                    return
        interval = sys.getswitchinterval()
        sys.setswitchinterval(1e-6)
        try:
            threads = [threading.Thread(target=convert, args=(rgb,)) for rgb in expected]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        finally:
            sys.setswitchinterval(interval)
        self.assertEqual(wrong, [])

    def test_floats_are_taken_as_float_takes_them(self):
        # Ints, a Real of its own, a float subclass with and without a
        # __float__ of its own; each twice, as the second call meets a type
        # already seen.
        class Doubled(float):
            def __float__(self):
                return 2 * float.__float__(self)

        class Plain(float):
            pass
        calls = [
            (paletrix.hsi_to_rgb, (paletrix.HUE_UNDEFINED, 50, 100), (100, 100, 100)),
            (paletrix.yiq_to_rgb, (100, 0, 0), paletrix.yiq_to_rgb(100.0, 0.0, 0.0)),
            (paletrix.yiq_to_rgb, (fractions.Fraction(201, 2), 0, -0.25), paletrix.yiq_to_rgb(100.5, 0.0, -0.25)),
            (paletrix.yiq_to_rgb, (Doubled(50.0), 0.0, 0.0), (100, 100, 100)),
            (paletrix.yiq_to_rgb, (Plain(50.5), 0.0, 0.0), (50, 50, 50)),
        ]
        for function, fields, expected in calls:
            for attempt in ("first", "again"):
                with self.subTest(function=function.__name__, fields=fields, attempt=attempt):
                    self.assertEqual(function(*fields), expected)

    def test_nan_and_infinities_are_inputs(self):
        nan, inf = math.nan, math.inf
        self.assertEqual(paletrix.yiq_to_rgb(nan, 0.0, 0.0), (0, 0, 0))
        self.assertEqual(paletrix.yiq_to_rgb(inf, 0.0, 0.0), (255, 255, 255))
        self.assertEqual(paletrix.hsi_to_rgb(nan, 0.0, 7.0), (7, 7, 7))
        self.assertEqual(paletrix.hsi_to_rgb(inf, 100.0, 100.0), (0, 0, 0))

    def test_version_is_the_headers(self):
        with open(PUBLIC_HEADER) as header:
            numbers = dict(re.findall(r"^#define PALETRIX_VERSION_(MAJOR|MINOR|PATCH) +(\d+)",
                                      header.read(), re.M))
        self.assertEqual(paletrix.__version__,
                         "%s.%s.%s" % (numbers["MAJOR"], numbers["MINOR"], numbers["PATCH"]))

    def test_help_names_the_fields_and_shows_an_example(self):
        for name in ("rgb_to_hsb", "hsb_to_rgb", "rgb_to_yiq", "yiq_to_rgb", "rgb_to_hsi", "hsi_to_rgb"):
            function, model = getattr(paletrix, name), MODELS[name[:3]]
            with self.subTest(function=name):
                self.assertEqual(list(inspect.signature(function).parameters), list(model._fields))
                self.assertIn(">>> %s(" % name, function.__doc__)

    def test_help_of_the_module_shows_what_it_exports_alone(self):
        # pydoc shows a module's private names too when it looks like a
        # named tuple (an attribute _fields): each exported name gets its
        # entry, no private helper one (the package's submodules are listed
        # by pydoc whatever they hold).
        text = pydoc.render_doc(paletrix, renderer=pydoc.plaintext)
        entry = r"^    (class )?%s\b"
        for name in paletrix.__all__:
            with self.subTest(exported=name):
                self.assertRegex(text, re.compile(entry % name, re.M))
        private = [name for name, value in vars(paletrix).items()
                   if name.startswith("_") and not name.startswith("__") and not inspect.ismodule(value)]
        self.assertIn("_bind", private)
        shown = [name for name in private if re.search(entry % re.escape(name), text, re.M)]
        self.assertEqual(shown, [])


class Documents(unittest.TestCase):
    """The Python shown in the README's section and in the package's own:
    each line with a comment gives its result's repr or the exception. And
    the examples of help()."""

    def blocks(self, path, section=None):
        with open(path, encoding="utf-8") as document:
            text = document.read()
        if section:
            text = text.split(section, 1)[1].split("\n#", 1)[0]
        return re.findall(r"^```python\n(.*?)^```", text, re.M | re.S)

    def test_every_line_shown_gives_what_its_comment_says(self):
        documents = [(os.path.join(HERE, "..", "..", "README.md"), "\n### Python\n"),
                     (os.path.join(HERE, "README.md"), None)]
        for path, section in documents:
            blocks = self.blocks(path, section)
            self.assertTrue(blocks, path)
            names = {}  # a document's blocks run one after the other
            for block in blocks:
                for code, problem in document_lines.problems(block, names):
                    with self.subTest(document=path, line=code):
                        self.assertIsNone(problem)

    def test_the_help_runs_as_shown(self):
        # The module's and each function's.
        failed, attempted = doctest.testmod(paletrix)
        self.assertEqual(failed, 0)
        self.assertGreaterEqual(attempted, 6 + 6)


# Refused inputs: the call, the exception, and the words its message must
# hold (the field and what it must be).
REFUSED = [
    (lambda: paletrix.rgb_to_hsb(300, 0, 0), ValueError, "rgb_to_hsb: red must be 0..255, not 300"),
    (lambda: paletrix.rgb_to_hsb(0, -1, 0), ValueError, "green must be 0..255, not -1"),
    (lambda: paletrix.rgb_to_hsb(0, 0, 2 ** 64), ValueError, "blue must be 0..255, not 18446744073709551616"),
    (lambda: paletrix.rgb_to_hsb(True, 0, 0), TypeError, "red must be an int 0..255, not bool"),
    (lambda: paletrix.rgb_to_yiq(1.0, 0, 0), TypeError, "rgb_to_yiq: red must be an int 0..255, not float"),
    (lambda: paletrix.rgb_to_hsi(0, "7", 0), TypeError, "green must be an int 0..255, not str"),
    (lambda: paletrix.rgb_to_hsb(12, 200), TypeError, "rgb_to_hsb is missing blue"),
    (lambda: paletrix.rgb_to_hsb(), TypeError, "rgb_to_hsb is missing red, green, blue: it takes red, green, "
                                               "blue, or one of {red, green, blue}, {r, g, b} or [red, green, blue]"),
    (lambda: paletrix.rgb_to_hsb(1, 2, 3, 4), TypeError,
     "rgb_to_hsb takes red, green, blue, or one of {red, green, blue}, {r, g, b} or [red, green, blue], not 4"),
    (lambda: paletrix.rgb_to_hsb(1, 2, red=3), TypeError, "rgb_to_hsb got red twice"),
    (lambda: paletrix.rgb_to_hsb(1, 2, 3, alpha=4), TypeError, "no field 'alpha': its fields are red, green, blue"),
    (lambda: paletrix.rgb_to_hsb(red=1, green=2, alpha=3), TypeError, "rgb_to_hsb has no field 'alpha'"),
    # By name the arguments are the record's names, as the signature has them; short ones go in a dict.
    (lambda: paletrix.hsb_to_rgb(h=1, s=2, v=3), TypeError,
     "hsb_to_rgb has no field 'h': its fields are hue, saturation, brightness"),
    (lambda: paletrix.rgb_to_hsb(1, green=2, red=3), TypeError, "rgb_to_hsb got red twice"),
    (lambda: paletrix.rgb_to_hsb(1, red=1, green=2, blue=3), TypeError, "rgb_to_hsb got red twice"),
    (lambda: paletrix.rgb_to_hsb(1, 2, green=2, blue=3), TypeError, "rgb_to_hsb got green twice"),
    (lambda: paletrix.rgb_to_hsb(1, 2, 3, blue=3), TypeError, "rgb_to_hsb got blue twice"),
    (lambda: paletrix.rgb_to_hsb(red=1, green=2), TypeError, "rgb_to_hsb is missing blue"),
    (lambda: paletrix.rgb_to_hsb(green=2, blue=3), TypeError, "rgb_to_hsb is missing red"),
    (lambda: paletrix.rgb_to_hsb(1, blue=3), TypeError, "rgb_to_hsb is missing green"),
    (lambda: paletrix.rgb_to_hsb(red=1, green=True, blue=3), TypeError, "green must be an int 0..255, not bool"),
    (lambda: paletrix.hsb_to_rgb(saturation=0, brightness=0, hue=70000), ValueError,
     "hsb_to_rgb: hue must be 0..65535, not 70000"),
    (lambda: paletrix.rgb_to_yiq(red=numpy.uint8(1), green=numpy.float32(2), blue=0), TypeError,
     "rgb_to_yiq: green must be an int 0..255, not numpy.float32"),
    (lambda: paletrix.yiq_to_rgb(0.0, i=0.0, q=10 ** 400), ValueError, "yiq_to_rgb: q must be a float"),
    # Ints of more digits than str() converts (4300 by default) are described, not shown.
    (lambda: paletrix.yiq_to_rgb(10 ** 5000, 0, 0), ValueError,
     "yiq_to_rgb: y must be a float (any double, NaN and infinities included): an int of more than 4300 digits "
     "is beyond the largest double"),
    (lambda: paletrix.hsi_to_rgb(0.0, 0.0, intensity=-10 ** 5000), ValueError,
     "hsi_to_rgb: intensity must be a float (any double, NaN and infinities included): an int of more than"),
    (lambda: paletrix.rgb_to_hsb(10 ** 5000, 0, 0), ValueError,
     "rgb_to_hsb: red must be 0..255, not an int of more than 4300 digits"),
    (lambda: paletrix.hsb_to_rgb([0, -10 ** 5000, 0]), ValueError,
     "hsb_to_rgb: saturation must be 0..65535, not an int of more than 4300 digits"),
    (lambda: paletrix.rgb_to_hsb([16, "32", 58]), TypeError, "rgb_to_hsb: green must be an int 0..255, not str"),
    (lambda: paletrix.rgb_to_yiq((16, 32, 256)), ValueError, "rgb_to_yiq: blue must be 0..255, not 256"),
    (lambda: paletrix.rgb_to_hsi([numpy.int64(1), numpy.int64(-2), 0]), ValueError,
     "rgb_to_hsi: green must be 0..255, not -2"),
    (lambda: paletrix.rgb_to_hsb([1, 2, 3], 4, 5), TypeError, "rgb_to_hsb: red must be an int 0..255, not list"),
    # The shapes of records the bindings share are in bindings/shapes.txt; these are Python's own.
    (lambda: paletrix.rgb_to_hsb({1, 2, 3}), TypeError,
     "rgb_to_hsb: expected {red, green, blue}, {r, g, b} or [red, green, blue], got set"),
    (lambda: paletrix.hsb_to_rgb(numpy.zeros((4, 3), numpy.uint16)[1:2]), TypeError,
     "hsb_to_rgb: expected {hue, saturation, brightness}, {h, s, b}, {h, s, v} or [hue, saturation, brightness], "
     "got a numpy array of shape (1, 3)"),
    (lambda: paletrix.rgb_to_hsi(numpy.array(7)), TypeError, "got a numpy array of shape ()"),
    (lambda: paletrix.hsb_to_rgb(paletrix.Rgb(1, 2, 3)), TypeError, "got a record of red, green, blue"),
    (lambda: paletrix.rgb_to_hsb(types.MappingProxyType({"r": 1, "g": 2})), TypeError, "got a mapping without b"),
    (lambda: paletrix.rgb_to_hsb(numpy.uint8(7)), TypeError, "rgb_to_hsb is missing green, blue"),
    # A record's fields are checked as fields given alone: a numpy pixel's as Python's numbers.
    (lambda: paletrix.rgb_to_hsb(numpy.array([1, 2, 300])), ValueError, "rgb_to_hsb: blue must be 0..255, not 300"),
    (lambda: paletrix.rgb_to_yiq(numpy.array([1.0, 2.0, 3.0])), TypeError,
     "rgb_to_yiq: red must be an int 0..255, not float"),
    (lambda: paletrix.rgb_to_hsi(numpy.array([True, False, True])), TypeError, "red must be an int 0..255, not bool"),
    (lambda: paletrix.hsi_to_rgb(numpy.array([1j, 0, 0])), TypeError, "hsi_to_rgb: hue must be a float"),
    (lambda: paletrix.rgb_to_hsb({"red": 1, "green": "2", "blue": 3}), TypeError,
     "rgb_to_hsb: green must be an int 0..255, not str"),
    (lambda: paletrix.hsb_to_rgb({"h": 1, "s": 2, "v": 70000}), ValueError,
     "hsb_to_rgb: brightness must be 0..65535, not 70000"),
    (lambda: paletrix.rgb_to_hsb(numpy.bool_(True), 0, 0), TypeError, "red must be an int 0..255, not numpy.bool_"),
    (lambda: paletrix.rgb_to_hsb(0, numpy.float64(1.0), 0), TypeError,
     "green must be an int 0..255, not numpy.float64"),
    (lambda: paletrix.rgb_to_hsb(0, 0, numpy.int64(256)), ValueError, "blue must be 0..255, not 256"),
    (lambda: paletrix.hsb_to_rgb(numpy.int64(-1), 0, 0), ValueError, "hsb_to_rgb: hue must be 0..65535, not -1"),
    (lambda: paletrix.hsi_to_rgb(0.0, numpy.bool_(False), 0.0), TypeError,
     "saturation must be a float (any double, NaN and infinities included), not numpy.bool_"),
    (lambda: paletrix.yiq_to_rgb(numpy.complex128(1), 0.0, 0.0), TypeError, "y must be a float"),
    (lambda: paletrix.hsb_to_rgb(70000, 0, 0), ValueError, "hsb_to_rgb: hue must be 0..65535, not 70000"),
    (lambda: paletrix.hsb_to_rgb(0, -1, 0), ValueError, "saturation must be 0..65535, not -1"),
    (lambda: paletrix.hsb_to_rgb(0, 0, False), TypeError, "brightness must be an int 0..65535, not bool"),
    (lambda: paletrix.hsb_to_rgb(0, 0, 1.5), TypeError, "brightness must be an int 0..65535, not float"),
    (lambda: paletrix.yiq_to_rgb(True, 0.0, 0.0), TypeError,
     "yiq_to_rgb: y must be a float (any double, NaN and infinities included), not bool"),
    (lambda: paletrix.yiq_to_rgb(0.0, "1", 0.0), TypeError, "i must be a float"),
    (lambda: paletrix.yiq_to_rgb(0.0, 0.0, None), TypeError, "q must be a float (any double, NaN and infinities included), not NoneType"),
    (lambda: paletrix.hsi_to_rgb(0.0, 10 ** 400, 0.0), ValueError, "hsi_to_rgb: saturation must be a float"),
    (lambda: paletrix.hsi_to_rgb(1.0, 2.0, complex(1, 0)), TypeError, "intensity must be a float"),
    (lambda: paletrix.hsi_to_rgb(1.0, 2.0), TypeError, "hsi_to_rgb is missing intensity"),
]


class Refused(unittest.TestCase):
    def test_every_refused_input_names_its_field(self):
        # Each twice: the second call meets types already seen.
        for call, error, words in REFUSED:
            for attempt in ("first", "again"):
                with self.subTest(expected=words, attempt=attempt):
                    with self.assertRaises(error) as caught:
                        call()
                    self.assertIn(words, str(caught.exception))

    def test_the_edges_pass(self):
        self.assertEqual(paletrix.rgb_to_hsb(255, 0, 0), (0, 255, 255))
        self.assertEqual(paletrix.rgb_to_hsb(0, 0, 0), (paletrix.HUE_UNDEFINED, 0, 0))
        self.assertEqual(paletrix.hsb_to_rgb(0, 65535, 65535), (255, 0, 0))


# The shapes of records every binding takes (bindings/shapes.txt): each
# model's functions, the first the one whose result the table gives, and a
# numpy pixel's dtype.
SHAPES = os.path.join(HERE, "..", "shapes.txt")
SHAPE_FUNCTIONS = {"rgb": ("rgb_to_hsb", "rgb_to_yiq", "rgb_to_hsi"), "hsb": ("hsb_to_rgb",),
                   "yiq": ("yiq_to_rgb",), "hsi": ("hsi_to_rgb",)}
PIXEL_DTYPES = {"rgb": numpy.uint8, "hsb": numpy.uint16, "yiq": numpy.float64, "hsi": numpy.float64}


def read_shapes():
    """Each model's forms, and each row: the model, the input as JSON gives
    it, and "=" with the result's fields or "!" with what the refusal says."""
    forms, rows = {}, []
    with open(SHAPES) as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            form = re.match(r"forms (\w+) (.+)$", line)
            if form:
                forms[form[1]] = form[2]
            elif line:
                model, text, sign, outcome = re.match(r"(\w+)\s+(.+?)\s+([=!])\s+(.+)$", line).groups()
                rows.append((model, json.loads(re.sub(r"([{,]\s*)(\w+):", r'\1"\2":', text)), sign, outcome))
    return forms, rows


def python_shapes(model, value):
    """The Python inputs of a table's input, each with what a refusal says
    it is: a list as a list, a tuple and a numpy array; a dict; a value."""
    if isinstance(value, list):
        pixel = numpy.array(value, PIXEL_DTYPES[model])
        return [(value, "a list of length %d" % len(value)), (tuple(value), "a tuple of length %d" % len(value)),
                (pixel, "a numpy array of shape %s" % (pixel.shape,))]
    return [(value, "a dict" if isinstance(value, dict) else repr(value))]


class Shapes(unittest.TestCase):
    def test_the_shared_table(self):
        forms, rows = read_shapes()
        self.assertEqual(set(forms), set(SHAPE_FUNCTIONS))
        for model, value, sign, outcome in rows:
            names = SHAPE_FUNCTIONS[model]
            for given, what in python_shapes(model, value):
                with self.subTest(model=model, given=given):
                    if sign == "=":
                        self.assertEqual(list(getattr(paletrix, names[0])(given)),
                                         [int(field) for field in outcome.split()])
                        continue
                    kind, _, detail = outcome.partition(" ")
                    if kind == "without":
                        got = "%s without %s" % (what, detail)
                    elif kind == "mode":
                        got = "%s of mode %r, on other scales" % (what, json.loads(detail))
                    else:
                        self.assertIn(kind, ("length", "value"))
                        got = what
                    for name in names:
                        with self.assertRaises(TypeError) as caught:
                            getattr(paletrix, name)(given)
                        self.assertEqual(str(caught.exception), "%s: expected %s, got %s" % (name, forms[model], got))

    def test_the_fields_given_alone_as_the_record(self):
        # The record's fields by position, and by name where they are its
        # names (the arguments' names), give what the table's record gives.
        _, rows = read_shapes()
        taken = 0
        for model, value, sign, outcome in rows:
            function = getattr(paletrix, SHAPE_FUNCTIONS[model][0])
            if sign != "=" or isinstance(value, dict) and set(value) != set(MODELS[model]._fields):
                continue
            with self.subTest(model=model, given=value):
                self.assertEqual(function(**value) if isinstance(value, dict) else function(*value), function(value))
                taken += 1
        self.assertGreaterEqual(taken, 8)

    def test_numpy_pixels_where_they_lie(self):
        # img[y, x] of an image, of a view of it, of its reversed channels.
        image = numpy.arange(2 * 4 * 3, dtype=numpy.uint8).reshape(2, 4, 3) * 10
        for view in (image, image[:, ::2], image[..., ::-1], numpy.asfortranarray(image)):
            for y, x in ((0, 0), (1, 1)):
                with self.subTest(strides=view.strides, y=y, x=x):
                    pixel = view[y, x]
                    self.assertEqual(paletrix.rgb_to_hsb(pixel), paletrix.rgb_to_hsb(*[int(c) for c in pixel]))
        hsb = paletrix.rgb_to_hsb_array(image)
        self.assertEqual(paletrix.hsb_to_rgb(hsb[1, 2]), tuple(image[1, 2]))


# Where the package sits in an installed tree, and files such a tree has.
INSTALLED_PARENTS = ("share", "paletrix", "bindings", "python")
TREE_FILES = ["include/paletrix.h", "share/doc/paletrix/abi.md"]


class Lookup(unittest.TestCase):
    """Each way of finding the library, in a fresh interpreter."""

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)
        self.package = os.path.join(self.work, "paletrix")
        shutil.copytree(os.path.join(HERE, "paletrix"), self.package,
                        ignore=shutil.ignore_patterns("__pycache__"))

    def run_python(self, **environment):
        env = {key: value for key, value in os.environ.items()
               if key not in ("PALETRIX_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
        env.update(environment)
        return subprocess.run(
            [sys.executable, "-c", "import paletrix; print(paletrix.library_path); "
                                   "print(tuple(paletrix.rgb_to_hsb(16, 32, 58)))"],
            cwd=self.work, env=env, capture_output=True, text=True)

    def loaded(self, **environment):
        result = self.run_python(**environment)
        self.assertEqual(result.returncode, 0, result.stderr)
        path, hsb = result.stdout.splitlines()
        self.assertEqual(hsb, "(217, 185, 58)")
        return path

    def put_library_beside(self):
        beside = os.path.join(self.package, os.path.basename(LIBRARY))
        shutil.copy(LIBRARY, beside)
        return beside

    def test_variable_first(self):
        self.put_library_beside()
        self.assertEqual(self.loaded(PALETRIX_LIBRARY=LIBRARY), LIBRARY)

    def test_then_beside_the_module(self):
        beside = self.put_library_beside()
        self.assertEqual(self.loaded(LD_LIBRARY_PATH=os.path.dirname(LIBRARY)), beside)

    def lay_out(self, parents, tree_files):
        """The package moved to work/PARENTS/paletrix, the library put in
        work/lib, and the files of an installed tree if asked: the import
        path and the library's path."""
        python = os.path.join(self.work, *parents)
        os.makedirs(python)
        shutil.move(self.package, python)
        self.package = os.path.join(python, "paletrix")
        os.mkdir(os.path.join(self.work, "lib"))
        planted = os.path.join(self.work, "lib", os.path.basename(LIBRARY))
        shutil.copy(LIBRARY, planted)
        for path in tree_files:
            os.makedirs(os.path.join(self.work, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(self.work, path), "w").close()
        return python, planted

    def test_then_the_installed_tree(self):
        # The layout of `cmake --install` and of the release archives.
        python, installed = self.lay_out(INSTALLED_PARENTS, TREE_FILES)
        self.assertEqual(self.loaded(PYTHONPATH=python), installed)

    def test_only_an_installed_tree_is_searched(self):
        # A library that sits where the tree's would be, seen from a module
        # that is not in such a tree, is never loaded: the message says why.
        layouts = {
            "a virtual environment": (("venv", "lib", "python3.11", "site-packages"), TREE_FILES),
            "the tree's folders without its files": (INSTALLED_PARENTS, ["include/paletrix.h"]),
            "a folder of another name": (("share", "paletrix", "bindings", "python3"), TREE_FILES),
        }
        for name, (parents, tree_files) in layouts.items():
            with self.subTest(layout=name):
                self.setUp()
                python, planted = self.lay_out(parents, tree_files)
                result = self.run_python(PYTHONPATH=python)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertNotIn(planted, result.stderr)
                self.assertIn("no installed tree or release archive holds %s" % self.package, result.stderr)
                self.assertIn("libpaletrix.so.0 through the system loader: ", result.stderr)

    def test_then_the_system_loader(self):
        self.assertEqual(self.loaded(LD_LIBRARY_PATH=os.path.dirname(LIBRARY)),
                         os.path.basename(LIBRARY))

    def test_no_library_names_the_variable_and_the_paths_tried(self):
        result = self.run_python()
        self.assertNotEqual(result.returncode, 0)
        message = result.stderr.split("OSError: ", 1)[1]
        for words in ["cannot find the paletrix library", "PALETRIX_LIBRARY (not set)",
                      os.path.join(self.package, "libpaletrix.so.0"),
                      "libpaletrix.so.0 through the system loader: libpaletrix.so.0: cannot open",
                      "Set PALETRIX_LIBRARY to the library's path"]:
            self.assertIn(words, message)

    def test_a_library_without_the_functions_is_named(self):
        # A library that loads but is another: named by the variable (the
        # system's libm, the batch library) or found beside the module.
        batch = os.path.join(os.path.dirname(LIBRARY), "libpaletrix_batch.so.0")
        beside = os.path.join(self.package, "libpaletrix.so.0")
        cases = {
            "libm named": ({"PALETRIX_LIBRARY": "libm.so.6"}, "libm.so.6, named by PALETRIX_LIBRARY,"),
            "the batch library named": ({"PALETRIX_LIBRARY": batch}, batch + ", named by PALETRIX_LIBRARY,"),
            "the batch library beside the module": ({}, beside),
        }
        for case, (environment, library) in cases.items():
            with self.subTest(case=case):
                if not environment:
                    shutil.copy(batch, beside)
                result = self.run_python(**environment)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stderr.splitlines()[-1],
                                 "OSError: paletrix: %s is not the paletrix library: it has no function ClrRgbToHsb. "
                                 "Set PALETRIX_LIBRARY to the paletrix library's path." % library)

    def test_a_wrong_variable_is_named(self):
        missing = os.path.join(self.work, "nowhere.so")
        self.put_library_beside()
        result = self.run_python(PALETRIX_LIBRARY=missing)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("cannot load %s, named by PALETRIX_LIBRARY: " % missing, result.stderr)


if __name__ == "__main__":
    CASES, PUBLIC_HEADER = sys.argv.pop(1), sys.argv.pop(1)
    while len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        FFI_HEADERS.append(sys.argv.pop(1))
    unittest.main()
