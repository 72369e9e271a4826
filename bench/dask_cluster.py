"""Frames per second of the frames example's pipeline (each photo-like 1080p
PNG read, converted to HSB and HSI and back, the four results written to
a zarr store without compression) on a distributed.LocalCluster of 1, 2
and 4 worker processes of one thread each, two ways on the same frames:
client.map of one task a file over plain numpy arrays, and the dask-array
path (paletrix.dask.imread, paletrix.dask's functions, dask.array.store).
Each run gets a new cluster, warmed up on a few frames of its own, and a
new store (in /dev/shm by default, removed after the run); the runs
alternate the two ways and repeat, and the table gives the median and the
range of frames/s, the largest peak resident memory of a worker process,
the bytes the workers sent one another and the load average of the
machine before each run. Then, on the fewest and the most workers, the
other ways a pipeline might take (zarr's default compression, several
frames a chunk, frames cut in rows, zarr chunks that are not the dask
chunks, a frame written by its index) and what each costs; and on one
thread, zarr's default compression of a frame's HSI records against
rgb_to_hsi_array.

    PALETRIX_LIBRARY=$PWD/build/native/bin/libpaletrix.so.0 \\
    PALETRIX_BATCH_LIBRARY=$PWD/build/native/bin/libpaletrix_batch.so.0 \\
        /usr/bin/python3 bench/dask_cluster.py [--frames 96] [--rounds 3] [--brief]
"""

import argparse
import glob
import os
import resource
import shutil
import statistics
import sys
import tempfile
import time

import dask.array

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "bindings", "python"))
sys.path.insert(0, os.path.join(HERE, "..", "bindings", "python", "examples"))
import dask_frames  # noqa: E402
import paletrix  # noqa: E402
import paletrix.dask  # noqa: E402

WARM_UP = 4  # frames each run converts first, untimed, into a store of its own


def convert_file(path, index, targets, by_index=False):
    """One frame as one task: read, converted in memory, written in place:
    as a slice of one frame, its whole zarr chunk, or by_index (zarr then
    takes it for a part of the chunk, which it fills and copies first)."""
    results = dask_frames.convert_in_memory(paletrix.dask.read_frame(path))
    for name, result in results.items():
        if by_index:
            targets[name][index] = result
        else:
            targets[name][index:index + 1] = result[None]


def by_map(client, pattern, store, by_index=False):
    paths = sorted(glob.glob(pattern))
    shape = paletrix.dask.read_frame(paths[0]).shape
    targets = dask_frames.create_store(store, (len(paths),) + shape, (1,) + shape)
    client.gather(client.map(convert_file, paths, range(len(paths)), targets=targets, by_index=by_index,
                             pure=False))


def by_array(client, pattern, store, compressor=None, chunks=None):
    frames = paletrix.dask.imread(pattern)
    if chunks:
        frames = frames.rechunk(chunks)
    client.compute(dask_frames.store(dask_frames.convert(frames), store, compressor)).result()


def by_array_in_frame_chunks(client, pattern, store):
    """Rows in four dask chunks into zarr chunks of a frame: each task
    rewrites a quarter of a zarr chunk (zarr reads and writes the whole
    chunk), and the four tasks of a frame race."""
    arrays = dask_frames.convert(paletrix.dask.imread(pattern).rechunk((1, 270, -1, -1)))
    shape = arrays["hsb"].shape
    targets = dask_frames.create_store(store, shape, (1,) + shape[1:])
    names = dask_frames.OUTPUTS
    client.compute(dask.array.store([arrays[name] for name in names], [targets[name] for name in names],
                                    lock=False, compute=False)).result()


WAYS = {"client.map over files, numpy arrays": by_map,
        "dask.array: imread, paletrix.dask, store": by_array}
MAPPED, ARRAY = WAYS
# Other ways, on the fewest and the most workers: what each costs.
VARIANTS = {
    "dask.array, zarr's default compressor": lambda client, pattern, store: by_array(client, pattern, store,
                                                                                    "default"),
    "dask.array, 4 frames a chunk (rechunked)": lambda client, pattern, store: by_array(
        client, pattern, store, chunks=(4, -1, -1, -1)),
    "dask.array, rows in 4 chunks, zarr's too": lambda client, pattern, store: by_array(
        client, pattern, store, chunks=(1, 270, -1, -1)),
    "dask.array, rows in 4 chunks, zarr's a frame": by_array_in_frame_chunks,
    "client.map, written as z[index] = frame": lambda client, pattern, store: by_map(client, pattern, store, True),
}


def sent_bytes(dask_worker):
    return dask_worker.transfer_outgoing_bytes_total


def peak_memory():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def run(way, workers, folder):
    """frames/s of one way on a new cluster, after the warm-up frames; the
    workers' largest peak memory; the bytes they sent one another."""
    from distributed import Client, LocalCluster
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        for frames in ("warm", "timed"):
            sent = sum(client.run(sent_bytes).values())
            store = os.path.join(folder, frames + ".zarr")
            start = time.perf_counter()
            dict(WAYS, **VARIANTS)[way](client, os.path.join(folder, frames, "*.png"), store)
            seconds = time.perf_counter() - start
            shutil.rmtree(store)
        sent = sum(client.run(sent_bytes).values()) - sent
        memory = client.run(peak_memory)
    return len(glob.glob(os.path.join(folder, "timed", "*.png"))) / seconds, max(memory.values()), sent


def compression_cost(path, rounds):
    """ms per frame on this thread: zarr's default compressor on the HSI
    records, as inside a worker (one thread), and rgb_to_hsi_array."""
    import numcodecs.blosc
    import zarr
    frame = paletrix.dask.read_frame(path)
    hsi = paletrix.rgb_to_hsi_array(frame)
    numcodecs.blosc.use_threads = False
    codec = zarr.storage.default_compressor

    def best(call):
        times = []
        for _ in range(rounds):
            start = time.perf_counter()
            call()
            times.append(time.perf_counter() - start)
        return min(times) * 1e3
    return best(lambda: codec.encode(hsi)), best(lambda: paletrix.rgb_to_hsi_array(frame)), codec


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--frames", type=int, default=96)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--workers", default="1,2,4")
    parser.add_argument("--folder", default="/dev/shm", help="where the frames and the stores go")
    parser.add_argument("--brief", action="store_true", help="16 frames, one round")
    options = parser.parse_args()
    if options.brief:
        options.frames, options.rounds = 16, 1
    counts = [int(count) for count in options.workers.split(",")]
    folder = tempfile.mkdtemp(prefix="paletrix-bench-", dir=options.folder)
    try:
        from distributed import Client
        with Client(n_workers=4, threads_per_worker=1, dashboard_address=None) as client:
            for frames, count in (("warm", WARM_UP), ("timed", options.frames)):
                dask_frames.make_frames(os.path.join(folder, frames), count,
                                        each=lambda *a: client.gather(client.map(*a)))
        most = max(counts)
        runs = [(way, workers) for workers in counts for way in WAYS] + [
            (way, workers) for workers in sorted({min(counts), most}) for way in VARIANTS]
        results = {}  # (way, workers): [(frames/s, peak memory, bytes sent, load average)]
        for _ in range(options.rounds):
            for way, workers in runs:
                load = os.getloadavg()[0]
                results.setdefault((way, workers), []).append(run(way, workers, folder) + (load,))
        loads = [result[3] for rounds in results.values() for result in rounds]
        print("%d photo-like 1920x1080 PNG frames, frames/s: median (range) of %d rounds; "
              "%d CPUs, load average before the runs %.1f..%.1f"
              % (options.frames, options.rounds, os.cpu_count(), min(loads), max(loads)))

        def row(label, cells):
            print("  %-44s%s" % (label, "".join("%22s" % cell for cell in cells)))

        def cells(way, figure):
            return [figure(results[(way, workers)], workers) if (way, workers) in results else ""
                    for workers in counts]

        def rate(rounds, workers):
            rates = [result[0] for result in rounds]
            return "%.2f (%.2f..%.2f)" % (statistics.median(rates), min(rates), max(rates))

        def median_rate(way, workers):
            return statistics.median(result[0] for result in results[(way, workers)])

        row("workers", counts)
        for way in list(WAYS) + list(VARIANTS):
            row(way, cells(way, rate))
            row("  peak memory of a worker, MB", cells(way, lambda rounds, workers: "%.0f" % (
                max(result[1] for result in rounds) / 1e6)))
            row("  sent between workers, MB a frame", cells(way, lambda rounds, workers: "%.1f" % (
                statistics.median(result[2] for result in rounds) / options.frames / 1e6)))
            if (way, 1) in results:
                row("  against 1 worker", cells(way, lambda rounds, workers: "%.2fx" % (
                    median_rate(way, workers) / median_rate(way, 1))))
        row("dask.array against client.map", cells(ARRAY, lambda rounds, workers: "%+.0f%%" % (
            100 * (median_rate(ARRAY, workers) / median_rate(MAPPED, workers) - 1))))
        from dask.base import collections_to_dsk
        graph = collections_to_dsk([dask_frames.store(dask_frames.convert(paletrix.dask.imread(
            os.path.join(folder, "timed", "*.png"))), os.path.join(folder, "graph.zarr"))])
        print("the dask.array path's graph, as optimised for the cluster: %.1f tasks a frame"
              % (len(graph) / options.frames))
        compress, convert, codec = compression_cost(os.path.join(folder, "warm", "frame-0000.png"),
                                                    3 if options.brief else 11)
        print("one thread, ms per frame: %s on the HSI records %.0f, rgb_to_hsi_array %.0f"
              % (codec, compress, convert))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
