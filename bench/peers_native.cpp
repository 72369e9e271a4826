// Peers a Linux user might pick instead, where found at build time:
// MagickCore's single-colour functions and OpenCV's cvtColor; and the C
// library's atan2, and its double sine and cosine, for scale beside the
// library's own.
#include "peers.h"

#include <cmath>

#if defined(PALETRIX_BENCH_MAGICK)
#  include <magick/MagickCore.h>
#endif
#if defined(PALETRIX_BENCH_OPENCV)
#  include <opencv2/imgproc.hpp>
#endif

namespace {

#if defined(PALETRIX_BENCH_MAGICK)
// Quantum is 16-bit here: a channel byte times 257 spans its range.
template <auto Convert>
void magick_from_rgb(const RgbColor *in, HsiColor *out)
{
    // 255 * 257 is 65535, the top of the 16-bit range. HsiColor serves merely as three doubles to
    // write to, so for HSB the brightness lands in `intensity`.
    Convert(static_cast<Quantum>(in->red * 257), static_cast<Quantum>(in->green * 257),
            static_cast<Quantum>(in->blue * 257), &out->hue, &out->saturation, &out->intensity);
}

void add_magick(std::vector<Subject> &subjects)
{
    subjects.push_back({"MagickCore ConvertRGBToHSB", Role::kPeer, "ClrRgbToHsb",
                        over<RgbColor, HsiColor>(&Inputs::rgb, magick_from_rgb<ConvertRGBToHSB>)});
    // The output type is HsbColor because its 16-bit fields can hold the three Quantum results;
    // they are red, green and blue here, whatever the fields are called.
    subjects.push_back({"MagickCore ConvertHSBToRGB", Role::kPeer, "ClrHsbToRgb",
                        over<HsbColor, HsbColor>(&Inputs::hsb, [](const HsbColor *in, HsbColor *out) {
        Quantum r, g, b;
        // MagickCore takes fractions of 1, so degrees are divided by 360 and the other two by 255:
        // hue 180 becomes 0.5.
        ConvertHSBToRGB(in->hue / 360.0, in->saturation / 255.0, in->brightness / 255.0, &r, &g, &b);
        *out = {r, g, b};
    })});
    subjects.push_back({"MagickCore ConvertRGBToHSI", Role::kPeer, "ClrRgbToHSI",
                        over<RgbColor, HsiColor>(&Inputs::rgb, magick_from_rgb<ConvertRGBToHSI>)});
    subjects.push_back({"MagickCore ConvertHSIToRGB", Role::kPeer, "ClrHSIToRgb",
                        over<HsiColor, HsbColor>(&Inputs::hsi, [](const HsiColor *in, HsbColor *out) {
        Quantum r, g, b;
        ConvertHSIToRGB(in->hue, in->saturation / 255.0, in->intensity / 255.0, &r, &g, &b);
        *out = {r, g, b};
    })});
}
#endif

#if defined(PALETRIX_BENCH_OPENCV)
// One colour as a 1-pixel image, and the cost per pixel of one call on a
// whole row of the inputs.
void add_opencv(std::vector<Subject> &subjects, const char *function, int code, const char *label, bool from_rgb)
{
    const std::string name = std::string("cv::cvtColor ") + label;
    subjects.push_back({name + " 1 px", Role::kPeer, function, [code, from_rgb](const Inputs &w, std::size_t calls) {
        // Both images are made once per batch, outside the loop, so the calls reuse their pixels
        // and the figure holds no allocation for them.
        cv::Mat in(1, 1, CV_8UC3), out(1, 1, CV_8UC3);
        for (std::size_t k = 0; k < calls; ++k) {
            // The mask wraps k round the inputs without a division, which works only while kInputs
            // is a power of two.
            const RgbColor &c = w.rgb[k & (kInputs - 1)];
            const HsbColor &h = w.hsb[k & (kInputs - 1)];
            auto *p = in.ptr<unsigned char>();
            if (from_rgb) {
                p[0] = c.red; p[1] = c.green; p[2] = c.blue;
            } else {
                // OpenCV's 8-bit HSV stores hue in half degrees so that it fits a byte: 300
                // becomes 150.
                p[0] = static_cast<unsigned char>(h.hue / 2); p[1] = static_cast<unsigned char>(h.saturation);
                p[2] = static_cast<unsigned char>(h.brightness);
            }
            cv::cvtColor(in, out, code);
            // Makes the compiler assume the output is read, so no conversion can be removed.
            __asm__ volatile("" : : "r"(out.data) : "memory");
        }
    }});
    subjects.push_back({name + " per px of a row", Role::kPeer, function, [code](const Inputs &w, std::size_t calls) {
        // The Mat borrows the input colours without copying. Its constructor wants a non-const
        // pointer, hence the cast, but the row is only read. `out` gets its memory at the first
        // conversion of a batch and keeps it for later ones.
        cv::Mat in(1, static_cast<int>(kInputs), CV_8UC3, const_cast<RgbColor *>(w.rgb.data())), out;
        // One conversion covers kInputs pixels, so the count advances by a whole row and the time
        // divided by `calls` is a cost per pixel.
        for (std::size_t done = 0; done < calls; done += kInputs) {
            cv::cvtColor(in, out, code);
            __asm__ volatile("" : : "r"(out.data) : "memory");
        }
    }});
}
#endif

} // namespace

void add_peers(std::vector<Subject> &subjects)
{
    // As kPart, these two rows appear in the lower table but never compete for the best peer,
    // which print_summary picks from kPeer alone.
    subjects.push_back({"glibc atan2", Role::kPart, "ClrRgbToHSI",
                        over<PlanePoint, double>(&Inputs::plane, [](const PlanePoint *in, double *angle) {
        *angle = std::atan2(in->u, in->w);
    })});
    // Runs on `angles` rather than `hsi`, because there the greys' NaN hue has been replaced by 0.
    subjects.push_back({"glibc sin + cos", Role::kPart, "ClrHSIToRgb",
                        over<HsiColor, SinCos>(&Inputs::angles, [](const HsiColor *in, SinCos *out) {
        out->sine = std::sin(in->hue);
        out->cosine = std::cos(in->hue);
    })});
#if defined(PALETRIX_BENCH_MAGICK)
    add_magick(subjects);
#endif
#if defined(PALETRIX_BENCH_OPENCV)
    add_opencv(subjects, "ClrRgbToHsb", cv::COLOR_RGB2HSV, "RGB2HSV", true);
    add_opencv(subjects, "ClrHsbToRgb", cv::COLOR_HSV2RGB, "HSV2RGB", false);
    // YCrCb stands in for YIQ as a transform of the same shape, one luma and two colour
    // differences; the values are not comparable, only the times.
    add_opencv(subjects, "ClrRgbToYIQ", cv::COLOR_RGB2YCrCb, "RGB2YCrCb", true);
    add_opencv(subjects, "ClrYIQToRgb", cv::COLOR_YCrCb2RGB, "YCrCb2RGB", true);
#endif
}
