"""Tests of paletrix.dask and the frames example: the six functions on dask
arrays of many chunkings against the in-memory functions, lazily, with
their chunks, dtypes and refusals; the module without dask; the reader of
frames and the bad frames it names; the README's xarray form; and on a
real LocalCluster of two worker processes, the example's pipeline against
the in-memory result, with a worker killed mid-run, and the README's way
to keep the good frames; a worker started in another folder, which a
relative library path fails.

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \\
    PALETRIX_BATCH_LIBRARY=build/native/bin/libpaletrix_batch.so.0 python3 test_dask.py
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import unittest.mock

import dask
import dask.array
import numpy
import zarr
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "examples"))
import dask_frames  # noqa: E402
import paletrix  # noqa: E402
import paletrix.dask  # noqa: E402
from test_arrays import DTYPES, FUNCTIONS, assert_refused, random_records, same  # noqa: E402

README = os.path.join(HERE, "README.md")


def records(model, shape, seed):
    if model == "rgb":
        return numpy.random.default_rng(seed).integers(0, 256, shape, dtype=numpy.uint8)
    return random_records(model, int(numpy.prod(shape[:-1])), seed).reshape(shape)


def python_block(key):
    """The README's first py block (one that runs as a whole, not line by
    line as its python blocks) that holds key."""
    with open(README) as readme:
        for block in re.findall(r"^```py\n(.*?)^```$", readme.read(), re.M | re.S):
            if key in block:
                return block
    raise AssertionError("the README has no python block with " + key)


def write_stack(folder, count, height=24, width=32, bad=None):
    """count small photo-like frames in folder; bad maps an index to the
    pixels written there instead. The pattern that reads them."""
    dask_frames.make_frames(folder, count, height, width)
    for index, pixels in (bad or {}).items():
        Image.fromarray(pixels).save(os.path.join(folder, "frame-%04d.png" % index))
    return os.path.join(folder, "*.png")


def in_memory(pattern):
    """The example's outputs for the frames, by the in-memory functions."""
    stack = numpy.stack([numpy.asarray(Image.open(path)) for path in sorted(glob.glob(pattern))])
    return dask_frames.convert_in_memory(stack)


class Functions(unittest.TestCase):
    """Each function on dask arrays of many chunkings: the in-memory result
    bit for bit, the input's chunks with the fields in one, lazily."""

    CHUNKINGS = {
        "a chunk a frame": ((4, 6, 10, 3), (1, -1, -1, -1)),
        "frames cut in rows and columns": ((3, 9, 10, 3), (2, 4, 3, 3)),
        "fields cut in three": ((2, 5, 7, 3), (1, 5, 7, 1)),
        "fields cut in two, rows too": ((30, 3), (7, 2)),
        "one record": ((3,), (3,)),
        "empty": ((0, 5, 3), (1, 5, 3)),
    }

    def test_every_function_every_chunking(self):
        for name, (_, model_in, model_out) in FUNCTIONS.items():
            function = getattr(paletrix.dask, name)
            for case, (shape, chunks) in self.CHUNKINGS.items():
                data = records(model_in, shape, len(case))
                a = dask.array.from_array(data, chunks=chunks)
                for threads in (1, 2):
                    with self.subTest(function=name, chunking=case, threads=threads):
                        result = function(a, threads=threads)
                        self.assertIsInstance(result, dask.array.Array)
                        self.assertEqual(result.chunks, a.chunks[:-1] + ((3,),))
                        self.assertEqual(result.dtype, numpy.dtype(DTYPES[model_out]))
                        self.assertIs(type(result._meta), numpy.ndarray)
                        self.assertEqual((result._meta.ndim, result._meta.dtype), (a.ndim, result.dtype))
                        same(self, result.compute(scheduler="threads"), getattr(paletrix, name)(data))

    def test_unknown_chunk_sizes_of_the_leading_axis(self):
        data = records("rgb", (40, 3), 5)
        a = dask.array.from_array(data, chunks=(7, 3))
        kept = a[a[:, 0] > 100]
        result = paletrix.dask.rgb_to_hsi_array(kept)
        self.assertTrue(numpy.isnan(result.shape[0]))
        same(self, result.compute(), paletrix.rgb_to_hsi_array(data[data[:, 0] > 100]))

    def test_nothing_is_computed_until_asked(self):
        def never():
            raise AssertionError("computed")
        a = dask.array.from_delayed(dask.delayed(never)(), (2, 4, 3), numpy.uint8)
        hsb = paletrix.dask.rgb_to_hsb_array(a)
        back = paletrix.dask.hsb_to_rgb_array(hsb)
        self.assertEqual((back.shape, back.dtype), ((2, 4, 3), numpy.uint8))
        with self.assertRaisesRegex(AssertionError, "computed"):
            back.compute(scheduler="synchronous")

    def test_each_chunk_goes_through_the_in_memory_function(self):
        # Four chunks of 2 * MIN_BAND records: one image call each, or two
        # bands each with threads=3.
        a = dask.array.zeros((4, 2, paletrix._arrays.MIN_BAND, 3), dtype=numpy.uint8, chunks=(1, -1, -1, -1))
        for threads, bands in ((1, 4), (3, 8)):
            seen, calls = [], paletrix._arrays._calls

            def spy(*arguments):
                seen.append(arguments[-2:])
                calls(*arguments)
            with self.subTest(threads=threads), unittest.mock.patch.object(paletrix._arrays, "_calls", spy):
                paletrix.dask.rgb_to_yiq_array(a, threads=threads).compute(scheduler="synchronous")
                self.assertEqual(len(seen), bands)

    def test_the_names_are_the_in_memory_ones(self):
        self.assertLessEqual(set(paletrix._arrays.__all__), set(paletrix.dask.__all__))
        for name in paletrix._arrays.__all__:
            self.assertEqual(getattr(paletrix.dask, name).__name__, name)

    def test_the_help_runs_as_shown(self):
        import doctest
        failed, attempted = doctest.testmod(paletrix.dask, verbose=False)
        self.assertEqual(failed, 0)
        self.assertGreaterEqual(attempted, 4)


REFUSED = [
    (lambda: paletrix.dask.rgb_to_hsb_array(numpy.zeros((2, 3), numpy.uint8)), TypeError,
     "paletrix.dask.rgb_to_hsb_array: a must be a dask array of uint8 (..., 3): the red, green, blue, not ndarray "
     "(paletrix.rgb_to_hsb_array takes numpy arrays)"),
    (lambda: paletrix.dask.hsi_to_rgb_array(dask.array.zeros((2, 3), dtype=numpy.float32)), TypeError,
     "paletrix.dask.hsi_to_rgb_array: a must be a dask array of float64 (..., 3): the hue, saturation, intensity, "
     "not of dtype float32"),
    (lambda: paletrix.dask.hsb_to_rgb_array(dask.array.zeros((2, 3), dtype=numpy.int16)), TypeError,
     "not of dtype int16"),
    (lambda: paletrix.dask.rgb_to_yiq_array(dask.array.zeros((2, 4), dtype=numpy.uint8)), ValueError,
     "paletrix.dask.rgb_to_yiq_array: a must be a dask array of uint8 (..., 3): the red, green, blue, its last axis "
     "of 3, not of shape (2, 4)"),
    (lambda: paletrix.dask.yiq_to_rgb_array(dask.array.zeros((), dtype=numpy.float64)), ValueError,
     "not of shape ()"),
    (lambda: paletrix.dask.rgb_to_hsi_array(dask.array.zeros((2, 3), dtype=numpy.uint8), threads=0), ValueError,
     "rgb_to_hsi_array: threads must be an int 1 or more, not 0"),
    (lambda: paletrix.dask.rgb_to_hsi_array(dask.array.zeros((2, 3), dtype=numpy.uint8), threads=2.0), TypeError,
     "threads must be an int 1 or more, not float"),
]


class Refused(unittest.TestCase):
    def test_every_refused_input_names_what_it_must_be(self):
        assert_refused(self, REFUSED)  # as the call is made, not when computed

    def test_without_dask_the_module_says_what_to_install(self):
        for missing in ("dask", "numpy"):
            code = ("import sys; sys.path.insert(0, sys.argv[1]); sys.modules[%r] = None\n"
                    "import paletrix; print(tuple(paletrix.rgb_to_hsb(16, 32, 58)))\n"
                    "try: import paletrix.dask\n"
                    "except ImportError as error: print(error)" % missing)
            result = subprocess.run([sys.executable, "-c", code, HERE], capture_output=True, text=True)
            with self.subTest(missing=missing):
                self.assertEqual(result.returncode, 0, result.stderr)
                first, message = result.stdout.split("\n", 1)
                self.assertEqual(first, "(217, 185, 58)")
                self.assertTrue(message.startswith("paletrix.dask needs dask's arrays, which need numpy: "
                                                   "apt-get install python3-dask on Debian, pip install "
                                                   "'dask[array]' elsewhere ("), message)


class Reader(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)

    def test_a_stack_a_chunk_a_file(self):
        pattern = write_stack(self.work, 5)
        frames = paletrix.dask.imread(pattern)
        self.assertEqual(frames.shape, (5, 24, 32, 3))
        self.assertEqual(frames.chunks, ((1,) * 5, (24,), (32,), (3,)))
        self.assertEqual(frames.dtype, numpy.uint8)
        stack = frames.compute()
        for index, path in enumerate(sorted(glob.glob(pattern))):
            numpy.testing.assert_array_equal(stack[index], numpy.asarray(Image.open(path)))
        self.assertGreater(len(numpy.unique(stack.reshape(-1, 3), axis=0)), 500)

    def test_a_bad_frame_is_named(self):
        rgb = numpy.zeros((24, 32, 3), numpy.uint8)
        bad_frames = {
            "grey": (rgb[..., 0], "its frame is of shape (24, 32), dtype uint8 (a grey or palette image)"),
            "with alpha": (numpy.zeros((24, 32, 4), numpy.uint8), "its frame is of shape (24, 32, 4), dtype uint8"),
            "16-bit grey": (numpy.zeros((24, 32), numpy.uint16), "its frame is of shape (24, 32), dtype int32"),
            "another size": (rgb[:20], "its frame is of shape (20, 32, 3), dtype uint8"),
        }
        for case, (pixels, words) in bad_frames.items():
            folder = os.path.join(self.work, case)
            pattern = write_stack(folder, 4, bad={2: pixels})
            frames = paletrix.dask.imread(pattern)
            with self.subTest(case=case):
                with self.assertRaises(ValueError) as caught:
                    frames.compute(scheduler="threads")
                self.assertIn("paletrix.dask: %s holds no RGB frame (24, 32, 3) of uint8 as the stack's first: %s"
                              % (os.path.join(folder, "frame-0002.png"), words), str(caught.exception))
                # Another frame of the stack still reads.
                numpy.testing.assert_array_equal(frames[3].compute(), numpy.asarray(Image.open(
                    os.path.join(folder, "frame-0003.png"))))

    def test_a_bad_first_frame_is_named_at_once(self):
        pattern = write_stack(self.work, 3, bad={0: numpy.zeros((24, 32), numpy.uint8)})
        with self.assertRaises(ValueError) as caught:
            paletrix.dask.imread(pattern)
        self.assertEqual(str(caught.exception), "paletrix.dask: %s holds no RGB frame (height, width, 3) of uint8: "
                         "its frame is of shape (24, 32), dtype uint8 (a grey or palette image)"
                         % os.path.join(self.work, "frame-0000.png"))

    def test_what_the_reader_refuses(self):
        path = os.path.join(self.work, "x.png")
        cases = {
            "no file matches": (lambda: paletrix.dask.imread(os.path.join(self.work, "*.png")),
                                "paletrix.dask.imread: no file matches %s" % os.path.join(self.work, "*.png")),
            "a reader that gives a list": (lambda: paletrix.dask.read_frame(path, reader=lambda path: [[1, 2, 3]]),
                                           "%s holds no RGB frame (height, width, 3) of uint8: its frame is a list, "
                                           "no numpy array" % path),
            "a reader that gives 16-bit RGB": (
                lambda: paletrix.dask.read_frame(path, reader=lambda path: numpy.zeros((24, 32, 3), numpy.uint16)),
                "%s holds no RGB frame (height, width, 3) of uint8: its frame is of shape (24, 32, 3), dtype uint16"
                % path),
        }
        for case, (call, words) in cases.items():
            with self.subTest(case=case):
                with self.assertRaises(ValueError) as caught:
                    call()
                self.assertIn(words, str(caught.exception))

    def test_the_readme_first_lines(self):
        pattern = write_stack(self.work, 3)
        names = {}
        exec(python_block("paletrix.dask.imread(").replace('"frames/*.png"', repr(pattern)), names)
        stack = numpy.stack([numpy.asarray(Image.open(path)) for path in sorted(glob.glob(pattern))])
        self.assertEqual(names["hsi"].chunks, ((1, 1, 1), (24,), (32,), (3,)))
        same(self, names["back"].compute(), paletrix.hsi_to_rgb_array(paletrix.rgb_to_hsi_array(stack)))

    def test_another_reader(self):
        pattern = write_stack(self.work, 3)
        read = []

        def reader(path):
            read.append(os.path.basename(path))
            return numpy.asarray(Image.open(path))[::-1]
        frames = paletrix.dask.imread(pattern, reader=reader).compute(scheduler="synchronous")
        self.assertEqual(sorted(set(read)), ["frame-0000.png", "frame-0001.png", "frame-0002.png"])
        numpy.testing.assert_array_equal(frames[1], numpy.asarray(Image.open(os.path.join(
            self.work, "frame-0001.png")))[::-1])


class Xarray(unittest.TestCase):
    def test_the_readme_form(self):
        try:
            import xarray
        except ImportError:
            self.skipTest("xarray is not installed (python3-xarray)")
        names = {}
        exec(python_block("xarray.apply_ufunc"), names)
        data = records("rgb", (3, 3, 2, 5), 11)  # the channels second
        stacks = {
            "dask, channels in two chunks": dask.array.from_array(data, chunks=(1, 2, 2, 5)),
            "numpy": data,
        }
        for case, stack in stacks.items():
            frames = xarray.DataArray(stack, dims=("frame", "channel", "y", "x"),
                                      coords={"channel": ["red", "green", "blue"]})
            with self.subTest(case=case):
                hsi = names["rgb_to_hsi"](frames)
                self.assertEqual(hsi.dims, ("frame", "y", "x", "field"))
                self.assertEqual(list(hsi.field.values), ["hue", "saturation", "intensity"])
                same(self, hsi.values, paletrix.rgb_to_hsi_array(numpy.moveaxis(data, 1, -1)))


class Cluster(unittest.TestCase):
    """A real LocalCluster of two worker processes, one thread each."""

    @classmethod
    def setUpClass(cls):
        from distributed import Client, LocalCluster
        cls.work = tempfile.mkdtemp()
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        shutil.rmtree(cls.work)

    def folder(self, name):
        return os.path.join(self.work, name)

    def assert_store_is(self, path, expected):
        group = zarr.open_group(path, mode="r")
        self.assertEqual(sorted(group.array_keys()), sorted(dask_frames.OUTPUTS))
        for name in dask_frames.OUTPUTS:
            with self.subTest(output=name):
                self.assertEqual(group[name].chunks, (1,) + expected[name].shape[1:])
                same(self, group[name][:], expected[name])

    def test_the_pipeline_gives_the_in_memory_result(self):
        pattern = write_stack(self.folder("frames"), 6)
        frames = paletrix.dask.imread(pattern)
        for compressor in (None, "default"):
            path = self.folder("out-%s.zarr" % compressor)
            with self.subTest(compressor=compressor):
                self.client.compute(dask_frames.store(dask_frames.convert(frames), path, compressor)).result()
                self.assert_store_is(path, in_memory(pattern))
                self.assertEqual(zarr.open_group(path, mode="r")["hsi"].compressor is None, compressor is None)

    def test_a_worker_killed_mid_run(self):
        # The worker that reads frame 3 waits there until told; once another
        # frame is in the store it is killed, and every frame still comes.
        folder = self.folder("killed")
        pattern = write_stack(folder, 8)
        gate = Gate(os.path.join(folder, "frame-0003.png"), self.folder("gate"))
        path = self.folder("killed.zarr")
        frames = paletrix.dask.imread(pattern, reader=gate)
        future = self.client.compute(dask_frames.store(dask_frames.convert(frames), path))
        self.addCleanup(gate.open)  # a failure here leaves no worker waiting
        worker = gate.wait_for_reader()
        self.assertIn(worker, self.client.run(os.getpid).values())
        group = zarr.open_group(path, mode="r")
        wait_for(lambda: all(group[name].nchunks_initialized >= 1 for name in dask_frames.OUTPUTS),
                 "frame in the store while frame 3 waits")
        self.assertFalse(future.done())
        os.kill(worker, signal.SIGKILL)
        gate.open()
        future.result()
        self.assertGreaterEqual(len(gate.readers()), 2)  # read again, by another process
        self.assert_store_is(path, in_memory(pattern))

    def test_a_grey_frame_is_named_from_a_worker(self):
        folder = self.folder("grey")
        pattern = write_stack(folder, 4, bad={1: numpy.zeros((24, 32), numpy.uint8)})
        future = self.client.compute(dask_frames.store(dask_frames.convert(paletrix.dask.imread(pattern)),
                                                       self.folder("grey.zarr")))
        with self.assertRaises(ValueError) as caught:
            future.result()
        self.assertIn("%s holds no RGB frame (24, 32, 3)" % os.path.join(folder, "frame-0001.png"),
                      str(caught.exception))

    def test_the_readme_keeps_the_good_frames(self):
        folder = self.folder("good")
        pattern = write_stack(folder, 5, bad={3: numpy.zeros((24, 32), numpy.uint8)})
        block = python_block("as_completed").replace('"frames/*.png"', repr(pattern))
        names = {"client": self.client}
        exec(block, names)
        paths = sorted(glob.glob(pattern))
        self.assertEqual(sorted(names["kept"]), paths[:3] + paths[4:])
        self.assertEqual(list(names["bad"]), [paths[3]])
        self.assertIn("%s holds no RGB frame" % paths[3], str(names["bad"][paths[3]]))
        for path, hsi in names["kept"].items():
            same(self, hsi, paletrix.rgb_to_hsi_array(numpy.asarray(Image.open(path))))


class WorkerElsewhere(unittest.TestCase):
    def test_a_relative_library_path_fails_on_a_worker_started_elsewhere(self):
        # As the README says: the path is taken from the worker's folder.
        from distributed import Client, LocalCluster
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        here = os.getcwd()
        relative = {variable: os.path.relpath(os.environ[variable], here)
                    for variable in ("PALETRIX_LIBRARY", "PALETRIX_BATCH_LIBRARY")}
        with LocalCluster(n_workers=0, processes=True, dashboard_address=None) as cluster, Client(cluster) as client:
            worker = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker", cluster.scheduler_address,
                                       "--nthreads", "1", "--no-dashboard", "--no-nanny"],
                                      cwd=work, env=dict(os.environ, PYTHONPATH=HERE, **relative),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(worker.wait)
            self.addCleanup(worker.terminate)
            client.wait_for_workers(1)
            future = client.submit(paletrix.rgb_to_hsb_array, numpy.zeros((2, 3), numpy.uint8))
            with self.assertRaises(OSError) as caught:
                future.result()
        self.assertIn("paletrix: cannot load %s, named by PALETRIX_LIBRARY" % relative["PALETRIX_LIBRARY"],
                      str(caught.exception))


def wait_for(condition, what, limit=300):
    """Polls until condition() holds; a guard against a hang, not a timing."""
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("no %s after %d s" % (what, limit))
        time.sleep(0.02)


class Gate:
    """A reader that holds one file's read until open() is called: each
    process that reads it leaves its pid in the folder."""

    def __init__(self, held, folder):
        self.held, self.folder = held, folder
        os.makedirs(folder)

    def __call__(self, path):
        if path == self.held:
            open(os.path.join(self.folder, "reader-%d" % os.getpid()), "w").close()
            while not os.path.exists(os.path.join(self.folder, "open")):
                time.sleep(0.02)
        return numpy.asarray(Image.open(path))

    def readers(self):
        return [int(name[len("reader-"):]) for name in os.listdir(self.folder) if name.startswith("reader-")]

    def wait_for_reader(self):
        wait_for(self.readers, "read of %s" % self.held)
        return self.readers()[0]

    def open(self):
        open(os.path.join(self.folder, "open"), "w").close()


class Example(unittest.TestCase):
    def test_the_store_has_the_chunks_of_the_arrays(self):
        # Each task writes a zarr chunk of its own, whatever the chunks.
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        pattern = write_stack(os.path.join(work, "frames"), 5)
        expected = in_memory(pattern)
        frames = paletrix.dask.imread(pattern)
        for chunks in ((1, 8, -1, -1), (2, -1, 10, -1), (5, -1, -1, -1)):
            path = os.path.join(work, "%s.zarr" % (chunks,))
            arrays = dask_frames.convert(frames.rechunk(chunks))
            dask.compute(dask_frames.store(arrays, path), scheduler="threads")
            group = zarr.open_group(path, mode="r")
            for name in dask_frames.OUTPUTS:
                with self.subTest(chunks=chunks, output=name):
                    self.assertEqual(group[name].chunks, arrays[name].chunksize)
                    same(self, group[name][:], expected[name])
        with self.assertRaises(ValueError) as caught:
            dask_frames.store(dask_frames.convert(frames.rechunk(((2, 3), -1, -1, -1))), os.path.join(work, "x"))
        self.assertEqual(str(caught.exception), "dask_frames.store: chunks ((2, 3), (24,), (32,), (3,)) are not "
                                                "regular: rechunk the frames first")

    def test_the_program_runs_as_documented(self):
        # --make, then the pipeline, on a LocalCluster of its own.
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        program = os.path.join(HERE, "examples", "dask_frames.py")
        environment = dict(os.environ, PYTHONPATH=HERE)
        made = subprocess.run([sys.executable, program, "--make", "2", os.path.join(work, "frames"),
                               "--workers", "2"], capture_output=True, text=True, env=environment)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(made.stdout, "2 frames in %s\n" % os.path.join(work, "frames"))
        pattern = os.path.join(work, "frames", "*.png")
        self.assertEqual(paletrix.dask.imread(pattern).shape, (2, 1080, 1920, 3))
        run = subprocess.run([sys.executable, program, pattern, os.path.join(work, "out.zarr"), "--workers", "1"],
                             capture_output=True, text=True, env=environment)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stdout, r"^2 frames of 1920x1080 to .*out\.zarr in [0-9.]+ s: [0-9.]+ frames/s "
                                     r"on 1 workers\n$")
        group = zarr.open_group(os.path.join(work, "out.zarr"), mode="r")
        expected = in_memory(pattern)
        for name in dask_frames.OUTPUTS:
            with self.subTest(output=name):
                same(self, group[name][:], expected[name])
                self.assertIsNone(group[name].compressor)


if __name__ == "__main__":
    unittest.main()
