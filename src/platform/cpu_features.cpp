#include "platform/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)

#  include <cpuid.h>

#  if defined(_WIN32)
#    include <windows.h>
#  else
#    include <cstdlib>
#  endif

namespace paletrix::cpu {

std::atomic<std::uint32_t> usable{0};

std::uint32_t detected()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 0;
    std::uint32_t features = 0;
    if ((ecx & bit_SSE4_1) != 0)
        features |= kSse41;
    // AVX (leaf 1 ECX 28) with OSXSAVE (27), and the system saving the SSE
    // and AVX state (XCR0 bits 1 and 2): what AVX2 and FMA also need.
    if ((ecx & (bit_OSXSAVE | bit_AVX)) != (bit_OSXSAVE | bit_AVX))
        return features;
    std::uint32_t xcr0_low, xcr0_high;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    if ((xcr0_low & 6u) != 6u)
        return features;
    features |= kAvx;
    if ((ecx & bit_FMA) != 0)
        features |= kFma;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) != 0)
        features |= kAvx2;
    return features;
}

namespace {

struct Name {
    const char *text;
    std::uint32_t features;
};

constexpr Name kNames[] = {
    {"sse41", kSse41}, {"avx", kAvx | kAvx2 | kFma}, {"avx2", kAvx2}, {"fma", kFma}, {"fma3", kFma},
};

bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [begin, end) spells name, in any case.
bool spells(const char *begin, const char *end, const char *name)
{
    for (; begin != end; ++begin, ++name)
        if (*name == '\0' || lower(*begin) != *name)
            return false;
    return *name == '\0';
}

// The variable's value, read once at load or on the first use.
#  if defined(_WIN32)
constexpr std::uint32_t kEveryFeature = kSse41 | kAvx | kAvx2 | kFma;

std::uint32_t disabled_by_environment()
{
    char value[kValueSize];
    const DWORD length = GetEnvironmentVariableA("PALETRIX_DISABLE_CPU_FEATURES", value, kValueSize);
    if (length >= kValueSize)
        return kEveryFeature;
    return length == 0 ? 0 : disabled_by(value);
}
#  else
std::uint32_t disabled_by_environment() { return disabled_by(std::getenv("PALETRIX_DISABLE_CPU_FEATURES")); }
#  endif

// At load, so that a later change of the variable changes nothing.
__attribute__((constructor)) void learn_at_load() { learn(); }

} // namespace

std::uint32_t disabled_by(const char *list)
{
    std::uint32_t features = 0;
    if (list == nullptr)
        return features;
    for (const char *begin = list; *begin != '\0';) {
        const char *end = begin;
        while (*end != '\0' && !is_separator(*end))
            ++end;
        for (const Name &name : kNames)
            if (spells(begin, end, name.text))
                features |= name.features;
        begin = *end == '\0' ? end : end + 1;
    }
    return features;
}

std::uint32_t learn()
{
    if (const std::uint32_t known = usable.load(std::memory_order_relaxed); (known & kKnown) != 0)
        return known;
    const std::uint32_t features = (detected() & ~disabled_by_environment()) | kKnown;
    usable.store(features, std::memory_order_relaxed);
    return features;
}

} // namespace paletrix::cpu

#endif
