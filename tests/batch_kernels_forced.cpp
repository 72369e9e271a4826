// Each kernel of the batch library's table through the library's own work
// (its objects linked in): the functions of a variant that forces it.
#include "batch_under_test.h"

#include "batch/batch.h"

namespace {

namespace batch = paletrix::batch;


// The kernel that each wrapper below dereferences at every call. It is null until force_kernel()
// first succeeds, so no wrapper may run before that.
const batch::Kernel *forced = nullptr;

// A table entry has no parameter for a kernel, so the wrappers take it from `forced` and pass the
// rest on unchanged.
void PALETRIX_CALL rgb_to_hsb(const RgbColor *in, HsbColor *out, size_t n) { batch::rgb_to_hsb_array(*forced, in, out, n); }
void PALETRIX_CALL hsb_to_rgb(const HsbColor *in, RgbColor *out, size_t n) { batch::hsb_to_rgb_array(*forced, in, out, n); }
void PALETRIX_CALL rgb_to_yiq(const RgbColor *in, YiqColor *out, size_t n) { batch::rgb_to_yiq_array(*forced, in, out, n); }
void PALETRIX_CALL yiq_to_rgb(const YiqColor *in, RgbColor *out, size_t n) { batch::yiq_to_rgb_array(*forced, in, out, n); }
void PALETRIX_CALL rgb_to_hsi(const RgbColor *in, HsiColor *out, size_t n) { batch::rgb_to_hsi_array(*forced, in, out, n); }
void PALETRIX_CALL hsi_to_rgb(const HsiColor *in, RgbColor *out, size_t n) { batch::hsi_to_rgb_array(*forced, in, out, n); }

void PALETRIX_CALL image_to_hsb(const unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, HsbColor *out)
{
    batch::image_to_hsb(*forced, p, s, w, h, l, out);
}
// w and h share a type, as do l and a: swapping either pair would still compile.
void PALETRIX_CALL hsb_to_image(const HsbColor *in, unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, int a)
{
    batch::hsb_to_image(*forced, in, p, s, w, h, l, a);
}
void PALETRIX_CALL image_to_yiq(const unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, YiqColor *out)
{
    batch::image_to_yiq(*forced, p, s, w, h, l, out);
}
void PALETRIX_CALL yiq_to_image(const YiqColor *in, unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, int a)
{
    batch::yiq_to_image(*forced, in, p, s, w, h, l, a);
}
void PALETRIX_CALL image_to_hsi(const unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, HsiColor *out)
{
    batch::image_to_hsi(*forced, p, s, w, h, l, out);
}
void PALETRIX_CALL hsi_to_image(const HsiColor *in, unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, int a)
{
    batch::hsi_to_image(*forced, in, p, s, w, h, l, a);
}

// One table serves every kernel. Copies handed out earlier therefore switch too when another
// kernel is forced.
constexpr PaletrixBatch kForced = {rgb_to_hsb,   hsb_to_rgb,   rgb_to_yiq,   yiq_to_rgb,
                                   rgb_to_hsi,   hsi_to_rgb,   image_to_hsb, hsb_to_image,
                                   image_to_yiq, yiq_to_image, image_to_hsi, hsi_to_image};

} // namespace

std::vector<std::string> kernel_names()
{
    std::vector<std::string> names;
    // Keeps the order of batch::kernels(), so a name's position here is the index force_kernel()
    // takes.
    for (const batch::Kernel *kernel : batch::kernels())
        names.push_back(kernel->name);
    return names;
}

// The index must lie within kernel_names()' list; it is not checked here. On failure only why_not
// changes: `functions` and the kernel forced before stay as they were.
bool force_kernel(int index, PaletrixBatch &functions, std::string &why_not)
{
    const batch::Kernel *kernel = batch::kernels()[static_cast<std::size_t>(index)];
    // Asked before anything is switched, since running a kernel the processor lacks instructions
    // for would crash the test instead of reporting a reason.
    if (!kernel->available()) {
        why_not = std::string("this processor does not run the ") + kernel->name + " kernel";
        return false;
    }
    forced = kernel;
    functions = kForced;
    return true;
}
