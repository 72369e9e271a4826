"""Tests of the module's array functions: every colour forward and back
against the single library's own calls, the layouts and leading shapes, the
bands of threads, out, every refused input, the module without numpy or
without the batch library, where it finds the batch library, the help's
examples and the dask example.

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \
    PALETRIX_BATCH_LIBRARY=build/native/bin/libpaletrix_batch.so.0 python3 test_arrays.py
"""

import ctypes
import doctest
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import unittest.mock

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "examples"))
import paletrix  # noqa: E402
from paletrix import _arrays  # noqa: E402

LIBRARY = os.environ["PALETRIX_LIBRARY"]
BATCH_LIBRARY = os.environ["PALETRIX_BATCH_LIBRARY"]

DTYPES = {"rgb": numpy.uint8, "hsb": numpy.uint16, "yiq": numpy.float64, "hsi": numpy.float64}
# Each array function: the single library's function, its input and output models.
FUNCTIONS = {
    "rgb_to_hsb_array": ("ClrRgbToHsb", "rgb", "hsb"),
    "hsb_to_rgb_array": ("ClrHsbToRgb", "hsb", "rgb"),
    "rgb_to_yiq_array": ("ClrRgbToYIQ", "rgb", "yiq"),
    "yiq_to_rgb_array": ("ClrYIQToRgb", "yiq", "rgb"),
    "rgb_to_hsi_array": ("ClrRgbToHSI", "rgb", "hsi"),
    "hsi_to_rgb_array": ("ClrHSIToRgb", "hsi", "rgb"),
}
FORWARD = ["rgb_to_hsb_array", "rgb_to_yiq_array", "rgb_to_hsi_array"]
BACK = {"rgb_to_hsb_array": "hsb_to_rgb_array", "rgb_to_yiq_array": "yiq_to_rgb_array",
        "rgb_to_hsi_array": "hsi_to_rgb_array"}

_single = ctypes.CDLL(LIBRARY)


def single_calls(name, records):
    """The single library's function on each record, one call each."""
    _, model_in, model_out = FUNCTIONS[name]
    function = getattr(_single, FUNCTIONS[name][0])
    function.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    records = numpy.ascontiguousarray(records, DTYPES[model_in]).reshape(-1, 3)
    out = numpy.empty(records.shape, DTYPES[model_out])
    source, target = records.ctypes.data, out.ctypes.data
    step_in, step_out = records.strides[0], out.strides[0]
    for k in range(len(records)):
        function(source + k * step_in, target + k * step_out)
    return out


def same(test, got, expected):
    """Bit for bit (NaNs too), and of the same shape and dtype."""
    test.assertEqual((got.shape, got.dtype), (expected.shape, expected.dtype))
    test.assertTrue(numpy.array_equal(numpy.ascontiguousarray(got).view(numpy.uint8),
                                      numpy.ascontiguousarray(expected).view(numpy.uint8)))


def call(name, *arguments, **options):
    return getattr(paletrix, name)(*arguments, **options)


def every_colour():
    code = numpy.arange(1 << 24, dtype=numpy.uint32)
    return numpy.stack([code >> 16, (code >> 8) & 255, code & 255], axis=-1).astype(numpy.uint8)


def random_records(model, count, seed):
    """Any bit pattern of the model's fields: HSB beyond its ranges, NaNs,
    infinities and subnormals for the doubles."""
    bits = numpy.random.default_rng(seed).integers(0, 256, (count, 3 * numpy.dtype(DTYPES[model]).itemsize),
                                                   dtype=numpy.uint8)
    records = bits.view(DTYPES[model]).reshape(count, 3)
    if model != "hsb":
        records[: count // 2] = numpy.random.default_rng(seed).uniform(-400, 400, (count // 2, 3))
    return records


class EveryColour(unittest.TestCase):
    """All 2^24 colours forward, and their results back, each against the
    single call; with one band and four, and as a (256, 256, 256) image."""

    @classmethod
    def setUpClass(cls):
        cls.colours = every_colour()

    def test_forward_and_back_bit_for_bit(self):
        for forward in FORWARD:
            expected = single_calls(forward, self.colours)
            back = BACK[forward]
            expected_back = single_calls(back, expected)
            for threads in (1, 4):
                with self.subTest(function=forward, threads=threads):
                    got = call(forward, self.colours, threads=threads)
                    same(self, got, expected)
                    same(self, call(back, got, threads=threads), expected_back)
            with self.subTest(function=forward, shape="(256, 256, 256)"):
                same(self, call(forward, self.colours.reshape(256, 256, 256, 3)),
                     expected.reshape(256, 256, 256, 3))

    def test_any_record_back(self):
        for name in BACK.values():
            model = FUNCTIONS[name][1]
            records = random_records(model, 200000, seed=len(name))
            with self.subTest(function=name):
                same(self, call(name, records, threads=3), single_calls(name, records))


def layouts(base):
    """Views of base (t, h, w, 3), each under a name: records packed, rows
    apart, groups of rows apart, pixels apart, fields reversed, Fortran
    order, reversed rows, and the leading shapes (), (n,), (h, w)."""
    return {
        "(t, h, w)": base,
        "()": base[1, 2, 3],
        "(n,)": base.reshape(-1, 3),
        "(h, w)": base[0],
        "columns cut": base[:, :, 3:-2],
        "rows cut from each frame": base[:, 1:-3],
        "(2, 2, h, w), rows cut": numpy.stack([base, base[::-1]])[:, :2, 1:-3],
        "every other pixel": base[:, :, ::2],
        "rows reversed": base[:, ::-1],
        "frames reversed, columns cut": base[::-1, :, 1:],
        "fields reversed": base[..., ::-1],
        "Fortran order": numpy.asfortranarray(base),
        "one column": base[:, :, 4],
        "one column kept as an axis": base[:, :, 4:5],
        "empty (0,)": base.reshape(-1, 3)[:0],
        "empty (t, h, 0)": base[:, :, :0],
        "empty (0, h, w)": base[:0],
    }


class Layouts(unittest.TestCase):
    """Each layout gives, record for record, the single calls' results, with
    one band and with several that start within rows and groups."""

    def test_every_layout_every_function(self):
        rng = numpy.random.default_rng(7)
        bases = {
            "rgb": rng.integers(0, 256, (3, 41, 57, 3), dtype=numpy.uint8),
            "hsb": random_records("hsb", 3 * 41 * 57, 8).reshape(3, 41, 57, 3),
            "yiq": random_records("yiq", 3 * 41 * 57, 9).reshape(3, 41, 57, 3),
            "hsi": random_records("hsi", 3 * 41 * 57, 10).reshape(3, 41, 57, 3),
        }
        for name, (_, model_in, model_out) in FUNCTIONS.items():
            for layout, a in layouts(bases[model_in]).items():
                expected = single_calls(name, a).reshape(a.shape)
                with self.subTest(function=name, layout=layout):
                    same(self, call(name, a), expected)

    def test_bands_start_anywhere(self):
        # Bands of MIN_BAND records and more across rows of 333 pixels in
        # groups of 77 rows (the frames cut): for every count of threads,
        # the result of one band.
        a = numpy.random.default_rng(3).integers(0, 256, (5, 100, 333, 3), dtype=numpy.uint8)[:, 20:97]
        self.assertGreater(a.size // 3, 7 * _arrays.MIN_BAND)
        bands, calls = [], _arrays._calls

        def spy(*arguments):
            bands.append(arguments[-2:])
            calls(*arguments)
        with unittest.mock.patch.object(_arrays, "_calls", spy):
            call("rgb_to_hsb_array", a, threads=7)
        self.assertEqual(len(bands), 7)  # each thread its band, together the whole
        self.assertEqual(sorted(bands), [(a.size // 3 * k // 7, a.size // 3 * (k + 1) // 7) for k in range(7)])
        for name in FORWARD:
            expected = single_calls(name, a).reshape(a.shape)
            back_expected = single_calls(BACK[name], expected).reshape(a.shape)
            for threads in (2, 3, 4, 7):
                with self.subTest(function=name, threads=threads):
                    same(self, call(name, a, threads=threads), expected)
                    image = numpy.zeros((5, 100, 340, 3), numpy.uint8)
                    out = image[:, 20:97, 2:335]
                    self.assertIs(call(BACK[name], expected, out=out, threads=threads), out)
                    same(self, out, back_expected)
                    untouched = numpy.ones(image.shape, bool)
                    untouched[:, 20:97, 2:335] = False
                    self.assertFalse(image[untouched].any())


class Out(unittest.TestCase):
    def test_out_is_filled_and_returned(self):
        rgb = numpy.random.default_rng(5).integers(0, 256, (6, 7, 3), dtype=numpy.uint8)
        for name, (_, model_in, model_out) in FUNCTIONS.items():
            a = rgb if model_in == "rgb" else call("rgb_to_%s_array" % model_in, rgb)
            out = numpy.full(a.shape, 99, DTYPES[model_out])
            with self.subTest(function=name):
                self.assertIs(call(name, a, out=out), out)
                same(self, out, single_calls(name, a).reshape(a.shape))

    def test_refused_out_is_left_as_it_was(self):
        hsb = numpy.zeros((4, 5, 3), numpy.uint16)
        rgb = numpy.zeros((4, 5, 3), numpy.uint8)
        shared = numpy.full(120, 7, numpy.uint8)  # an input's bytes, and out in them
        read_only = numpy.full((4, 5, 3), 7, numpy.uint8)
        read_only.flags.writeable = False
        outs = {
            "wrong dtype": ("hsb_to_rgb_array", hsb, numpy.full((4, 5, 3), 7, numpy.int8), TypeError,
                            "out must be a numpy array of uint8 (..., 3): the red, green, blue, not of dtype int8"),
            "wrong shape": ("hsb_to_rgb_array", hsb, numpy.full((5, 4, 3), 7, numpy.uint8), ValueError,
                            "out must have the input's shape (4, 5, 3), not (5, 4, 3)"),
            "no array": ("rgb_to_hsb_array", rgb, [[7] * 3] * 20, TypeError,
                         "out must be a numpy array of uint16 (..., 3): the hue, saturation, brightness, not list"),
            "read-only": ("hsb_to_rgb_array", hsb, read_only, ValueError, "out must be writable and of pixels packed"),
            "records not C-contiguous": ("rgb_to_hsi_array", rgb, numpy.full((4, 10, 3), 7.0)[:, ::2],
                                         ValueError, "rgb_to_hsi_array: out must be writable and C-contiguous"),
            "pixels not packed": ("yiq_to_rgb_array", numpy.zeros((4, 5, 3)),
                                  numpy.full((4, 10, 3), 7, numpy.uint8)[:, ::2], ValueError,
                                  "out must be writable and of pixels packed in each row"),
            "the input's memory": ("hsb_to_rgb_array", shared[:120].view(numpy.uint16).reshape(4, 5, 3),
                                   shared[60:120].reshape(4, 5, 3), ValueError, "out must not share memory with a"),
        }
        for case, (name, a, out, error, words) in outs.items():
            before = numpy.array(out, copy=True)
            with self.subTest(case=case):
                with self.assertRaises(error) as caught:
                    call(name, a, out=out)
                self.assertIn(words, str(caught.exception))
                self.assertTrue(numpy.array_equal(numpy.asarray(out), before))


REFUSED = [
    (lambda: paletrix.rgb_to_hsb_array([[1, 2, 3]]), TypeError,
     "rgb_to_hsb_array: a must be a numpy array of uint8 (..., 3): the red, green, blue, not list"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.array([[1, 2, 3]])), TypeError,
     "a must be a numpy array of uint8 (..., 3): the red, green, blue, not of dtype int64"),
    (lambda: paletrix.hsb_to_rgb_array(numpy.zeros(3, numpy.int16)), TypeError,
     "a must be a numpy array of uint16 (..., 3): the hue, saturation, brightness, not of dtype int16"),
    (lambda: paletrix.hsb_to_rgb_array(numpy.zeros(3, ">u2")), TypeError, "not of dtype >u2"),
    (lambda: paletrix.yiq_to_rgb_array(numpy.zeros(3, numpy.float32)), TypeError,
     "yiq_to_rgb_array: a must be a numpy array of float64 (..., 3): the y, i, q, not of dtype float32"),
    (lambda: paletrix.hsi_to_rgb_array(numpy.zeros(3, numpy.uint8)), TypeError,
     "a must be a numpy array of float64 (..., 3): the hue, saturation, intensity, not of dtype uint8"),
    (lambda: paletrix.rgb_to_yiq_array(numpy.zeros((2, 4), numpy.uint8)), ValueError,
     "rgb_to_yiq_array: a must be a numpy array of uint8 (..., 3): the red, green, blue, its last axis of 3, "
     "not of shape (2, 4)"),
    (lambda: paletrix.rgb_to_hsi_array(numpy.uint8(7)), TypeError, "not uint8"),
    (lambda: paletrix.rgb_to_hsi_array(numpy.array(7, numpy.uint8)), ValueError, "not of shape ()"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8), threads=0), ValueError,
     "rgb_to_hsb_array: threads must be an int 1 or more, not 0"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8), threads=2.0), TypeError,
     "threads must be an int 1 or more, not float"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8), threads=True), TypeError,
     "threads must be an int 1 or more, not bool"),
]


class Refused(unittest.TestCase):
    def test_every_refused_input_names_what_it_must_be(self):
        for function, error, words in REFUSED:
            with self.subTest(expected=words):
                with self.assertRaises(error) as caught:
                    function()
                self.assertIn(words, str(caught.exception))


class Module(unittest.TestCase):
    def run_python(self, code, package=HERE, **environment):
        env = {key: value for key, value in os.environ.items()
               if key not in ("PALETRIX_BATCH_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
        env.update(environment)
        return subprocess.run([sys.executable, "-c", "import sys; sys.path.insert(0, sys.argv[1]); " + code,
                               package], capture_output=True, text=True, env=env, cwd=tempfile.gettempdir())

    def test_without_numpy_only_the_arrays_need_it(self):
        result = self.run_python(
            "sys.modules['numpy'] = None; import paletrix; from paletrix import *; "
            "print(paletrix.hsb_to_rgb(paletrix.rgb_to_hsb(16, 32, 58)))\n"
            "try: paletrix.rgb_to_hsb_array(None)\nexcept ImportError as error: print('ImportError', error.name)",
            PALETRIX_BATCH_LIBRARY=BATCH_LIBRARY)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "Rgb(red=16, green=32, blue=58)\nImportError numpy\n")

    def test_without_the_batch_library_the_single_calls_work(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        shutil.copytree(os.path.join(HERE, "paletrix"), os.path.join(work, "paletrix"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        result = self.run_python(
            "import numpy, paletrix; print(tuple(paletrix.rgb_to_hsb(16, 32, 58)))\n"
            "try: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8))\n"
            "except OSError as error: print(error)", work)
        self.assertEqual(result.returncode, 0, result.stderr)
        first, message = result.stdout.split("\n", 1)
        self.assertEqual(first, "(217, 185, 58)")
        for words in ["cannot find the paletrix batch library", "PALETRIX_BATCH_LIBRARY (not set)",
                      os.path.join(work, "paletrix", "libpaletrix_batch.so.0") + " (no such file)",
                      "libpaletrix_batch.so.0 through the system loader: ",
                      "Set PALETRIX_BATCH_LIBRARY to the library's path"]:
            self.assertIn(words, message)

    def test_where_the_batch_library_is_found(self):
        # The variable first, then beside the module, then the installed
        # tree's lib/, then the system loader.
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        python = os.path.join(work, "share", "paletrix", "bindings", "python")
        shutil.copytree(os.path.join(HERE, "paletrix"), os.path.join(python, "paletrix"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        for path in ("include/paletrix.h", "share/doc/paletrix/abi.md"):
            os.makedirs(os.path.dirname(os.path.join(work, path)), exist_ok=True)
            open(os.path.join(work, path), "w").close()
        installed, beside = os.path.join(work, "lib", "libpaletrix_batch.so.0"), os.path.join(
            python, "paletrix", "libpaletrix_batch.so.0")
        os.makedirs(os.path.dirname(installed))
        code = ("import numpy, paletrix; print(paletrix._arrays._library()._name, "
                "paletrix.rgb_to_hsb_array(numpy.array([16, 32, 58], numpy.uint8)).tolist())")
        steps = [
            ("the system loader", None, {"LD_LIBRARY_PATH": os.path.dirname(BATCH_LIBRARY)},
             "libpaletrix_batch.so.0"),
            ("the installed tree", installed, {}, installed),
            ("beside the module", beside, {}, beside),
            ("the variable", None, {"PALETRIX_BATCH_LIBRARY": BATCH_LIBRARY}, BATCH_LIBRARY),
        ]
        for step, plant, environment, expected in steps:
            if plant:
                shutil.copy(BATCH_LIBRARY, plant)
            with self.subTest(step=step):
                result = self.run_python(code, python, **environment)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, "%s [217, 185, 58]\n" % expected)

    def test_the_calls_release_the_gil(self):
        # ctypes.CDLL's functions release it for the call; PyDLL's would not.
        library = _arrays._library()
        self.assertIs(type(library), ctypes.CDLL)
        for name in ("ClrImageToHsb", "ClrHsbToImage", "ClrImageToHSI", "ClrHSIToImage"):
            self.assertFalse(getattr(library, name)._flags_ & ctypes._FUNCFLAG_PYTHONAPI, name)

    def test_the_help_runs_as_shown(self):
        failed, attempted = doctest.testmod(_arrays)
        self.assertEqual(failed, 0)
        self.assertGreaterEqual(attempted, 6 * 2)
        for name in FUNCTIONS:
            self.assertIn(">>> %s(" % name, getattr(paletrix, name).__doc__)
            self.assertIn(name, paletrix.__all__)


class DaskExample(unittest.TestCase):
    def test_the_stack_converts_as_in_memory(self):
        import dask_frames
        frames = dask_frames.synthetic_frames(frames=3, height=50, width=70, frames_per_chunk=2)
        stack = frames.compute()
        self.assertEqual(stack.shape, (3, 50, 70, 3))
        self.assertGreater(len(numpy.unique(stack.reshape(-1, 3), axis=0)), 1000)
        for name in FORWARD:
            with self.subTest(function=name):
                same(self, dask_frames.convert(frames, getattr(paletrix, name)).compute(), call(name, stack))
        summary = dask_frames.summarise(frames)
        hsb = paletrix.rgb_to_hsb_array(stack)
        round_trip = paletrix.hsi_to_rgb_array(paletrix.rgb_to_hsi_array(stack))
        numpy.testing.assert_array_equal(summary["brightness_sum"], hsb[..., 2].astype(numpy.int64).sum(axis=(1, 2)))
        numpy.testing.assert_array_equal(summary["hsi_unchanged"], (round_trip == stack).all(axis=-1).sum(axis=(1, 2)))

    def test_the_program_runs_as_documented(self):
        # PYTHONPATH=bindings/python python3 bindings/python/examples/dask_frames.py, smaller.
        result = subprocess.run([sys.executable, os.path.join(HERE, "examples", "dask_frames.py"),
                                 "--frames", "2", "--height", "40", "--width", "60"],
                                capture_output=True, text=True, env=dict(os.environ, PYTHONPATH=HERE))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("2 frames of 60x40", result.stdout)


if __name__ == "__main__":
    unittest.main()
