// The processor features the x86 paths take, asked once per library (both
// libraries carry this), less those PALETRIX_DISABLE_CPU_FEATURES names:
// a comma-, space- or tab-separated list of sse41, avx, avx2 and fma
// (fma3 too), in any case. Turning a feature off takes the portable path,
// which gives the same bits, so that a result can be reproduced and that
// path timed. An unknown name is ignored: a library cannot report it.
#ifndef PALETRIX_PLATFORM_CPU_FEATURES_H
#define PALETRIX_PLATFORM_CPU_FEATURES_H

#if defined(__i386__) || defined(__x86_64__)

#  include <atomic>
#  include <cstdint>

namespace paletrix::cpu {

enum Feature : std::uint32_t {
    kSse41 = 1u << 0,
    kAvx = 1u << 1, // with the system saving the AVX state
    kAvx2 = 1u << 2,
    kFma = 1u << 3,
};

// Set in the value once it is known; zero before, so that a path reading
// it early sees no feature. Constant-initialised; a race only asks twice.
inline constexpr std::uint32_t kKnown = 1u << 31;
extern std::atomic<std::uint32_t> usable;

#  if defined(_WIN32)
// The room for the variable's value on Windows: longer than any list of
// distinct names needs; a longer value turns every feature off rather than
// a part of them.
inline constexpr unsigned kValueSize = 256;
#  endif

// What cpuid and xgetbv report.
std::uint32_t detected();

// The features a PALETRIX_DISABLE_CPU_FEATURES value turns off (each with
// those that need it: avx takes avx2 and fma along); null names none.
std::uint32_t disabled_by(const char *list);

// The usable set, asked and stored the first time; out of every usual path.
[[gnu::noinline]] std::uint32_t learn();

// Whether the feature may be used, asking on the first call.
inline bool has(Feature feature)
{
    std::uint32_t features = usable.load(std::memory_order_relaxed);
    if ((features & kKnown) == 0)
        features = learn();
    return (features & feature) != 0;
}

} // namespace paletrix::cpu

#endif

#endif
