/* The public header must stand alone as strict C89. */
#include "paletrix.h"

void paletrix_header_c89_check(void);
void paletrix_header_c89_check(void)
{
    RgbColor rgb;
    HsbColor hsb;
    ClrRgbToHsbProc forward = 0;
    ClrHsbToRgbProc back = 0;
    rgb.red = rgb.green = rgb.blue = 0;
    hsb.hue = HUE_UNDEFINED;
    (void)forward;
    (void)back;
    (void)rgb;
    (void)hsb;
}
