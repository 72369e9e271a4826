"""Whole numpy arrays of records through the batch library (paletrix_batch).

numpy and the batch library are loaded at the first call, so that the
package and its single calls need neither. The batch library is found as
the single one is: the file named by PALETRIX_BATCH_LIBRARY, the library
beside this module, the installed tree's, the system loader.

    >>> import numpy, paletrix
    >>> rgb = numpy.array([[16, 32, 58], [9, 9, 9]], numpy.uint8)
    >>> paletrix.rgb_to_hsb_array(rgb)
    array([[  217,   185,    58],
           [32767,     0,     9]], dtype=uint16)
    >>> paletrix.hsb_to_rgb_array(paletrix.rgb_to_hsb_array(rgb))
    array([[16, 32, 58],
           [ 9,  9,  9]], dtype=uint8)
"""

import ctypes
import os
import threading

from . import _location

__all__ = ["rgb_to_hsb_array", "hsb_to_rgb_array", "rgb_to_yiq_array", "yiq_to_rgb_array",
           "rgb_to_hsi_array", "hsi_to_rgb_array"]

# Below this many records per band a thread costs more than it saves.
MIN_BAND = 16384

# The image functions' pixel layouts (their codes in paletrix_batch.h and
# bytes per pixel), and the alpha argument that writes no alpha.
_LAYOUTS = {"rgb": (0, 3), "bgr": (1, 3), "rgba": (2, 4), "bgra": (3, 4)}
_KEEP_ALPHA, _OPAQUE = -1, 255

_lock = threading.Lock()
_loaded = {}  # "numpy", "library", "pool" and its "workers", once loaded


def _after_fork_in_child():
    # The child has none of the pool's threads, though the pool counts them
    # as idle: a band handed to it would never run. A thread that held the
    # lock is gone too.
    global _lock
    _lock = threading.Lock()
    _loaded.pop("pool", None)
    _loaded.pop("workers", None)


if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_after_fork_in_child)


def _library():
    """The batch library, through ctypes.CDLL: each call releases the GIL,
    so that other threads (and the bands of one call) run meanwhile."""
    variable, what = "PALETRIX_BATCH_LIBRARY", "paletrix batch library"
    with _lock:
        if "library" not in _loaded:
            library = _location.load(ctypes.CDLL, variable, _location.BATCH_FILE_NAME,
                                     os.path.dirname(os.path.abspath(__file__)), what)
            for name in ("ClrImageToHsb", "ClrImageToYIQ", "ClrImageToHSI"):
                _location.function(library, name, variable, what).argtypes = [
                    ctypes.c_void_p, ctypes.c_ssize_t, ctypes.c_size_t, ctypes.c_size_t, ctypes.c_int,
                    ctypes.c_void_p]
            for name in ("ClrHsbToImage", "ClrYIQToImage", "ClrHSIToImage"):
                _location.function(library, name, variable, what).argtypes = [
                    ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ssize_t, ctypes.c_size_t, ctypes.c_size_t,
                    ctypes.c_int, ctypes.c_int]
            _loaded["library"] = library
        return _loaded["library"]


def _numpy():
    numpy = _loaded.get("numpy")
    if numpy is None:
        try:
            import numpy
        except ImportError as error:
            # Offline pip cannot fetch it, and Debian's is seen from Debian's
            # Python alone: say so rather than leave a bare import error.
            raise ImportError(
                "paletrix's array functions need numpy, which this Python cannot import (%s). On Debian: "
                "apt-get install python3-numpy, for Debian's /usr/bin/python3 (a virtual environment sees it "
                "when made by /usr/bin/python3 -m venv --system-site-packages); elsewhere: pip install numpy"
                % error, name="numpy") from None
        _loaded["numpy"] = numpy
    return numpy


def _pool(workers):
    """A thread pool of at least this many workers, kept between calls."""
    from concurrent.futures import ThreadPoolExecutor
    with _lock:
        if _loaded.get("workers", 0) < workers:
            _loaded["pool"], _loaded["workers"] = ThreadPoolExecutor(workers, "paletrix"), workers
        return _loaded["pool"]


def _cores():
    """The cores this process may run on: more bands than these only wait."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # Linux's call alone
        return os.cpu_count() or 1


class _Bands:
    """The bands of one call, each converted once: by the calling thread or
    by a pool thread, whichever takes it first, so that the caller converts
    what no thread has started (none may start in a forked child or where
    memory is short). The caller returns or raises only through join."""

    def __init__(self, arguments, edges):
        self._arguments, self._edges = arguments, edges
        self._taken = 0  # bands taken, in order
        self._running = 0  # bands the pool's threads convert now
        self._error = None  # the first a pool thread met
        self._changed = threading.Condition()

    def _take(self, helping):
        with self._changed:
            if self._taken == len(self._edges) - 1:
                return None
            self._taken += 1
            self._running += helping
            return self._edges[self._taken - 1], self._edges[self._taken]

    def run(self):
        """The calling thread's share: the bands left."""
        band = self._take(0)
        while band:
            _calls(*self._arguments, *band)
            band = self._take(0)

    def help(self):
        """A pool thread's share. An error stops the bands not taken; the
        caller raises it."""
        band = self._take(1)
        while band:
            try:
                _calls(*self._arguments, *band)
            except BaseException as error:
                with self._changed:
                    self._error = self._error or error
                    self._taken = len(self._edges) - 1
            finally:
                with self._changed:
                    self._running -= 1
                    self._changed.notify_all()
            band = self._take(1)

    def join(self):
        """Stops the bands not taken and waits for those the pool's threads
        convert, through any interrupt meanwhile: they write into the
        caller's arrays. The first exception met is raised after."""
        interrupted = None
        while True:
            try:
                with self._changed:
                    self._taken = len(self._edges) - 1
                    while self._running:
                        self._changed.wait()
                break
            except BaseException as error:  # KeyboardInterrupt, say: wait on
                interrupted = interrupted or error
        if interrupted or self._error:
            raise interrupted or self._error


def _pixels(array, layout):
    """How the pixels of array (..., width, bytes per pixel) lie: (address,
    layout code, bytes per pixel, row stride, rows per group, byte offsets
    of the groups), the leading axes merged where one steps over the next;
    None where the pixels of a row are not packed. A view of 3-byte pixels
    with the bytes reversed (bgr[..., ::-1]) is the other order where it
    lies."""
    code, pixel_bytes = _LAYOUTS[layout]
    address = array.ctypes.data
    if pixel_bytes == 3 and array.strides[-1] == -1:
        code, address = 1 - code, address - 2
    elif array.strides[-1] != 1:
        return None
    if array.ndim == 1:
        return address, code, pixel_bytes, 0, 1, [0]
    if array.shape[-2] > 1 and array.strides[-2] != pixel_bytes:
        return None
    axes = []
    for size, stride in zip(array.shape[:-2], array.strides[:-2]):
        if size == 1:
            continue
        if axes and axes[-1][1] == size * stride:
            axes[-1] = (axes[-1][0] * size, stride)
        else:
            axes.append((size, stride))
    height, row_stride = axes.pop() if axes else (1, 0)
    offsets = [0]
    for size, stride in axes:
        offsets = [offset + k * stride for offset in offsets for k in range(size)]
    return address, code, pixel_bytes, row_stride, height, offsets


def _calls(call, pixels, records, record_bytes, width, start, stop):
    """The image calls that convert records start..stop (counted row after
    row) between the pixels, laid out as _pixels says, and the packed
    records."""
    address, code, size, row_stride, height, offsets = pixels

    def convert(row, column, count, row_count):
        group, y = divmod(row, height)
        call(address + offsets[group] + y * row_stride + size * column, row_stride, code,
             records + (row * width + column) * record_bytes, count, row_count)

    first, column = divmod(start, width)
    last, end = divmod(stop, width)
    if first == last:
        convert(first, column, end - column, 1)
        return
    if column:
        convert(first, column, width - column, 1)
        first += 1
    while first < last:  # whole rows, one call for each group's share
        count = min(last, (first // height + 1) * height) - first
        convert(first, 0, width, count)
        first += count
    if end:
        convert(last, 0, end, 1)


# The models', and the pixel layouts' (each its own dtype uint8), fields.
_FIELDS = {"rgb": "red, green, blue", "hsb": "hue, saturation, brightness", "yiq": "y, i, q",
           "hsi": "hue, saturation, intensity", "bgr": "blue, green, red", "rgba": "red, green, blue, alpha",
           "bgra": "blue, green, red, alpha"}
_DTYPES = {"rgb": "uint8", "hsb": "uint16", "yiq": "float64", "hsi": "float64"}
_NAMES = ", ".join(map(repr, _LAYOUTS))


def _check(function, role, value, model, shape=None):
    numpy = _numpy()
    fields = _LAYOUTS.get(model, (0, 3))[1]
    dtype = _DTYPES.get(model, "uint8")
    what = "a numpy array of %s (..., %d): the %s" % (dtype, fields, _FIELDS[model])
    if not isinstance(value, numpy.ndarray):
        raise TypeError("%s: %s must be %s, not %s" % (function, role, what, type(value).__name__))
    if value.dtype != numpy.dtype(dtype):
        raise TypeError("%s: %s must be %s, not of dtype %s" % (function, role, what, value.dtype))
    if shape is not None and value.shape != shape:
        raise ValueError("%s: %s must have the shape %s (the input's records), not %s"
                         % (function, role, shape, value.shape))
    if value.ndim == 0 or value.shape[-1] != fields:
        other = " (layout= takes %s)" % _NAMES if model in _LAYOUTS else ""
        raise ValueError("%s: %s must be %s, its last axis of %d, not of shape %s%s"
                         % (function, role, what, fields, value.shape, other))


def _layout(function, layout, pixels):
    """The layout asked for, or the one of the pixels' last axis: RGB, or
    RGBA for 4 bytes a pixel."""
    if layout is None:
        return "rgba" if getattr(pixels, "shape", ())[-1:] == (4,) else "rgb"
    if not (isinstance(layout, str) and layout in _LAYOUTS):
        raise ValueError("%s: layout must be one of %s, not %r" % (function, _NAMES, layout))
    return layout


def _alpha(function, alpha, layout, out):
    """The image functions' alpha argument for alpha= on the way back."""
    if _LAYOUTS[layout][1] == 3:
        if alpha is not None:
            raise ValueError("%s: alpha is for a layout with alpha ('rgba', 'bgra'), not %r" % (function, layout))
        return _KEEP_ALPHA
    if alpha is None:
        return _OPAQUE
    if isinstance(alpha, str) and alpha == "keep":
        if out is None:
            raise ValueError("%s: alpha='keep' keeps out's alpha bytes: it needs out" % function)
        return _KEEP_ALPHA
    if type(alpha) is not int or not 0 <= alpha <= 255:
        raise ValueError("%s: alpha must be an int 0..255 or 'keep', not %r" % (function, alpha))
    return alpha


def _bind(python_name, image_function, model_in, model_out, example):
    forward = model_in == "rgb"
    note = ("a, when its pixels are not packed in its rows (a row of pixels at any distance from the"
            " next is taken as it lies, and a view with the bytes reversed, bgr[..., ::-1], as the"
            " other order), is first copied" if forward else
            "a, when not C-contiguous, is first copied")
    layouts = ("""layout names the pixels' byte order: 'rgb' or 'bgr' (..., 3), 'rgba' or
'bgra' (..., 4), alpha not read; by default RGB, or RGBA for a last axis
of 4. The records have a's shape with a last axis of 3.""" if forward else
               """layout names the pixels' byte order: 'rgb' or 'bgr' (..., 3), 'rgba' or
'bgra' (..., 4); by default out's (RGBA for a last axis of 4), else RGB.
The result has a's shape with the layout's last axis. alpha, for a layout
with alpha: the byte written (0..255, by default 255), or 'keep' to leave
out's alpha bytes as they are.""")
    out_rule = ("C-contiguous" if forward else
                "of pixels packed in each row (the rows at any distance, as a view into a larger image)")

    def run(a, out, threads, layout, alpha):
        numpy = _numpy()
        layout = _layout(python_name, layout, a if forward else out)
        _check(python_name, "a", a, layout if forward else model_in)
        shape = a.shape[:-1] + (3 if forward else _LAYOUTS[layout][1],)
        if out is not None:
            _check(python_name, "out", out, model_out if forward else layout, shape)
        if type(threads) is not int:
            raise TypeError("%s: threads must be an int 1 or more, not %s" % (python_name, type(threads).__name__))
        if threads < 1:
            raise ValueError("%s: threads must be an int 1 or more, not %d" % (python_name, threads))
        alpha = None if forward else _alpha(python_name, alpha, layout, out)
        library = _library()
        if out is None:
            out = numpy.empty(shape, _DTYPES[model_out])
        else:
            laid_out = out.flags.c_contiguous if forward else _pixels(out, layout) is not None
            if not (out.flags.writeable and laid_out):
                raise ValueError("%s: out must be writable and %s" % (python_name, out_rule))
            if numpy.may_share_memory(a, out):
                raise ValueError("%s: out must not share memory with a" % python_name)
        pixels, records = (a, out) if forward else (out, a)
        laid_out = _pixels(pixels, layout)
        if laid_out is None:  # forward alone: out is checked above
            pixels = numpy.ascontiguousarray(pixels)  # kept until the calls are done
            laid_out = _pixels(pixels, layout)
        if not records.flags.c_contiguous:
            records = numpy.ascontiguousarray(records)
        total = records.size // 3
        if total == 0:
            return out
        function = getattr(library, image_function)
        if forward:
            def call(pixel, stride, code, record, width, height):
                function(pixel, stride, width, height, code, record)
        else:
            def call(pixel, stride, code, record, width, height):
                function(record, pixel, stride, width, height, code, alpha)
        width = 1 if a.ndim == 1 else a.shape[-2]
        record_bytes = 3 * records.itemsize
        arguments = (call, laid_out, records.ctypes.data, record_bytes, width)
        bands = min(threads, total // MIN_BAND)  # each of MIN_BAND records or more
        if bands > 1:
            bands = min(bands, _cores())
        if bands <= 1:
            _calls(*arguments, 0, total)
            return out
        work = _Bands(arguments, [total * k // bands for k in range(bands + 1)])
        try:
            pool = _pool(bands - 1)
            for _ in range(bands - 1):
                try:
                    pool.submit(work.help)
                except RuntimeError:  # no thread starts: fewer convert it
                    break
            work.run()
        finally:
            work.join()
        return out

    if forward:
        def convert(a, out=None, threads=1, layout=None):
            return run(a, out, threads, layout, None)
    else:
        def convert(a, out=None, threads=1, layout=None, alpha=None):
            return run(a, out, threads, layout, alpha)

    convert.__name__ = convert.__qualname__ = python_name
    convert.__doc__ = """%s(a, out=None, threads=1, layout=None%s): arrays of %s records to %s records.

a is a numpy array of %s, its last axis the three fields (%s), any leading
shape and any strides; %s. The result has a's shape, of %s (the %s), each
record what the single call gives for the record of a at its place. out,
if given, must have that shape and dtype and be %s; it is filled and
returned. Nothing is cast: another dtype, shape or out raises TypeError or
ValueError, before anything is written. threads splits the array into up
to that many bands (no more than the cores the process may use, each of
at least %d records) converted at once, the GIL released; the result is
the same for every value. An exception during the call (KeyboardInterrupt)
is raised once no band runs: nothing is written after.

%s

%s
""" % (python_name, "" if forward else ", alpha=None", model_in.upper(), model_out.upper(), _DTYPES[model_in],
       _FIELDS[model_in], note, _DTYPES[model_out], _FIELDS[model_out], out_rule, MIN_BAND, layouts, example)
    return convert


rgb_to_hsb_array = _bind("rgb_to_hsb_array", "ClrImageToHsb", "rgb", "hsb", """\
    >>> import numpy
    >>> frame = numpy.zeros((2, 3, 3), numpy.uint8)
    >>> frame[0, 0] = 16, 32, 58
    >>> rgb_to_hsb_array(frame)[0]
    array([[  217,   185,    58],
           [32767,     0,     0],
           [32767,     0,     0]], dtype=uint16)
    >>> rgb_to_hsb_array(frame[:, :2], threads=4).shape
    (2, 2, 3)""")
hsb_to_rgb_array = _bind("hsb_to_rgb_array", "ClrHsbToImage", "hsb", "rgb", """\
    >>> import numpy
    >>> image = numpy.zeros((4, 8, 3), numpy.uint8)
    >>> hsb_to_rgb_array(numpy.array([[217, 185, 58]] * 2, numpy.uint16), out=image[1, 2:4])
    array([[16, 32, 58],
           [16, 32, 58]], dtype=uint8)
    >>> image[1, 1:5, 0]
    array([ 0, 16, 16,  0], dtype=uint8)""")
rgb_to_yiq_array = _bind("rgb_to_yiq_array", "ClrImageToYIQ", "rgb", "yiq", """\
    >>> import numpy
    >>> rgb_to_yiq_array(numpy.array([255, 0, 0], numpy.uint8))
    array([ 76.245, 151.725,  53.805])""")
yiq_to_rgb_array = _bind("yiq_to_rgb_array", "ClrYIQToImage", "yiq", "rgb", """\
    >>> import numpy
    >>> yiq_to_rgb_array(numpy.array([[76.245, 151.725, 53.805], [numpy.nan, 0, 0]]))
    array([[254,   0,   0],
           [  0,   0,   0]], dtype=uint8)""")
rgb_to_hsi_array = _bind("rgb_to_hsi_array", "ClrImageToHSI", "rgb", "hsi", """\
    >>> import numpy
    >>> rgb_to_hsi_array(numpy.array([[7, 7, 7]], numpy.uint8))
    array([[nan,  0.,  7.]])""")
hsi_to_rgb_array = _bind("hsi_to_rgb_array", "ClrHSIToImage", "hsi", "rgb", """\
    >>> import numpy
    >>> hsi_to_rgb_array(rgb_to_hsi_array(numpy.array([[16, 32, 58]], numpy.uint8)))
    array([[16, 32, 58]], dtype=uint8)
    >>> hsi_to_rgb_array(numpy.array([1.0, 2.0, 3.0], numpy.float32))
    Traceback (most recent call last):
    TypeError: hsi_to_rgb_array: a must be a numpy array of float64 (..., 3): the hue, saturation, intensity, not of dtype float32""")
