"""The array functions on one 1920x1080 frame of random pixels: each with
one thread beside OpenCV's cvtColor to HSV (also on one thread), and with
4 threads against 1, making their result or given out=; then BGR and RGBA
frames (an OpenCV frame as it comes, a reversed view of one, a PIL RGBA
image) beside the RGB frame. Median of the rounds, in ms per frame; give
it at least 4 free CPUs:

    PALETRIX_LIBRARY=build/native/bin/libpaletrix.so.0 \\
    PALETRIX_BATCH_LIBRARY=build/native/bin/libpaletrix_batch.so.0 \\
        taskset -c 2-5 /usr/bin/python3 bench/python_arrays.py [--brief]
"""

import os
import statistics
import sys
import timeit

import cv2
import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bindings", "python"))
import paletrix  # noqa: E402


def median_ms(call, rounds):
    call()  # the pool's threads started, the pages touched
    return statistics.median(timeit.repeat(call, number=1, repeat=rounds)) * 1e3


def main():
    rounds = 3 if "--brief" in sys.argv else 21
    cv2.setNumThreads(1)
    frame = numpy.random.default_rng(1).integers(0, 256, (1080, 1920, 3), dtype=numpy.uint8)
    hsb, hsi = paletrix.rgb_to_hsb_array(frame), paletrix.rgb_to_hsi_array(frame)
    yiq = paletrix.rgb_to_yiq_array(frame)
    print("1920x1080 frame, ms per frame, median of %d rounds (%d CPUs to run on)"
          % (rounds, len(os.sched_getaffinity(0))))
    opencv = median_ms(lambda: cv2.cvtColor(frame, cv2.COLOR_RGB2HSV_FULL), rounds)
    rows = [("cv2.cvtColor(frame, COLOR_RGB2HSV_FULL), 1 thread", opencv, None)]
    for name, a in [("rgb_to_hsb_array", frame), ("hsb_to_rgb_array", hsb), ("rgb_to_yiq_array", frame),
                    ("yiq_to_rgb_array", yiq), ("rgb_to_hsi_array", frame), ("hsi_to_rgb_array", hsi)]:
        function = getattr(paletrix, name)
        one = median_ms(lambda: function(a), rounds)
        rows.append(("%s, 1 thread" % name, one, "%.2fx cvtColor" % (one / opencv)))
        four = median_ms(lambda: function(a, threads=4), rounds)
        rows.append(("%s, threads=4" % name, four, "%.2fx faster than 1 thread" % (one / four)))
        # Into an array of its own, without the new array's first touch of its pages.
        out = numpy.empty(a.shape, function(a[:0]).dtype)
        one = median_ms(lambda: function(a, out=out), rounds)
        four = median_ms(lambda: function(a, out=out, threads=4), rounds)
        rows.append(("%s, out=, 1 thread" % name, one, ""))
        rows.append(("%s, out=, threads=4" % name, four, "%.2fx faster than 1 thread" % (one / four)))
    bgr = numpy.ascontiguousarray(frame[..., ::-1])
    rgba = numpy.dstack([frame, numpy.full(frame.shape[:2], 255, numpy.uint8)])
    rgb_ms = median_ms(lambda: paletrix.rgb_to_hsb_array(frame), rounds)
    for label, call in [("layout='bgr'", lambda: paletrix.rgb_to_hsb_array(bgr, layout="bgr")),
                        ("bgr[..., ::-1]", lambda: paletrix.rgb_to_hsb_array(bgr[..., ::-1])),
                        ("RGBA (h, w, 4)", lambda: paletrix.rgb_to_hsb_array(rgba))]:
        ms = median_ms(call, rounds)
        rows.append(("rgb_to_hsb_array, %s" % label, ms, "%.2fx RGB" % (ms / rgb_ms)))
    rgb_out = frame.copy()
    rgb_ms = median_ms(lambda: paletrix.hsb_to_rgb_array(hsb, out=rgb_out), rounds)
    for label, call in [("out=bgr, layout='bgr'", lambda: paletrix.hsb_to_rgb_array(hsb, out=bgr, layout="bgr")),
                        ("out=RGBA, alpha='keep'", lambda: paletrix.hsb_to_rgb_array(hsb, out=rgba, alpha="keep"))]:
        ms = median_ms(call, rounds)
        rows.append(("hsb_to_rgb_array, %s" % label, ms, "%.2fx out=RGB" % (ms / rgb_ms)))
    for label, ms, note in rows:
        print("  %-52s %8.2f  %s" % (label, ms, note or ""))


if __name__ == "__main__":
    main()
