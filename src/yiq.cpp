// RGB <-> YIQ: two fixed 3x3 maps in double precision, each product rounded
// before it is added, grouped exactly as written.
//
// ClrRgbToYIQ
//   reads the channels afresh for each of y, i, q, after storing the one
//   before: an output that overlaps the input behaves accordingly
//   white -> i = q = -2^-46, not 0; black -> +0.0 everywhere
// ClrYIQToRgb
//   NaN in any field               -> (0, 0, 0)
//   cancelling infinities          -> that channel NaN -> 0
//   intermediates beyond DBL_MAX   -> infinity at once (plain double
//                                     arithmetic, see docs/abi.md)
#include "paletrix.h"
#include "platform/fp_env.h"
#include "yiq.h"

namespace paletrix::yiq {

// Out of line: on the DLLs the fallback of yiq_x87.cpp's ClrRgbToYIQ.
[[gnu::noinline]] void rgb_to_yiq_in_computing_state(const RgbColor *rgb, YiqColor *yiq)
{
    const FpState fp = enter_computing_state();
    rgb_to_yiq(rgb, yiq);
    leave_computing_state(fp);
}

} // namespace paletrix::yiq

#if !defined(PALETRIX_YIQ_ON_X87)
extern "C" void PALETRIX_CALL ClrRgbToYIQ(const RgbColor *rgb, YiqColor *yiq)
{
    paletrix::yiq::rgb_to_yiq_in_computing_state(rgb, yiq);
}
#endif

extern "C" void PALETRIX_CALL ClrYIQToRgb(const YiqColor *yiq, RgbColor *rgb)
{
    const paletrix::FpState fp = paletrix::enter_computing_state();
    paletrix::yiq::yiq_to_rgb(yiq, rgb);
    paletrix::leave_computing_state(fp);
}
