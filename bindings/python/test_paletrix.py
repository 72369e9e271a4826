"""Tests of paletrix.py: the shared table of conversions, compared bit for bit,
and the order in which the module finds the library; and the same table
through cffi, given the header preprocessed with `cc -E -P` as it is.

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 python3 test_paletrix.py CASES HEADER
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import cffi

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import paletrix  # noqa: E402

LIBRARY = os.environ["PALETRIX_LIBRARY"]
CASES = HEADER = None  # from the command line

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


def cffi_functions():
    """The six functions through cffi, returning tuples of their fields."""
    ffi = cffi.FFI()
    with open(HEADER) as header:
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
    def run_table(self, functions):
        cases = list(read_cases(CASES))
        self.assertEqual({name for name, _, _ in cases}, set(FUNCTIONS))
        for name, fields_in, expected in cases:
            _, kind_in, _, kind_out, _, _ = FUNCTIONS[name]
            with self.subTest(name=name, fields=fields_in):
                out = functions[name](*(parse_field(token, kind_in) for token in fields_in))
                self.assertEqual([format_field(value, kind_out) for value in out], expected)

    def test_every_case_bit_for_bit(self):
        self.run_table({name: entry[4] for name, entry in FUNCTIONS.items()})

    def test_every_case_through_cffi(self):
        ffi, lib, functions = cffi_functions()
        self.assertEqual(lib.HUE_UNDEFINED, 32767)
        self.assertEqual([ffi.sizeof(record) for record in ("RgbColor", "HsbColor", "YiqColor", "HsiColor")],
                         [3, 6, 24, 24])
        self.run_table(functions)

    def test_named_tuples(self):
        hsb = paletrix.rgb_to_hsb(*paletrix.Rgb(red=16, green=32, blue=58))
        self.assertEqual((hsb.hue, hsb.saturation, hsb.brightness), (217, 185, 58))
        self.assertEqual(paletrix.hsb_to_rgb(*hsb), paletrix.Rgb(16, 32, 58))
        self.assertEqual(paletrix.rgb_to_hsb(9, 9, 9).hue, paletrix.HUE_UNDEFINED)
        self.assertEqual(paletrix.hsi_to_rgb(float(paletrix.HUE_UNDEFINED), 50.0, 100.0),
                         paletrix.Rgb(100, 100, 100))


class Lookup(unittest.TestCase):
    """Each way of finding the library, in a fresh interpreter."""

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)
        shutil.copy(os.path.join(HERE, "paletrix.py"), self.work)

    def loaded(self, **environment):
        env = {key: value for key, value in os.environ.items()
               if key not in ("PALETRIX_LIBRARY", "LD_LIBRARY_PATH")}
        env.update(environment)
        result = subprocess.run(
            [sys.executable, "-c", "import paletrix; print(paletrix.library_path); "
                                   "print(tuple(paletrix.rgb_to_hsb(16, 32, 58)))"],
            cwd=self.work, env=env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        path, hsb = result.stdout.splitlines()
        self.assertEqual(hsb, "(217, 185, 58)")
        return path

    def put_library_beside(self):
        beside = os.path.join(self.work, os.path.basename(LIBRARY))
        shutil.copy(LIBRARY, beside)
        return beside

    def test_variable_first(self):
        self.put_library_beside()
        self.assertEqual(self.loaded(PALETRIX_LIBRARY=LIBRARY), LIBRARY)

    def test_then_beside_the_module(self):
        beside = self.put_library_beside()
        self.assertEqual(self.loaded(LD_LIBRARY_PATH=os.path.dirname(LIBRARY)), beside)

    def test_then_the_system_loader(self):
        self.assertEqual(self.loaded(LD_LIBRARY_PATH=os.path.dirname(LIBRARY)),
                         os.path.basename(LIBRARY))

    def test_no_library_is_an_error(self):
        with self.assertRaises(AssertionError):
            self.loaded()


if __name__ == "__main__":
    CASES, HEADER = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
