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

// Runs one kernel loop over a flat array between a single enter and leave of the computing state.
// Nothing returns between the two, so the state saved in fp is handed back once for each entry; an
// early exit added there would have to call leave_computing_state too.
template <typename In, typename Out>
void convert_array(Loop<In, Out> loop, const In *in, Out *out, std::size_t count)
{
    // An empty array returns before the floating-point state is touched or the loop is called.
    if (count == 0)
        return;
    const FpState fp = enter_computing_state();
    loop(in, out, count);
    leave_computing_state(fp);
}

// Where each layout keeps its bytes: the offset of each channel in a
// pixel, alpha's kNoAlpha where it has none.
constexpr std::size_t kNoAlpha = ~std::size_t{0};
// One row of the table that lets the image functions handle every pixel order with the same code:
// a channel's byte is found at the pixel's start plus the row's offset for it.
struct Layout {
    int layout; // the enum value whose row this is
    std::size_t pixel_bytes, red, green, blue, alpha;
};

constexpr Layout kLayouts[] = {
    {PALETRIX_RGB, 3, 0, 1, 2, kNoAlpha},
    {PALETRIX_BGR, 3, 2, 1, 0, kNoAlpha},
    {PALETRIX_RGBA, 4, 0, 1, 2, 3},
    {PALETRIX_BGRA, 4, 2, 1, 0, 3},
};
constexpr int kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

// Row k is the layout of value k, and each row's channels take distinct
// bytes of its pixel, every one of them.
constexpr bool rows_are_their_layouts()
{
    // Each channel sets the bit of its offset in taken. For BGRA the offsets 2, 1, 0, 3 set 4, 2,
    // 1 and 8, giving 15, which equals (1 << 4) - 1. Two channels on the same byte, or an offset
    // outside the pixel, would leave a bit clear and fail the comparison.
    for (int k = 0; k < kLayoutCount; ++k) {
        const Layout &row = kLayouts[k];
        const std::size_t channels = row.alpha == kNoAlpha ? 3 : 4;
        const std::size_t at[] = {row.red, row.green, row.blue, row.alpha};
        unsigned taken = 0;
        for (std::size_t c = 0; c < channels; ++c)
            if (at[c] < row.pixel_bytes)
                taken |= 1u << at[c];
        if (row.layout != k || row.pixel_bytes != channels || taken != (1u << channels) - 1)
            return false;
    }
    return true;
}
// The image functions index kLayouts directly with the caller's layout value, so a row out of
// order would silently swap channels; this stops the build instead.
static_assert(rows_are_their_layouts(), "kLayouts: row k is layout k, its channels one byte each");

// Upper limit on the pixels held in the stack buffer, which at 3 bytes a colour takes 192 bytes.
constexpr std::size_t kChunkPixels = 64;

template <typename Byte>
Byte *row_of(Byte *pixels, std::ptrdiff_t stride, std::size_t y)
{
    // The cast keeps the product signed, so a negative stride steps backwards: row 2 at stride -12
    // starts 24 bytes before pixels.
    return pixels + static_cast<std::ptrdiff_t>(y) * stride;
}

template <typename Out>
void image_to_model(Loop<RgbColor, Out> loop, const unsigned char *pixels, std::ptrdiff_t stride,
                    std::size_t width, std::size_t height, int layout, Out *out)
{
    // The range test on layout must come before the table lookup below. Refused and empty images
    // both leave here, before the computing state is entered.
    if (layout < 0 || layout >= kLayoutCount || width == 0 || height == 0)
        return;
    const Layout &where = kLayouts[layout];
    const FpState fp = enter_computing_state();
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char *row = row_of(pixels, stride, y);
        // Records are packed by width alone; stride's padding has no counterpart on this side.
        Out *records = out + y * width;
        // The cast relies on RgbColor being exactly three bytes, red first, as paletrix.h checks
        // at compile time. The whole row then goes to the loop without a copy.
        if (layout == PALETRIX_RGB) {
            loop(reinterpret_cast<const RgbColor *>(row), records, width);
            continue;
        }
        for (std::size_t x = 0; x < width; x += kChunkPixels) {
            // The last chunk of a row may be short: a width of 150 gives chunks of 64, 64 and 22.
            // The subtraction cannot wrap, because x is below width here.
            const std::size_t count = width - x < kChunkPixels ? width - x : kChunkPixels;
            RgbColor chunk[kChunkPixels];
            for (std::size_t k = 0; k < count; ++k) {
                const unsigned char *pixel = row + (x + k) * where.pixel_bytes;
                chunk[k] = {pixel[where.red], pixel[where.green], pixel[where.blue]};
            }
            // Only the first count entries of chunk have been filled, so the loop is given count
            // and not kChunkPixels.
            loop(chunk, records + x, count);
        }
    }
    leave_computing_state(fp);
}

template <typename In>
void model_to_image(Loop<In, RgbColor> loop, const In *in, unsigned char *pixels, std::ptrdiff_t stride,
                    std::size_t width, std::size_t height, int layout, int alpha)
{
    // alpha is checked whatever the layout, so a value of 256 makes the call do nothing even for
    // RGB, which has no alpha byte.
    if (layout < 0 || layout >= kLayoutCount || alpha < PALETRIX_KEEP_ALPHA || alpha > 255 || width == 0 ||
        height == 0)
        return;
    const Layout &where = kLayouts[layout];
    // Both conditions matter: without the first, a 3-byte layout would index a pixel with
    // kNoAlpha.
    const bool write_alpha = where.alpha != kNoAlpha && alpha != PALETRIX_KEEP_ALPHA;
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
            // The reverse of image_to_model: the records are converted into the buffer first, then
            // its colours are scattered into the pixels in the layout's order.
            loop(records + x, chunk, count);
            for (std::size_t k = 0; k < count; ++k) {
                unsigned char *pixel = row + (x + k) * where.pixel_bytes;
                pixel[where.red] = chunk[k].red;
                pixel[where.green] = chunk[k].green;
                pixel[where.blue] = chunk[k].blue;
                if (write_alpha)
                    pixel[where.alpha] = static_cast<unsigned char>(alpha);
            }
        }
    }
    leave_computing_state(fp);
}

} // namespace

// The loop argument does two jobs: pasted with _array it names the function, and as kernel.loop it
// selects the kernel's member, so rgb_to_hsb yields rgb_to_hsb_array running kernel.rgb_to_hsb.
#define PALETRIX_ARRAY_WORK(Name, loop, In, Out)                                       \
    void loop##_array(const Kernel &kernel, const In *in, Out *out, std::size_t count) \
    {                                                                                  \
        convert_array(kernel.loop, in, out, count);                                    \
    }
#define PALETRIX_FROM_IMAGE_WORK(Name, work, loop, Out)                                                    \
    void work(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width, \
              std::size_t height, int layout, Out *out)                                                    \
    {                                                                                                      \
        image_to_model(kernel.loop, pixels, stride, width, height, layout, out);                           \
    }
#define PALETRIX_TO_IMAGE_WORK(Name, work, loop, In)                                                               \
    void work(const Kernel &kernel, const In *in, unsigned char *pixels, std::ptrdiff_t stride, std::size_t width, \
              std::size_t height, int layout, int alpha)                                                           \
    {                                                                                                              \
        model_to_image(kernel.loop, in, pixels, stride, width, height, layout, alpha);                             \
    }
// These definitions must keep the signatures that batch.h declares from the same list, and stay
// outside the unnamed namespace so that other sources can link to them.
PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_WORK, PALETRIX_FROM_IMAGE_WORK, PALETRIX_TO_IMAGE_WORK)
#undef PALETRIX_ARRAY_WORK
#undef PALETRIX_FROM_IMAGE_WORK
#undef PALETRIX_TO_IMAGE_WORK

} // namespace paletrix::batch

using namespace paletrix::batch;

// The exports: each function's work with the best kernel.
#define PALETRIX_ARRAY_EXPORT(Name, loop, In, Out)                \
    void PALETRIX_CALL Name(const In *in, Out *out, size_t count) \
    {                                                             \
        loop##_array(best_kernel(), in, out, count);              \
    }
// best_kernel() is evaluated on every call, even one that the work function then refuses for its
// layout or size.
#define PALETRIX_FROM_IMAGE_EXPORT(Name, work, loop, Out)                                               \
    void PALETRIX_CALL Name(const unsigned char *pixels, ptrdiff_t stride, size_t width, size_t height, \
                            int layout, Out *out)                                                       \
    {                                                                                                   \
        work(best_kernel(), pixels, stride, width, height, layout, out);                                \
    }
#define PALETRIX_TO_IMAGE_EXPORT(Name, work, loop, In)                                                          \
    void PALETRIX_CALL Name(const In *in, unsigned char *pixels, ptrdiff_t stride, size_t width, size_t height, \
                            int layout, int alpha)                                                              \
    {                                                                                                           \
        work(best_kernel(), in, pixels, stride, width, height, layout, alpha);                                  \
    }

extern "C" {

PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_EXPORT, PALETRIX_FROM_IMAGE_EXPORT, PALETRIX_TO_IMAGE_EXPORT)

} // extern "C"
