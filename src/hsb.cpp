// The two HSB exports: the per-record code of hsb.h, which needs no
// floating-point state.
#include "hsb.h"

extern "C" void PALETRIX_CALL ClrRgbToHsb(const RgbColor *rgb, HsbColor *hsb) { paletrix::hsb::rgb_to_hsb(rgb, hsb); }

extern "C" void PALETRIX_CALL ClrHsbToRgb(const HsbColor *hsb, RgbColor *rgb) { paletrix::hsb::hsb_to_rgb(hsb, rgb); }
