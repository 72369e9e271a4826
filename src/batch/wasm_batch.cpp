// The WebAssembly module's loops over pixels, beside the six conversions:
// a JavaScript host converts a whole image with one call instead of one per
// pixel. Each is one row of RGBA pixels through the batch library's image
// functions, so a batch gives exactly the single calls' values. Only the
// module exports these names.
//
// Pixels are RGBA bytes (an ImageData's layout): the alpha byte is skipped
// on the way in, and on the way back written as `alpha` (0..255) or left
// as it is (PALETRIX_KEEP_ALPHA). Model values are three per pixel, in the
// record's field order.
#include "paletrix_batch.h"

#include <cstddef>

extern "C" {
PALETRIX_API void paletrix_rgba_to_hsb(const unsigned char *rgba, unsigned short *hsb, std::size_t count);
PALETRIX_API void paletrix_hsb_to_rgba(const unsigned short *hsb, unsigned char *rgba, std::size_t count, int alpha);
PALETRIX_API void paletrix_rgba_to_yiq(const unsigned char *rgba, double *yiq, std::size_t count);
PALETRIX_API void paletrix_yiq_to_rgba(const double *yiq, unsigned char *rgba, std::size_t count, int alpha);
PALETRIX_API void paletrix_rgba_to_hsi(const unsigned char *rgba, double *hsi, std::size_t count);
PALETRIX_API void paletrix_hsi_to_rgba(const double *hsi, unsigned char *rgba, std::size_t count, int alpha);
}

namespace {

// One row: its stride is never used.
template <typename Model, typename Field,
          void (*ToModel)(const unsigned char *, std::ptrdiff_t, std::size_t, std::size_t, int, Model *)>
void pixels_to_model(const unsigned char *rgba, Field *fields, std::size_t count)
{
    ToModel(rgba, 0, count, 1, PALETRIX_RGBA, reinterpret_cast<Model *>(fields));
}

template <typename Model, typename Field,
          void (*ToPixels)(const Model *, unsigned char *, std::ptrdiff_t, std::size_t, std::size_t, int, int)>
void model_to_pixels(const Field *fields, unsigned char *rgba, std::size_t count, int alpha)
{
    ToPixels(reinterpret_cast<const Model *>(fields), rgba, 0, count, 1, PALETRIX_RGBA, alpha);
}

} // namespace

extern "C" {

PALETRIX_API void paletrix_rgba_to_hsb(const unsigned char *rgba, unsigned short *hsb, std::size_t count)
{
    pixels_to_model<HsbColor, unsigned short, ClrImageToHsb>(rgba, hsb, count);
}

PALETRIX_API void paletrix_hsb_to_rgba(const unsigned short *hsb, unsigned char *rgba, std::size_t count, int alpha)
{
    model_to_pixels<HsbColor, unsigned short, ClrHsbToImage>(hsb, rgba, count, alpha);
}

PALETRIX_API void paletrix_rgba_to_yiq(const unsigned char *rgba, double *yiq, std::size_t count)
{
    pixels_to_model<YiqColor, double, ClrImageToYIQ>(rgba, yiq, count);
}

PALETRIX_API void paletrix_yiq_to_rgba(const double *yiq, unsigned char *rgba, std::size_t count, int alpha)
{
    model_to_pixels<YiqColor, double, ClrYIQToImage>(yiq, rgba, count, alpha);
}

PALETRIX_API void paletrix_rgba_to_hsi(const unsigned char *rgba, double *hsi, std::size_t count)
{
    pixels_to_model<HsiColor, double, ClrImageToHSI>(rgba, hsi, count);
}

PALETRIX_API void paletrix_hsi_to_rgba(const double *hsi, unsigned char *rgba, std::size_t count, int alpha)
{
    model_to_pixels<HsiColor, double, ClrHSIToImage>(hsi, rgba, count, alpha);
}

} // extern "C"
