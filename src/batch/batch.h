// The batch library's work with a given kernel: what its exports do with
// best_kernel(), and what the tests run with each kernel of the table.
#ifndef PALETRIX_BATCH_BATCH_H
#define PALETRIX_BATCH_BATCH_H

#include "batch/kernels.h"
#include "paletrix_batch.h"

#include <cstddef>

namespace paletrix::batch {

// For the array functions, count is in records, not bytes, and both arrays must hold that many
// without overlapping. A caller walking kernels() has to ask available() before passing a kernel
// here.
void rgb_to_hsb_array(const Kernel &kernel, const RgbColor *rgb, HsbColor *hsb, std::size_t count);
void hsb_to_rgb_array(const Kernel &kernel, const HsbColor *hsb, RgbColor *rgb, std::size_t count);
void rgb_to_yiq_array(const Kernel &kernel, const RgbColor *rgb, YiqColor *yiq, std::size_t count);
void yiq_to_rgb_array(const Kernel &kernel, const YiqColor *yiq, RgbColor *rgb, std::size_t count);
void rgb_to_hsi_array(const Kernel &kernel, const RgbColor *rgb, HsiColor *hsi, std::size_t count);
void hsi_to_rgb_array(const Kernel &kernel, const HsiColor *hsi, RgbColor *rgb, std::size_t count);

// stride is the signed distance in bytes between the starts of successive rows, and pixels points
// at row 0, so a bottom-up image passes the address of its top row and a negative stride.
void image_to_hsb(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width,
                  std::size_t height, int layout, HsbColor *hsb);
// alpha goes into every pixel of a layout that has an alpha byte, unless it is
// PALETRIX_KEEP_ALPHA; other layouts ignore an alpha that is in range.
void hsb_to_image(const Kernel &kernel, const HsbColor *hsb, unsigned char *pixels, std::ptrdiff_t stride,
                  std::size_t width, std::size_t height, int layout, int alpha);
void image_to_yiq(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width,
                  std::size_t height, int layout, YiqColor *yiq);
void yiq_to_image(const Kernel &kernel, const YiqColor *yiq, unsigned char *pixels, std::ptrdiff_t stride,
                  std::size_t width, std::size_t height, int layout, int alpha);
void image_to_hsi(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width,
                  std::size_t height, int layout, HsiColor *hsi);
void hsi_to_image(const Kernel &kernel, const HsiColor *hsi, unsigned char *pixels, std::ptrdiff_t stride,
                  std::size_t width, std::size_t height, int layout, int alpha);

} // namespace paletrix::batch

#endif
