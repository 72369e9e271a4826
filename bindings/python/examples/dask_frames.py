"""A stack of frames larger than memory, converted chunk by chunk with
dask.array: each chunk goes through paletrix's array functions (which
release the GIL, so that dask's threads convert chunks at once), and only
the per-frame figures are ever held whole. The frames are synthetic,
made chunk by chunk too.

    PYTHONPATH=bindings/python PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \
        PALETRIX_BATCH_LIBRARY=build/native/bin/libpaletrix_batch.so.0 \
        python3 bindings/python/examples/dask_frames.py
    [--frames 100 --height 1080 --width 1920 --frames-per-chunk 1, the defaults]

100 frames of 1920x1080 are 622 MB of RGB, 5 GB as HSI.
"""

import argparse

import dask.array
import numpy

import paletrix


def _pattern(block_info=None):
    """The pixels of one chunk, from their place in the stack."""
    (t0, t1), (y0, y1), (x0, x1), _ = block_info[None]["array-location"]
    t, y, x = numpy.ogrid[t0:t1, y0:y1, x0:x1]
    channels = numpy.broadcast_arrays((x + 3 * t) % 256, (y + 5 * t) % 256, (x * y // 7 + 11 * t) % 256)
    return numpy.stack(channels, axis=-1).astype(numpy.uint8)


def synthetic_frames(frames, height, width, frames_per_chunk=1):
    """A dask array (frames, height, width, 3) of uint8, never held whole."""
    chunks = (dask.array.core.normalize_chunks(frames_per_chunk, (frames,))[0], (height,), (width,), (3,))
    return dask.array.map_blocks(_pattern, dtype=numpy.uint8, chunks=chunks)


def convert(frames, function):
    """frames (..., 3) through one of paletrix's array functions, chunk by
    chunk; the last axis, the fields, is one chunk."""
    frames = frames.rechunk({frames.ndim - 1: 3})
    dtype = function(numpy.zeros((0, 3), frames.dtype)).dtype
    return frames.map_blocks(function, dtype=dtype)


def summarise(frames):
    """Per frame: the sum of the brightness, and how many pixels come back
    unchanged from HSI."""
    brightness = convert(frames, paletrix.rgb_to_hsb_array)[..., 2].astype(numpy.int64).sum(axis=(1, 2))
    back = convert(convert(frames, paletrix.rgb_to_hsi_array), paletrix.hsi_to_rgb_array)
    unchanged = (back == frames).all(axis=-1).sum(axis=(1, 2))
    brightness_sum, hsi_unchanged = dask.compute(brightness, unchanged)
    return {"brightness_sum": brightness_sum, "hsi_unchanged": hsi_unchanged}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--frames", type=int, default=100)
    parser.add_argument("--height", type=int, default=1080)
    parser.add_argument("--width", type=int, default=1920)
    parser.add_argument("--frames-per-chunk", type=int, default=1)
    options = parser.parse_args()
    frames = synthetic_frames(options.frames, options.height, options.width, options.frames_per_chunk)
    figures = summarise(frames)
    pixels = options.height * options.width
    print("%d frames of %dx%d: mean brightness %.2f..%.2f, unchanged by HSI and back %.2f%%..%.2f%%"
          % (options.frames, options.width, options.height, figures["brightness_sum"].min() / pixels,
             figures["brightness_sum"].max() / pixels, 100 * figures["hsi_unchanged"].min() / pixels,
             100 * figures["hsi_unchanged"].max() / pixels))


if __name__ == "__main__":
    main()
