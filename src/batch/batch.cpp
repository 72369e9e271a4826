// The batch exports: each enters the computing state once, runs the
// kernel over the whole array or image, and leaves it.
//
// An image's rows go to the kernel as they are where the pixels are RGB
// (such a row is an array of RgbColor); other layouts pass through a small
// buffer of RgbColor on the stack, a chunk of a row at a time.
#include "batch/batch.h"

#include "platform/fp_env.h"

namespace paletrix::batch {

namespace {

// The body the six array functions share. Loop<In, Out> ties both pointer types to the kernel
// member passed in, so handing an HSB loop a YIQ array does not compile.
template <typename In, typename Out>
void convert_array(Loop<In, Out> loop, const In *in, Out *out, std::size_t count)
{
    // An empty array leaves before the computing state is touched, and neither pointer is
    // dereferenced.
    if (count == 0)
        return;
    // The loops count on their caller having entered this state and do not check for it, so it has
    // to come before the call, and a return added below must first pass fp to
    // leave_computing_state.
    const FpState fp = enter_computing_state();
    loop(in, out, count);
    leave_computing_state(fp);
}

// Where each layout keeps its channels.
struct Layout {
    // pixel_bytes is the step from one pixel to the next; red, green and blue are byte offsets
    // within a pixel. There is no offset for alpha: the writing code takes it to be byte 3.
    std::size_t pixel_bytes, red, green, blue;
    bool alpha;
};

// The layout argument indexes this table directly, so the order of its rows has to follow the
// values of the PALETRIX_ constants.
constexpr Layout kLayouts[] = {
    {3, 0, 1, 2, false}, // PALETRIX_RGB
    {3, 2, 1, 0, false}, // PALETRIX_BGR
    {4, 0, 1, 2, true},  // PALETRIX_RGBA
    {4, 2, 1, 0, true},  // PALETRIX_BGRA
};
constexpr int kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

// Each chunk is a separate kernel call, and the eight-lane HSB loops leave the last records of a
// call to the scalar code: 56 of 64 go through the lanes, but only 24 of 32 would. A smaller chunk
// thus costs speed, a larger one stack.
constexpr std::size_t kChunkPixels = 64;

template <typename Byte>
Byte *row_of(Byte *pixels, std::ptrdiff_t stride, std::size_t y)
{
    // The cast keeps the product signed, so a negative stride walks backwards through memory: with
    // stride -12, row 2 starts at pixels - 24.
    return pixels + static_cast<std::ptrdiff_t>(y) * stride;
}

// Reads rows that may be padded or stored bottom-up and writes width * height records without
// gaps. A refused argument is not reported; out is simply left as it was.
template <typename Out>
void image_to_model(Loop<RgbColor, Out> loop, const unsigned char *pixels, std::ptrdiff_t stride,
                    std::size_t width, std::size_t height, int layout, Out *out)
{
    // This has to come before kLayouts[layout], which would otherwise be read out of bounds.
    if (layout < 0 || layout >= kLayoutCount || width == 0 || height == 0)
        return;
    const Layout &where = kLayouts[layout];
    const FpState fp = enter_computing_state();
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char *row = row_of(pixels, stride, y);
        // Records ignore the stride: at width 100, row 2 starts at record 200 whatever padding the
        // image has.
        Out *records = out + y * width;
        if (layout == PALETRIX_RGB) {
            // The cast asks for no alignment of the row, since kernels accept records at any byte
            // address.
            loop(reinterpret_cast<const RgbColor *>(row), records, width);
            continue;
        }
        for (std::size_t x = 0; x < width; x += kChunkPixels) {
            // A width of 150 gives chunks of 64, 64 and 22; x stays below width here, so the
            // subtraction cannot wrap.
            const std::size_t count = width - x < kChunkPixels ? width - x : kChunkPixels;
            RgbColor chunk[kChunkPixels];
            for (std::size_t k = 0; k < count; ++k) {
                const unsigned char *pixel = row + (x + k) * where.pixel_bytes;
                // Picking by offset puts each layout into red, green, blue order: the BGR bytes
                // 10, 20, 30 become {30, 20, 10}. A fourth byte is skipped.
                chunk[k] = {pixel[where.red], pixel[where.green], pixel[where.blue]};
            }
            loop(chunk, records + x, count);
        }
    }
    leave_computing_state(fp);
}

// The way back from packed records to strided rows, with the same silent refusal of bad arguments
// as image_to_model.
template <typename In>
void model_to_image(Loop<In, RgbColor> loop, const In *in, unsigned char *pixels, std::ptrdiff_t stride,
                    std::size_t width, std::size_t height, int layout, int alpha)
{
    // PALETRIX_KEEP_ALPHA is the lowest alpha accepted. The range is checked for every layout, so
    // alpha 300 writes nothing even to an RGB image, which has no alpha byte.
    if (layout < 0 || layout >= kLayoutCount || alpha < PALETRIX_KEEP_ALPHA || alpha > 255 || width == 0 ||
        height == 0)
        return;
    const Layout &where = kLayouts[layout];
    // For the three-byte layouts this must be false: pixel[3] would be the next pixel's first
    // byte, or lie past the row's end.
    const bool write_alpha = where.alpha && alpha != PALETRIX_KEEP_ALPHA;
    const FpState fp = enter_computing_state();
    for (std::size_t y = 0; y < height; ++y) {
        unsigned char *row = row_of(pixels, stride, y);
        const In *records = in + y * width;
        if (layout == PALETRIX_RGB) {
            loop(records, reinterpret_cast<RgbColor *>(row), width);
            continue;
        }
        for (std::size_t x = 0; x < width; x += kChunkPixels) {
            const std::size_t count = width - x < kChunkPixels ? width - x : kChunkPixels;
            RgbColor chunk[kChunkPixels];
            // The kernel writes packed RgbColor records, so it fills the buffer first and the
            // channels are then spread to their places; only the first count entries hold values.
            loop(records + x, chunk, count);
            for (std::size_t k = 0; k < count; ++k) {
                unsigned char *pixel = row + (x + k) * where.pixel_bytes;
                pixel[where.red] = chunk[k].red;
                pixel[where.green] = chunk[k].green;
                pixel[where.blue] = chunk[k].blue;
                // When alpha is kept, the byte already in the destination stays, because the
                // channel stores above do not touch it.
                if (write_alpha)
                    pixel[3] = static_cast<unsigned char>(alpha);
            }
        }
    }
    leave_computing_state(fp);
}

} // namespace

// Uses the kernel as given without asking available(); the caller answers for the processor being
// able to run it.
void rgb_to_hsb_array(const Kernel &kernel, const RgbColor *rgb, HsbColor *hsb, std::size_t count)
{
    convert_array(kernel.rgb_to_hsb, rgb, hsb, count);
}

void hsb_to_rgb_array(const Kernel &kernel, const HsbColor *hsb, RgbColor *rgb, std::size_t count)
{
    convert_array(kernel.hsb_to_rgb, hsb, rgb, count);
}

void rgb_to_yiq_array(const Kernel &kernel, const RgbColor *rgb, YiqColor *yiq, std::size_t count)
{
    convert_array(kernel.rgb_to_yiq, rgb, yiq, count);
}

void yiq_to_rgb_array(const Kernel &kernel, const YiqColor *yiq, RgbColor *rgb, std::size_t count)
{
    convert_array(kernel.yiq_to_rgb, yiq, rgb, count);
}

// The three kernels of the table all take their HSI loops from kScalarLoops, so here the choice of
// kernel changes nothing.
void rgb_to_hsi_array(const Kernel &kernel, const RgbColor *rgb, HsiColor *hsi, std::size_t count)
{
    convert_array(kernel.rgb_to_hsi, rgb, hsi, count);
}

void hsi_to_rgb_array(const Kernel &kernel, const HsiColor *hsi, RgbColor *rgb, std::size_t count)
{
    convert_array(kernel.hsi_to_rgb, hsi, rgb, count);
}

// hsb needs room for width * height records; its size is not passed, so it cannot be checked.
void image_to_hsb(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width,
                  std::size_t height, int layout, HsbColor *hsb)
{
    image_to_model(kernel.rgb_to_hsb, pixels, stride, width, height, layout, hsb);
}

void hsb_to_image(const Kernel &kernel, const HsbColor *hsb, unsigned char *pixels, std::ptrdiff_t stride,
                  std::size_t width, std::size_t height, int layout, int alpha)
{
    model_to_image(kernel.hsb_to_rgb, hsb, pixels, stride, width, height, layout, alpha);
}

void image_to_yiq(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width,
                  std::size_t height, int layout, YiqColor *yiq)
{
    image_to_model(kernel.rgb_to_yiq, pixels, stride, width, height, layout, yiq);
}

void yiq_to_image(const Kernel &kernel, const YiqColor *yiq, unsigned char *pixels, std::ptrdiff_t stride,
                  std::size_t width, std::size_t height, int layout, int alpha)
{
    model_to_image(kernel.yiq_to_rgb, yiq, pixels, stride, width, height, layout, alpha);
}

void image_to_hsi(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width,
                  std::size_t height, int layout, HsiColor *hsi)
{
    image_to_model(kernel.rgb_to_hsi, pixels, stride, width, height, layout, hsi);
}

void hsi_to_image(const Kernel &kernel, const HsiColor *hsi, unsigned char *pixels, std::ptrdiff_t stride,
                  std::size_t width, std::size_t height, int layout, int alpha)
{
    model_to_image(kernel.hsi_to_rgb, hsi, pixels, stride, width, height, layout, alpha);
}

} // namespace paletrix::batch

using namespace paletrix::batch;

extern "C" {

// The kernel is chosen anew on each call, which stays cheap because the AVX2 check remembers its
// answer.
void PALETRIX_CALL ClrRgbToHsbArray(const RgbColor *rgb, HsbColor *hsb, size_t count)
{
    rgb_to_hsb_array(best_kernel(), rgb, hsb, count);
}

void PALETRIX_CALL ClrHsbToRgbArray(const HsbColor *hsb, RgbColor *rgb, size_t count)
{
    hsb_to_rgb_array(best_kernel(), hsb, rgb, count);
}

void PALETRIX_CALL ClrRgbToYIQArray(const RgbColor *rgb, YiqColor *yiq, size_t count)
{
    rgb_to_yiq_array(best_kernel(), rgb, yiq, count);
}

void PALETRIX_CALL ClrYIQToRgbArray(const YiqColor *yiq, RgbColor *rgb, size_t count)
{
    yiq_to_rgb_array(best_kernel(), yiq, rgb, count);
}

void PALETRIX_CALL ClrRgbToHSIArray(const RgbColor *rgb, HsiColor *hsi, size_t count)
{
    rgb_to_hsi_array(best_kernel(), rgb, hsi, count);
}

void PALETRIX_CALL ClrHSIToRgbArray(const HsiColor *hsi, RgbColor *rgb, size_t count)
{
    hsi_to_rgb_array(best_kernel(), hsi, rgb, count);
}

// Nothing is returned, so a caller cannot tell a refused layout from an empty image.
void PALETRIX_CALL ClrImageToHsb(const unsigned char *pixels, ptrdiff_t stride, size_t width, size_t height,
                                 int layout, HsbColor *hsb)
{
    image_to_hsb(best_kernel(), pixels, stride, width, height, layout, hsb);
}

void PALETRIX_CALL ClrHsbToImage(const HsbColor *hsb, unsigned char *pixels, ptrdiff_t stride, size_t width,
                                 size_t height, int layout, int alpha)
{
    hsb_to_image(best_kernel(), hsb, pixels, stride, width, height, layout, alpha);
}

void PALETRIX_CALL ClrImageToYIQ(const unsigned char *pixels, ptrdiff_t stride, size_t width, size_t height,
                                 int layout, YiqColor *yiq)
{
    image_to_yiq(best_kernel(), pixels, stride, width, height, layout, yiq);
}

void PALETRIX_CALL ClrYIQToImage(const YiqColor *yiq, unsigned char *pixels, ptrdiff_t stride, size_t width,
                                 size_t height, int layout, int alpha)
{
    yiq_to_image(best_kernel(), yiq, pixels, stride, width, height, layout, alpha);
}

void PALETRIX_CALL ClrImageToHSI(const unsigned char *pixels, ptrdiff_t stride, size_t width, size_t height,
                                 int layout, HsiColor *hsi)
{
    image_to_hsi(best_kernel(), pixels, stride, width, height, layout, hsi);
}

// With height 1 the stride is multiplied only by row number 0, so a single row may pass any
// stride.
void PALETRIX_CALL ClrHSIToImage(const HsiColor *hsi, unsigned char *pixels, ptrdiff_t stride, size_t width,
                                 size_t height, int layout, int alpha)
{
    hsi_to_image(best_kernel(), hsi, pixels, stride, width, height, layout, alpha);
}

} // extern "C"
