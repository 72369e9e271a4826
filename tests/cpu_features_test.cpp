// PALETRIX_DISABLE_CPU_FEATURES (platform/cpu_features.h), through the
// library's objects linked in: what each value turns off, and that this
// process, like each library it loads, keeps only what its value leaves.
// tests/CMakeLists.txt runs it, with the digests, under each setting.
#include "batch/kernels.h"
#include "platform/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__i386__) || defined(__x86_64__)

namespace {

namespace cpu = paletrix::cpu;

struct DisabledCase {
    const char *list;
    std::uint32_t features;
};

constexpr std::uint32_t kAvxAndAfter = cpu::kAvx | cpu::kAvx2 | cpu::kFma;

const DisabledCase kDisabledCases[] = {
    {nullptr, 0},
    {"", 0},
    {"avx2", cpu::kAvx2},
    {"fma", cpu::kFma},
    {"fma3", cpu::kFma},
    {"sse41", cpu::kSse41},
    {"avx2,fma", cpu::kAvx2 | cpu::kFma},
    {"AVX2, Fma", cpu::kAvx2 | cpu::kFma},
    {"sse41\tavx2 fma", cpu::kSse41 | cpu::kAvx2 | cpu::kFma},
    {",,fma,", cpu::kFma},
    // AVX2 and FMA use the AVX state.
    {"avx", kAvxAndAfter},
    // Unknown names, prefixes and longer names of known ones, are ignored.
    {"avx512f,avx2", cpu::kAvx2},
    {"avx22,av,sse4,fma4,sse41x", 0},
    {"sse4.1", 0},
};

TEST(CpuFeatures, EachListTurnsOffWhatItNamesAndWhatNeedsIt)
{
    for (const DisabledCase &c : kDisabledCases)
        EXPECT_EQ(cpu::disabled_by(c.list), c.features) << '"' << (c.list ? c.list : "(null)") << '"';
}

// Whatever the variable of this run: the process keeps what the processor
// has less what it names, and the batch library's best kernel is AVX2
// exactly when AVX2 is kept.
TEST(CpuFeatures, TheProcessKeepsWhatTheVariableLeaves)
{
    const char *list = std::getenv("PALETRIX_DISABLE_CPU_FEATURES");
    std::uint32_t kept = cpu::detected() & ~cpu::disabled_by(list);
#  if defined(_WIN32)
    if (list != nullptr && std::strlen(list) >= cpu::kValueSize)
        kept = 0;
#  endif
    EXPECT_EQ(cpu::usable.load(), kept | cpu::kKnown) << "known at load";
    for (const cpu::Feature feature : {cpu::kSse41, cpu::kAvx, cpu::kAvx2, cpu::kFma})
        EXPECT_EQ(cpu::has(feature), (kept & feature) != 0) << feature;
    EXPECT_EQ(std::string(paletrix::batch::best_kernel().name) == "avx2", (kept & cpu::kAvx2) != 0)
        << "best kernel " << paletrix::batch::best_kernel().name;
}

} // namespace

#endif
