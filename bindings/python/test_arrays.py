"""Tests of the module's array functions: every colour forward and back
against the single library's own calls, the layouts and leading shapes, the
bands of threads, out, every refused input, the module without numpy or
without the batch library, where it finds the batch library and the help's
examples (paletrix.dask and the dask example: test_dask.py).

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \
    PALETRIX_BATCH_LIBRARY=build/native/bin/libpaletrix_batch.so.0 python3 test_arrays.py
"""

import ctypes
import doctest
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import unittest.mock
from concurrent.futures import ThreadPoolExecutor

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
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

    @unittest.mock.patch.object(_arrays, "_cores", lambda: 8)
    def test_bands_start_anywhere(self):
        # Bands of MIN_BAND records and more across rows of 333 pixels in
        # groups of 77 rows (the frames cut): for every count of threads,
        # the result of one band, whatever the machine's cores.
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


class Threads(unittest.TestCase):
    """How many threads one call uses, and what it does where a thread
    cannot start, where the caller is interrupted, and in a forked child."""

    @staticmethod
    def bands_of(name, a, **options):
        """The call's result and the bands it converted, (start, stop) each, sorted."""
        bands, calls = [], _arrays._calls

        def spy(*arguments):
            bands.append(arguments[-2:])
            calls(*arguments)
        with unittest.mock.patch.object(_arrays, "_calls", spy):
            result = call(name, a, **options)
        return result, sorted(bands)

    @staticmethod
    def even_bands(records, count):
        return [(records * k // count, records * (k + 1) // count) for k in range(count)]

    def test_bands_are_capped(self):
        # However many threads are asked for: no more bands than the cores,
        # none under MIN_BAND records, and the pool asked for one thread
        # fewer (the caller converts too).
        least = _arrays.MIN_BAND
        rgb = numpy.random.default_rng(11).integers(0, 256, (40 * least, 3), dtype=numpy.uint8)
        expected = single_calls("rgb_to_hsb_array", rgb)
        cases = [  # threads, cores, records, bands
            (10 ** 6, 3, 40 * least, 3),
            (10 ** 6, 64, 5 * least, 5),
            (4, 64, 4 * least - 1, 3),
            (8, 1, 8 * least, 1),
            (2, 64, 2 * least - 1, 1),
        ]
        pool = _arrays._pool
        for threads, cores, records, count in cases:
            with self.subTest(threads=threads, cores=cores, records=records):
                asked = []

                def counted(workers):
                    asked.append(workers)
                    return pool(workers)
                with unittest.mock.patch.object(_arrays, "_cores", lambda: cores), \
                        unittest.mock.patch.object(_arrays, "_pool", counted):
                    result, bands = self.bands_of("rgb_to_hsb_array", rgb[:records], threads=threads)
                same(self, result, expected[:records])
                self.assertEqual(bands, self.even_bands(records, count))
                self.assertEqual(asked, [count - 1] * (count > 1))

    @unittest.mock.patch.object(_arrays, "_cores", lambda: 8)
    def test_threads_that_cannot_start(self):
        # Where memory is short a thread may not start: the threads that did
        # and the caller convert every band, and nothing is raised.
        rgb = numpy.random.default_rng(12).integers(0, 256, (8 * _arrays.MIN_BAND, 3), dtype=numpy.uint8)
        expected = single_calls("rgb_to_hsb_array", rgb)
        start = threading.Thread.start
        for allowed in (0, 1, 3):
            with self.subTest(threads_that_start=allowed):
                started = []

                def start_or_fail(thread):
                    if thread.name.startswith("paletrix-test"):
                        if len(started) == allowed:
                            raise RuntimeError("can't start new thread")
                        started.append(thread)
                    start(thread)
                pool = ThreadPoolExecutor(7, "paletrix-test")
                self.addCleanup(pool.shutdown)
                out = numpy.zeros(rgb.shape, numpy.uint16)
                with unittest.mock.patch.object(threading.Thread, "start", start_or_fail), \
                        unittest.mock.patch.object(_arrays, "_pool", lambda workers: pool):
                    result, bands = self.bands_of("rgb_to_hsb_array", rgb, out=out, threads=8)
                self.assertIs(result, out)
                same(self, out, expected)
                self.assertEqual(bands, self.even_bands(len(rgb), 8))
                self.assertLessEqual(len(started), allowed)

    @unittest.mock.patch.object(_arrays, "_cores", lambda: 3)
    def test_an_interrupt_waits_for_every_band(self):
        # Ctrl-C as the caller's own band ends: the call raises only once no
        # band runs, and nothing writes into out after. The pool's bands go
        # on only once the caller waits for them (in _Bands.join), so that a
        # call that raised at once would find them still running; a second
        # Ctrl-C during that wait does not end it.
        hsi = random_records("hsi", 3 * _arrays.MIN_BAND, 13)
        main = threading.main_thread()
        join = _arrays._Bands.join.__code__
        interrupts = []

        def on_interrupt(signum, frame):
            interrupts.append(signum)
            raise KeyboardInterrupt

        def caller_in(code):
            frame = sys._current_frames().get(main.ident)
            while frame is not None and frame.f_code is not code:
                frame = frame.f_back
            return frame is not None

        def caller_waits():
            return caller_in(join) and not caller_in(on_interrupt.__code__)
        self.addCleanup(signal.signal, signal.SIGINT, signal.signal(signal.SIGINT, on_interrupt))
        calls = _arrays._calls
        cases = {"out given": (True, 1), "out made by the call": (False, 1),
                 "a second Ctrl-C during the wait": (True, 2)}
        for case, (given, count) in cases.items():
            with self.subTest(case=case):
                del interrupts[:]
                started, finished, sent = [], [], []
                pool_band, released = threading.Event(), threading.Event()

                def until(condition):  # or the test's end, where the call raised at once
                    while not (released.is_set() or condition()):
                        released.wait(0.001)

                def spy(*arguments):
                    if threading.current_thread() is main:
                        pool_band.wait(60)
                        calls(*arguments)
                        signal.raise_signal(signal.SIGINT)
                        return
                    started.append(arguments[-2:])
                    pool_band.set()
                    until(caller_waits)
                    if count == 2 and not sent and not released.is_set():
                        sent.append(True)
                        signal.pthread_kill(main.ident, signal.SIGINT)
                        until(lambda: len(interrupts) == 2 and caller_waits())
                    calls(*arguments)
                    finished.append(arguments[-2:])
                pool = ThreadPoolExecutor(4, "paletrix-test")
                out = numpy.zeros(hsi.shape, numpy.uint8) if given else None
                running = written = None
                with unittest.mock.patch.object(_arrays, "_calls", spy), \
                        unittest.mock.patch.object(_arrays, "_pool", lambda workers: pool):
                    try:
                        paletrix.hsi_to_rgb_array(hsi, out=out, threads=3)
                    except KeyboardInterrupt:
                        running = sorted(set(started) - set(finished))
                        written = None if out is None else out.copy()
                    finally:
                        released.set()
                        pool.shutdown()
                self.assertEqual(running, [])
                self.assertEqual(len(interrupts), count)
                if given:
                    same(self, out, written)

    @unittest.mock.patch.object(_arrays, "_cores", lambda: 3)
    def test_an_error_in_a_pool_band_is_raised(self):
        # Not a result with a band left unconverted: the caller raises the
        # pool thread's error.
        rgb = numpy.zeros((3 * _arrays.MIN_BAND, 3), numpy.uint8)
        pool_band, calls = threading.Event(), _arrays._calls

        def spy(*arguments):
            if threading.current_thread() is not threading.main_thread():
                pool_band.set()
                raise MemoryError("band %d..%d" % arguments[-2:])
            pool_band.wait(60)
            calls(*arguments)
        with unittest.mock.patch.object(_arrays, "_calls", spy), self.assertRaises(MemoryError) as caught:
            paletrix.rgb_to_hsb_array(rgb, threads=3)
        self.assertRegex(str(caught.exception), r"^band \d+\.\.\d+$")

    @unittest.mock.patch.object(_arrays, "_cores", lambda: 3)
    def test_a_forked_child_converts_with_threads(self):
        # A child forked after threaded calls (multiprocessing forks on
        # Linux) has none of the pool's threads, though the pool counts them
        # idle: the child gets a pool of its own, also when another thread
        # held the module's lock at the fork.
        rgb = numpy.random.default_rng(14).integers(0, 256, (3 * _arrays.MIN_BAND, 3), dtype=numpy.uint8)
        expected = single_calls("rgb_to_hsb_array", rgb)
        calls = _arrays._calls
        for case, locked in {"after a threaded call": False, "while the module's lock is held": True}.items():
            with self.subTest(case=case), unittest.mock.patch.dict(_arrays._loaded):
                # A pool of its own, its two threads converting at once (so
                # that both start) and then idle.
                _arrays._loaded.pop("pool", None)
                _arrays._loaded.pop("workers", None)
                together = threading.Barrier(3)

                def met(*arguments):
                    together.wait(60)
                    calls(*arguments)
                with unittest.mock.patch.object(_arrays, "_calls", met):
                    call("rgb_to_hsb_array", rgb, threads=3)
                reader, writer = os.pipe()
                lock = _arrays._lock
                if locked:
                    lock.acquire()
                pid = os.fork()
                if pid == 0:
                    os.close(reader)
                    self.convert_in_child(writer, rgb, expected)
                if locked:
                    lock.release()
                os.close(writer)
                ready = select.select([reader], [], [], 60)[0]
                report = os.read(reader, 200).decode() if ready else "the child hangs"
                os.close(reader)
                if not ready:
                    os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                self.assertEqual(report, "a pool thread converted a band; the result is right")

    @staticmethod
    def convert_in_child(writer, rgb, expected):
        """Converts with threads, the caller's first band waiting for one
        of the pool's; writes what it saw and ends the child."""
        try:
            pool_band, first = threading.Event(), [True]
            calls = _arrays._calls

            def spy(*arguments):
                if threading.current_thread() is threading.main_thread():
                    if first:
                        pool_band.wait(20)
                        first.pop()
                else:
                    pool_band.set()
                calls(*arguments)
            _arrays._calls = spy
            result = paletrix.rgb_to_hsb_array(rgb, threads=3)
            report = "%s; the result is %s" % ("a pool thread converted a band" if pool_band.is_set() else
                                                "no pool thread converted a band",
                                                "right" if numpy.array_equal(result, expected) else "wrong")
        except BaseException as error:
            report = repr(error)
        finally:
            os.write(writer, report.encode())
            os._exit(0)


# The pixel layouts by the header's stated byte order: where red, green and
# blue lie in a pixel, and its size (alpha, where there is one, last).
PIXEL_ORDERS = {"rgb": ((0, 1, 2), 3), "bgr": ((2, 1, 0), 3), "rgba": ((0, 1, 2), 4), "bgra": ((2, 1, 0), 4)}


def in_layout(rgb, layout, alpha):
    """rgb (..., 3) as pixels of layout, each alpha byte alpha's."""
    order, size = PIXEL_ORDERS[layout]
    pixels = numpy.empty(rgb.shape[:-1] + (size,), numpy.uint8)
    pixels[..., list(order)] = rgb
    if size == 4:
        pixels[..., 3] = alpha
    return pixels


def pixel_views(rgb, alpha):
    """Each way pixels come, under a name: (layout= or None, the array the
    call must read or write in place, the part of its frames, rows and
    columns given, whether its bytes are given reversed)."""
    whole, cut, reversed_rows = (slice(None),) * 3, (slice(None), slice(1, -2), slice(2, None)), \
        (slice(None), slice(None, None, -1), slice(3, None))
    views = {}
    for layout in PIXEL_ORDERS:
        views[layout] = (layout, in_layout(rgb, layout, alpha), whole, False)
        views[layout + ", rows cut"] = (layout, in_layout(rgb, layout, alpha), cut, False)
    views["rgba by its last axis"] = (None, in_layout(rgb, "rgba", alpha), whole, False)
    # An OpenCV frame (BGR) viewed as RGB, and an RGB one viewed as BGR.
    views["bgr[..., ::-1]"] = (None, in_layout(rgb, "bgr", alpha), whole, True)
    views["rgb[..., ::-1] as bgr"] = ("bgr", in_layout(rgb, "rgb", alpha), whole, True)
    views["bgr[..., ::-1], rows reversed, cut"] = (None, in_layout(rgb, "bgr", alpha), reversed_rows, True)
    return views


class PixelLayouts(unittest.TestCase):
    """Every layout, and reversed views of 3-byte pixels, read and written in
    place, record for record the RGB path's bits; alpha kept or set. With
    one band and with three."""

    @classmethod
    def setUpClass(cls):
        rng = numpy.random.default_rng(11)
        # 3 x 100 x 165 records: three bands of MIN_BAND and more.
        cls.rgb = rng.integers(0, 256, (3, 100, 165, 3), dtype=numpy.uint8)
        cls.alpha = rng.integers(0, 256, cls.rgb.shape[:-1], dtype=numpy.uint8)
        cls.records = {model: random_records(model, cls.rgb.size // 3, 12).reshape(cls.rgb.shape)
                       for model in ("hsb", "yiq", "hsi")}

    def in_place(self, memory, name, *arguments, **options):
        """The call's result, once checked that each image call got an
        address in memory (C-contiguous): no copy was converted."""
        seen, calls = [], _arrays._calls

        def spy(call, pixels, *rest):
            seen.append(pixels[0])
            calls(call, pixels, *rest)
        with unittest.mock.patch.object(_arrays, "_calls", spy), \
                unittest.mock.patch.object(_arrays, "_cores", lambda: 8):
            result = call(name, *arguments, **options)
        self.assertTrue(seen)
        for address in seen:
            self.assertTrue(memory.ctypes.data <= address < memory.ctypes.data + memory.nbytes)
        return result

    def test_forward_reads_each_layout_in_place(self):
        self.assertGreater(self.rgb.size // 3, 2 * _arrays.MIN_BAND)
        for name in FORWARD:
            expected = single_calls(name, self.rgb).reshape(self.rgb.shape)
            for case, (layout, memory, part, flipped) in pixel_views(self.rgb, self.alpha).items():
                pixels = memory[part][..., ::-1] if flipped else memory[part]
                want = expected[part]
                for threads in (1, 3):
                    with self.subTest(function=name, case=case, threads=threads):
                        same(self, self.in_place(memory, name, pixels, layout=layout, threads=threads), want)

    def test_back_writes_each_layout_in_place_alpha_kept_or_set(self):
        for name in BACK.values():
            records = self.records[FUNCTIONS[name][1]]
            rgb = single_calls(name, records).reshape(records.shape)
            for case, (layout, memory, part, flipped) in pixel_views(numpy.zeros_like(self.rgb), self.alpha).items():
                pixels = memory[part][..., ::-1] if flipped else memory[part]
                a, want = records[part], rgb[part]
                four = pixels.shape[-1] == 4
                for alpha, written in ([(None, 255), ("keep", None), (0, 0), (7, 7)] if four else [(None, None)]):
                    for threads in (1, 3):
                        with self.subTest(function=name, case=case, alpha=alpha, threads=threads):
                            before = memory.copy()
                            expected = in_layout(want, layout or ("rgba" if four else "rgb"),
                                                 pixels[..., 3] if written is None and four else written)
                            got = self.in_place(memory, name, a, out=pixels, layout=layout, alpha=alpha,
                                                threads=threads)
                            self.assertIs(got, pixels)
                            same(self, got, expected)
                            outside = numpy.ones(memory.shape, bool)
                            outside[part] = False
                            self.assertTrue(numpy.array_equal(memory[outside], before[outside]))
                            memory[...] = before
            for layout in PIXEL_ORDERS:
                with self.subTest(function=name, layout=layout, out=None):
                    same(self, call(name, records, layout=layout), in_layout(rgb, layout, 255))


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
                            "out must have the shape (4, 5, 3) (the input's records), not (5, 4, 3)"),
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
    (lambda: paletrix.rgb_to_yiq_array(numpy.zeros((2, 5), numpy.uint8)), ValueError,
     "rgb_to_yiq_array: a must be a numpy array of uint8 (..., 3): the red, green, blue, its last axis of 3, "
     "not of shape (2, 5) (layout= takes 'rgb', 'bgr', 'rgba', 'bgra')"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros((2, 3), numpy.uint8), layout="rgba"), ValueError,
     "rgb_to_hsb_array: a must be a numpy array of uint8 (..., 4): the red, green, blue, alpha, its last axis of 4, "
     "not of shape (2, 3)"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros((2, 4), numpy.uint8), layout="bgr"), ValueError,
     "a must be a numpy array of uint8 (..., 3): the blue, green, red, its last axis of 3, not of shape (2, 4)"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros((2, 4), numpy.int16), layout="bgra"), TypeError,
     "a must be a numpy array of uint8 (..., 4): the blue, green, red, alpha, not of dtype int16"),
    (lambda: paletrix.rgb_to_hsi_array(numpy.zeros(3, numpy.uint8), layout="hsv"), ValueError,
     "rgb_to_hsi_array: layout must be one of 'rgb', 'bgr', 'rgba', 'bgra', not 'hsv'"),
    (lambda: paletrix.rgb_to_hsi_array(numpy.zeros(3, numpy.uint8), layout=2), ValueError,
     "layout must be one of 'rgb', 'bgr', 'rgba', 'bgra', not 2"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros(4, numpy.uint8), alpha=255), TypeError, "alpha"),
    (lambda: paletrix.hsb_to_rgb_array(numpy.zeros((2, 3), numpy.uint16), out=numpy.zeros((2, 3), numpy.uint8),
                                       layout="rgba"), ValueError,
     "hsb_to_rgb_array: out must have the shape (2, 4) (the input's records), not (2, 3)"),
    (lambda: paletrix.hsb_to_rgb_array(numpy.zeros((2, 3), numpy.uint16), out=numpy.zeros((2, 4), numpy.int8)),
     TypeError, "out must be a numpy array of uint8 (..., 4): the red, green, blue, alpha, not of dtype int8"),
    (lambda: paletrix.yiq_to_rgb_array(numpy.zeros(3), alpha=7), ValueError,
     "yiq_to_rgb_array: alpha is for a layout with alpha ('rgba', 'bgra'), not 'rgb'"),
    (lambda: paletrix.yiq_to_rgb_array(numpy.zeros(3), layout="bgr", alpha="keep"), ValueError,
     "alpha is for a layout with alpha ('rgba', 'bgra'), not 'bgr'"),
    (lambda: paletrix.hsi_to_rgb_array(numpy.zeros(3), layout="rgba", alpha="keep"), ValueError,
     "hsi_to_rgb_array: alpha='keep' keeps out's alpha bytes: it needs out"),
    (lambda: paletrix.hsi_to_rgb_array(numpy.zeros(3), layout="bgra", alpha=256), ValueError,
     "hsi_to_rgb_array: alpha must be an int 0..255 or 'keep', not 256"),
    (lambda: paletrix.hsi_to_rgb_array(numpy.zeros(3), layout="bgra", alpha=-1), ValueError,
     "alpha must be an int 0..255 or 'keep', not -1"),
    (lambda: paletrix.hsi_to_rgb_array(numpy.zeros(3), layout="rgba", alpha=True), ValueError,
     "alpha must be an int 0..255 or 'keep', not True"),
    (lambda: paletrix.rgb_to_hsi_array(numpy.uint8(7)), TypeError, "not uint8"),
    (lambda: paletrix.rgb_to_hsi_array(numpy.array(7, numpy.uint8)), ValueError, "not of shape ()"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8), threads=0), ValueError,
     "rgb_to_hsb_array: threads must be an int 1 or more, not 0"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8), threads=2.0), TypeError,
     "threads must be an int 1 or more, not float"),
    (lambda: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8), threads=True), TypeError,
     "threads must be an int 1 or more, not bool"),
]


def assert_refused(test, cases):
    """Each case (call, error, words): the call raises error, its message
    holding words."""
    for function, error, words in cases:
        with test.subTest(expected=words):
            with test.assertRaises(error) as caught:
                function()
            test.assertIn(words, str(caught.exception))


class Refused(unittest.TestCase):
    def test_every_refused_input_names_what_it_must_be(self):
        assert_refused(self, REFUSED)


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

    def package_copy(self, *parents):
        """The package copied below parents in a new folder, removed after:
        the folder, and the one to import the package from."""
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        python = os.path.join(work, *parents)
        shutil.copytree(os.path.join(HERE, "paletrix"), os.path.join(python, "paletrix"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        return work, python

    def test_without_the_batch_library_the_single_calls_work(self):
        work, _ = self.package_copy()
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
        work, python = self.package_copy("share", "paletrix", "bindings", "python")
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

    def test_a_library_without_the_functions_is_named(self):
        # The single library as the batch one, named or beside the module:
        # each array call says so (the single calls work).
        work, _ = self.package_copy()
        beside = os.path.join(work, "paletrix", "libpaletrix_batch.so.0")
        code = ("import numpy, paletrix; print(tuple(paletrix.rgb_to_hsb(16, 32, 58)))\n"
                "for attempt in range(2):\n"
                "    try: paletrix.rgb_to_hsb_array(numpy.zeros(3, numpy.uint8))\n"
                "    except OSError as error: print(error)")
        cases = {"named": ({"PALETRIX_BATCH_LIBRARY": LIBRARY}, LIBRARY + ", named by PALETRIX_BATCH_LIBRARY,"),
                 "beside the module": ({}, beside)}
        for case, (environment, library) in cases.items():
            with self.subTest(case=case):
                if not environment:
                    shutil.copy(LIBRARY, beside)
                result = self.run_python(code, work, **environment)
                self.assertEqual(result.returncode, 0, result.stderr)
                message = ("paletrix: %s is not the paletrix batch library: it has no function ClrImageToHsb. "
                           "Set PALETRIX_BATCH_LIBRARY to the paletrix batch library's path." % library)
                self.assertEqual(result.stdout.splitlines(), ["(217, 185, 58)", message, message])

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


if __name__ == "__main__":
    unittest.main()
