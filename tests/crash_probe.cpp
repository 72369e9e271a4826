// Programs that end badly, for the test that the runner sees it: never part
// of the suite's own tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

volatile double zero = 0.0;
int *volatile nowhere = nullptr;

// The way a conversion that left the caller's floating-point state wrong
// ends a host: an unmasked exception, in a thread of the host's (where Wine
// has lost the exit code).
TEST(CrashProbe, Crashes) {
    std::thread thread([] {
#if defined(__SSE2__)
        _mm_setcsr(_mm_getcsr() & ~0x0200u);  // divide by zero unmasked
        volatile double quotient = 1.0 / zero;
        (void)quotient;
#endif
        *nowhere = 1;
    });
    thread.join();
}

// A program whose exit code says success although it never finished.
TEST(CrashProbe, ExitsEarly) { std::_Exit(0); }

}  // namespace
