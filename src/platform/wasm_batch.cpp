// The WebAssembly module's loops over pixels, beside the six conversions:
// a JavaScript host converts a whole image with one call instead of one per
// pixel. Each pixel goes through the exported conversion itself, so a batch
// gives exactly the single calls' values. Only the module exports these;
// the shared libraries' tables stay the six functions.
//
// Pixels are RGBA bytes (an ImageData's layout): the alpha byte is skipped
// on the way in and written as 255 (opaque) on the way back. Model values
// are three per pixel, in the record's field order.
#include "paletrix.h"

#include <cstddef>

extern "C" {
PALETRIX_API void paletrix_rgba_to_hsb(const unsigned char *rgba, unsigned short *hsb, std::size_t count);
PALETRIX_API void paletrix_hsb_to_rgba(const unsigned short *hsb, unsigned char *rgba, std::size_t count);
PALETRIX_API void paletrix_rgba_to_yiq(const unsigned char *rgba, double *yiq, std::size_t count);
PALETRIX_API void paletrix_yiq_to_rgba(const double *yiq, unsigned char *rgba, std::size_t count);
PALETRIX_API void paletrix_rgba_to_hsi(const unsigned char *rgba, double *hsi, std::size_t count);
PALETRIX_API void paletrix_hsi_to_rgba(const double *hsi, unsigned char *rgba, std::size_t count);
}

namespace {

template <typename Model, typename Field, void (*ToModel)(const RgbColor *, Model *)>
void pixels_to_model(const unsigned char *rgba, Field *fields, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        ToModel(reinterpret_cast<const RgbColor *>(rgba + 4 * k), reinterpret_cast<Model *>(fields + 3 * k));
}

template <typename Model, typename Field, void (*ToRgb)(const Model *, RgbColor *)>
void model_to_pixels(const Field *fields, unsigned char *rgba, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        ToRgb(reinterpret_cast<const Model *>(fields + 3 * k), reinterpret_cast<RgbColor *>(rgba + 4 * k));
        rgba[4 * k + 3] = 255;
    }
}

} // namespace

extern "C" {

PALETRIX_API void paletrix_rgba_to_hsb(const unsigned char *rgba, unsigned short *hsb, std::size_t count)
{
    pixels_to_model<HsbColor, unsigned short, ClrRgbToHsb>(rgba, hsb, count);
}

PALETRIX_API void paletrix_hsb_to_rgba(const unsigned short *hsb, unsigned char *rgba, std::size_t count)
{
    model_to_pixels<HsbColor, unsigned short, ClrHsbToRgb>(hsb, rgba, count);
}

PALETRIX_API void paletrix_rgba_to_yiq(const unsigned char *rgba, double *yiq, std::size_t count)
{
    pixels_to_model<YiqColor, double, ClrRgbToYIQ>(rgba, yiq, count);
}

PALETRIX_API void paletrix_yiq_to_rgba(const double *yiq, unsigned char *rgba, std::size_t count)
{
    model_to_pixels<YiqColor, double, ClrYIQToRgb>(yiq, rgba, count);
}

PALETRIX_API void paletrix_rgba_to_hsi(const unsigned char *rgba, double *hsi, std::size_t count)
{
    pixels_to_model<HsiColor, double, ClrRgbToHSI>(rgba, hsi, count);
}

PALETRIX_API void paletrix_hsi_to_rgba(const double *hsi, unsigned char *rgba, std::size_t count)
{
    model_to_pixels<HsiColor, double, ClrHSIToRgb>(hsi, rgba, count);
}

} // extern "C"
