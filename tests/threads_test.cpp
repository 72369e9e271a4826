// Eight threads at once, together converting every colour through all six
// functions, get byte for byte what one thread gets.
#include "output_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

TEST(Threads, EightThreadsGetWhatOneThreadGets)
{
    const Paletrix &lib = paletrix();
    // Thread t takes the reds t, t + 8, ...: the threads interleave over the
    // whole cube instead of working on neighbouring colours.
    std::uint64_t alone[kThreads], together[kThreads];
    for (int t = 0; t < kThreads; ++t)
        alone[t] = digest_of_every_output(lib, t, kThreads);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&lib, &together, t] { together[t] = digest_of_every_output(lib, t, kThreads); });
    for (std::thread &thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(together[t], alone[t]) << "thread " << t;
}

} // namespace
