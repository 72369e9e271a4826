"""paletrix's array functions on dask arrays, and a reader of folders of frames.

The six functions take the names of the in-memory ones (rgb_to_hsb_array ...
hsi_to_rgb_array). Each takes a dask array of records (..., 3) and returns
one, lazily: every chunk goes through the in-memory function, so that each
record's bits are the single call's. The fields' axis becomes one chunk;
the other axes keep the chunks they came with.

    >>> import dask.array, numpy, paletrix.dask
    >>> frames = dask.array.zeros((4, 1080, 1920, 3), dtype=numpy.uint8, chunks=(1, 540, -1, -1))
    >>> hsi = paletrix.dask.rgb_to_hsi_array(frames)
    >>> hsi.dtype, hsi.chunksize
    (dtype('float64'), (1, 540, 1920, 3))
    >>> paletrix.dask.hsi_to_rgb_array(hsi)[0, 0, 0].compute()
    array([0, 0, 0], dtype=uint8)

imread(pattern) reads a folder of RGB frames as a stack, one chunk a file,
and names the file of a frame that is not RGB like the first.

An xarray.DataArray whose fields lie on a dimension of their own converts
through xarray.apply_ufunc with the in-memory function, the fields'
dimension one chunk (bindings/python/README.md shows it).
"""

import functools
import glob

try:
    import dask.array
    import dask.array.image
    import numpy
except ImportError as error:
    raise ImportError("paletrix.dask needs dask's arrays, which need numpy: apt-get install python3-dask "
                      "on Debian, pip install 'dask[array]' elsewhere (%s)" % error, name=error.name) from error

from . import _arrays

__all__ = list(_arrays.__all__) + ["imread", "read_frame"]


def _lazy(function):
    python_name = function.__name__
    model_in, _, model_out = python_name[:-len("_array")].split("_")
    dtype_in, fields = numpy.dtype(_arrays._DTYPES[model_in]), _arrays._FIELDS[model_in]

    def convert(a, threads=1):
        what = "a dask array of %s (..., 3): the %s" % (dtype_in, fields)
        if not isinstance(a, dask.array.Array):
            raise TypeError("paletrix.dask.%s: a must be %s, not %s (paletrix.%s takes numpy arrays)"
                            % (python_name, what, type(a).__name__, python_name))
        if a.dtype != dtype_in:
            raise TypeError("paletrix.dask.%s: a must be %s, not of dtype %s" % (python_name, what, a.dtype))
        if a.ndim == 0 or a.shape[-1] != 3:
            raise ValueError("paletrix.dask.%s: a must be %s, its last axis of 3, not of shape %s"
                             % (python_name, what, a.shape))
        # The in-memory function on no records checks threads as it would
        # on every chunk, and gives the result's dtype.
        empty = function(numpy.empty((0, 3), dtype_in), threads=threads)
        if len(a.chunks[-1]) > 1:
            a = a.rechunk({a.ndim - 1: -1})
        call = function if threads == 1 else functools.partial(function, threads=threads)
        return a.map_blocks(call, dtype=empty.dtype, meta=empty.reshape((0,) * a.ndim))

    convert.__name__ = convert.__qualname__ = python_name
    convert.__doc__ = """%s(a, threads=1): a dask array of %s records to one of %s records, lazily.

a is a dask array of %s, its last axis the fields (%s); the result has its
shape and its chunks, the fields' axis in one chunk, each chunk what
paletrix.%s gives for it (threads= too, for each chunk).
""" % (python_name, model_in.upper(), model_out.upper(), dtype_in, fields, python_name)
    return convert


rgb_to_hsb_array = _lazy(_arrays.rgb_to_hsb_array)
hsb_to_rgb_array = _lazy(_arrays.hsb_to_rgb_array)
rgb_to_yiq_array = _lazy(_arrays.rgb_to_yiq_array)
yiq_to_rgb_array = _lazy(_arrays.yiq_to_rgb_array)
rgb_to_hsi_array = _lazy(_arrays.rgb_to_hsi_array)
hsi_to_rgb_array = _lazy(_arrays.hsi_to_rgb_array)


def _pillow(path):
    """The pixels of an image file as Pillow decodes them, unconverted: (h, w, 3)
    for RGB, (h, w) for a grey or palette image, (h, w, 4) with alpha."""
    try:
        from PIL import Image
    except ImportError as error:
        raise ImportError("paletrix.dask reads frames through Pillow: apt-get install python3-pil on "
                          "Debian, pip install pillow elsewhere; or give imread a reader", name=error.name) from error
    with Image.open(path) as image:
        return numpy.asarray(image)


def read_frame(path, shape=None, reader=_pillow):
    """One RGB frame from the file at path: reader(path) (Pillow by default),
    checked to be a numpy array (height, width, 3) of uint8, and of the
    given shape (height, width, 3) if any; else ValueError naming the
    file, with the shape and dtype it holds."""
    frame = reader(path)
    if (isinstance(frame, numpy.ndarray) and frame.dtype == numpy.uint8 and frame.ndim == 3
            and frame.shape[-1] == 3 and (shape is None or frame.shape == tuple(shape))):
        return frame
    want = "RGB frame (height, width, 3) of uint8" if shape is None else \
        "RGB frame %s of uint8 as the stack's first" % (tuple(shape),)
    if isinstance(frame, numpy.ndarray):
        held = "of shape %s, dtype %s%s" % (frame.shape, frame.dtype, " (a grey or palette image)"
                                            if frame.ndim == 2 else "")
    else:
        held = "a %s, no numpy array" % type(frame).__name__
    raise ValueError("paletrix.dask: %s holds no %s: its frame is %s" % (path, want, held))


def imread(pattern, reader=_pillow):
    """The files that match the glob pattern, in sorted order, as a dask array
    (frames, height, width, 3) of uint8, one chunk a file, read when
    computed (dask.array.image.imread). The first file, read now, sets the
    frames' shape; a file whose frame has another shape or dtype raises
    ValueError naming it, when its chunk is computed. reader(path) gives a
    file's pixels as a numpy array (Pillow by default)."""
    paths = sorted(glob.glob(pattern))
    if not paths:
        raise ValueError("paletrix.dask.imread: no file matches %s" % pattern)
    first = read_frame(paths[0], reader=reader)
    return dask.array.image.imread(pattern, imread=functools.partial(read_frame, shape=first.shape, reader=reader))
