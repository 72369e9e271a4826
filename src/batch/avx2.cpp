// The AVX2 kernel (x86 only): HSB eight records at a time, YIQ two, in
// functions compiled for AVX2 by their target attribute (the rest of the
// library stays SSE2), run only where cpuid and xgetbv say that the
// processor has AVX2 and the system saves its registers.
// HSB's 256-bit vectors never pass between functions: every function that
// takes one is inlined into an AVX2 function, whose ABI is not at issue.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "batch/kernels.h"

#if defined(__i386__) || defined(__x86_64__)

#  include "batch/hsb_lanes.h"
#  include "batch/yiq_lanes.h"

#  include <atomic>
#  include <cpuid.h>
#  include <cstdint>

namespace paletrix::batch {

namespace {

#  define PALETRIX_AVX2 __attribute__((target("avx2")))

PALETRIX_AVX2 void rgb_to_hsb(const RgbColor *rgb, HsbColor *hsb, std::size_t count)
{
    hsb_lanes::rgb_to_hsb_loop<8>(rgb, hsb, count);
}

PALETRIX_AVX2 void hsb_to_rgb(const HsbColor *hsb, RgbColor *rgb, std::size_t count)
{
    hsb_lanes::hsb_to_rgb_loop<8>(hsb, rgb, count);
}

PALETRIX_AVX2 void rgb_to_yiq(const RgbColor *rgb, YiqColor *yiq, std::size_t count)
{
    yiq_lanes::rgb_to_yiq_loop<2>(rgb, yiq, count);
}

PALETRIX_AVX2 void yiq_to_rgb(const YiqColor *yiq, RgbColor *rgb, std::size_t count)
{
    yiq_lanes::yiq_to_rgb_loop<2>(yiq, rgb, count);
}

#  undef PALETRIX_AVX2

// AVX (leaf 1 ECX 28) with OSXSAVE (27), the system saving the SSE and AVX
// state (XCR0 bits 1 and 2), and AVX2 (leaf 7 EBX 5).
bool ask_avx2()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & (bit_OSXSAVE | bit_AVX)) != (bit_OSXSAVE | bit_AVX))
        return false;
    std::uint32_t xcr0_low, xcr0_high;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    if ((xcr0_low & 6u) != 6u)
        return false;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) != 0;
}

// Not yet asked, no, yes; constant-initialised, and a race only asks twice.
enum Answer { kNotAsked, kWithout, kWith };
std::atomic<Answer> avx2{kNotAsked};

bool has_avx2()
{
    Answer answer = avx2.load(std::memory_order_relaxed);
    if (answer == kNotAsked) {
        answer = ask_avx2() ? kWith : kWithout;
        avx2.store(answer, std::memory_order_relaxed);
    }
    return answer == kWith;
}

} // namespace

const Kernel kAvx2Kernel = {"avx2", has_avx2, rgb_to_hsb, hsb_to_rgb, rgb_to_yiq, yiq_to_rgb,
                                 kScalarLoops.rgb_to_hsi, kScalarLoops.hsi_to_rgb};

} // namespace paletrix::batch

#endif
