// Whole frames through the batch library: its six array functions on a
// 1920 x 1080 frame of random colours and of a gradient, beside the single
// calls' loops over the same pixels, a copy of 24 bytes a pixel (what the
// YIQ records weigh) and, natively, OpenCV's cvtColor. Each subject runs
// once a round, the rounds interleaved; the figures are the medians in ns
// per pixel.
#ifndef PALETRIX_BENCH_FRAMES_H
#define PALETRIX_BENCH_FRAMES_H

#include "library_under_test.h"

// Times the frames and prints their table; `batch_file` is the batch
// library as the loader finds it.
void time_frames(const Paletrix &single, const char *batch_file, bool brief, const char *build);

#endif
