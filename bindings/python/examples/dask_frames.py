"""A folder of RGB frames through paletrix on a dask cluster: read one chunk
a file (paletrix.dask.imread), converted to HSB and HSI and back with
paletrix.dask's functions, and written to a zarr store: the HSB and HSI
records and the frames back from each, one zarr chunk a frame (a dask chunk).

    PYTHONPATH=bindings/python PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \\
        PALETRIX_BATCH_LIBRARY=build/native/bin/libpaletrix_batch.so.0 \\
        python3 bindings/python/examples/dask_frames.py --make 40 frames   # photo-like 1080p PNGs to try
    ... python3 bindings/python/examples/dask_frames.py 'frames/*.png' frames.zarr
    [--workers 4, processes of a LocalCluster of one thread each; --scheduler ADDRESS of a running
     cluster instead, whose workers see the same files; --compress]

zarr compresses every chunk by default (Blosc's lz4, on one thread inside
a worker): on a 1080p frame that costs some 55 ms for the HSI records
alone, more than rgb_to_hsi_array's 40 ms, and over a fifth of the frames
per second. So the store is written with compressor=None, unless --compress.
"""

import argparse
import os
import time

import dask.array
import numpy
import zarr
from PIL import Image

import paletrix.dask

# The store's arrays, each from the frames.
OUTPUTS = ("hsb", "hsi", "rgb_from_hsb", "rgb_from_hsi")


def convert(frames):
    """The lazy arrays the store holds, from a dask array of RGB frames."""
    hsb = paletrix.dask.rgb_to_hsb_array(frames)
    hsi = paletrix.dask.rgb_to_hsi_array(frames)
    return dict(zip(OUTPUTS, (hsb, hsi, paletrix.dask.hsb_to_rgb_array(hsb), paletrix.dask.hsi_to_rgb_array(hsi))))


def convert_in_memory(frame):
    """What convert gives for one frame (or a stack), with the in-memory functions."""
    hsb, hsi = paletrix.rgb_to_hsb_array(frame), paletrix.rgb_to_hsi_array(frame)
    return dict(zip(OUTPUTS, (hsb, hsi, paletrix.hsb_to_rgb_array(hsb), paletrix.hsi_to_rgb_array(hsi))))


def create_store(path, shape, chunks, compressor=None):
    """A zarr group at path with an empty array for each output, of shape
    (frames, height, width, 3) and zarr chunks of the given shape.
    compressor: numcodecs' compressor, None for none, "default" for zarr's."""
    group = zarr.open_group(path, mode="w")
    sample = convert_in_memory(numpy.zeros((1, 1, 3), numpy.uint8))
    return {name: group.create_dataset(name, shape=shape, chunks=chunks, dtype=sample[name].dtype,
                                       compressor=compressor)
            for name in OUTPUTS}


def store(arrays, path, compressor=None):
    """A dask.delayed that writes the lazy arrays of convert to a new zarr
    store at path. Each dask chunk is a zarr chunk, so that no two tasks
    write one (which could lose one's pixels): the chunks must be regular,
    those of each axis of one size but the last, which may be smaller."""
    chunks = arrays["hsb"].chunks
    if any(len(set(sizes[:-1])) > 1 or sizes[-1] > sizes[0] for sizes in chunks):
        raise ValueError("dask_frames.store: chunks %s are not regular: rechunk the frames first" % (chunks,))
    targets = create_store(path, arrays["hsb"].shape, arrays["hsb"].chunksize, compressor)
    return dask.array.store([arrays[name] for name in OUTPUTS], [targets[name] for name in OUTPUTS],
                            lock=False, compute=False)


def photo_like(index, height, width):
    """A frame of smooth gradients, a few moving shapes and grain, as a
    camera gives; index moves the scene."""
    rng = numpy.random.default_rng(index)
    y, x = numpy.ogrid[0:height, 0:width]
    u, v, t = x / width, y / height, index / 25
    channels = [96 + 80 * numpy.sin(2.1 * u + 1.3 * v + t + phase) * numpy.cos(1.7 * v - 0.6 * u + phase)
                for phase in (0.0, 2.0, 4.1)]
    frame = numpy.stack(numpy.broadcast_arrays(*channels), axis=-1)
    for k in range(5):
        cx, cy = (0.2 * k + 0.1 + 0.01 * index) % 1, (0.37 * k + 0.2) % 1
        disc = (u - cx) ** 2 + ((v - cy) * height / width) ** 2 < (0.03 + 0.015 * k) ** 2
        frame[disc] = 40 + 50 * k, 220 - 40 * k, 30 + 45 * k
    frame += rng.normal(0, 3, frame.shape)
    return numpy.clip(frame, 0, 255).astype(numpy.uint8)


def write_frame(folder, index, height, width):
    """Frame index as folder/frame-NNNN.png; its path."""
    path = os.path.join(folder, "frame-%04d.png" % index)
    Image.fromarray(photo_like(index, height, width)).save(path, compress_level=1)
    return path


def make_frames(folder, count, height=1080, width=1920, each=map):
    """count photo-like frames in folder, each made through each (a client's map, to make them at once)."""
    os.makedirs(folder, exist_ok=True)
    return list(each(write_frame, [folder] * count, range(count), [height] * count, [width] * count))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pattern", help="the frames, as a glob pattern ('frames/*.png'); with --make, a folder")
    parser.add_argument("store", nargs="?", help="the zarr store to write")
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--scheduler", help="the address of a running cluster's scheduler")
    parser.add_argument("--compress", action="store_true", help="zarr's default compressor")
    parser.add_argument("--make", type=int, metavar="COUNT", help="write COUNT photo-like 1080p frames")
    options = parser.parse_args()
    if options.make is None and options.store is None:
        parser.error("give the store to write, or --make")
    from distributed import Client
    if options.scheduler:
        client = Client(options.scheduler)
    else:
        client = Client(n_workers=options.workers, threads_per_worker=1, dashboard_address=None)
    with client:
        if options.make is not None:
            make_frames(options.pattern, options.make, each=lambda *a: client.gather(client.map(*a)))
            print("%d frames in %s" % (options.make, options.pattern))
            return
        frames = paletrix.dask.imread(options.pattern)
        start = time.perf_counter()
        client.compute(store(convert(frames), options.store, "default" if options.compress else None)).result()
        seconds = time.perf_counter() - start
        print("%d frames of %dx%d to %s in %.1f s: %.1f frames/s on %d workers"
              % (frames.shape[0], frames.shape[2], frames.shape[1], options.store, seconds,
                 frames.shape[0] / seconds, len(client.scheduler_info()["workers"])))


if __name__ == "__main__":
    main()
