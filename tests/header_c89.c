/* The public headers must stand alone as strict C89. */
#include "paletrix_batch.h"

/* Compiling is the whole check: one function uses records, function-pointer types and constants
   from the headers, with a prototype for compilers that warn without one. */
void paletrix_header_c89_check(void);
void paletrix_header_c89_check(void)
{
    RgbColor rgb;
    HsbColor hsb;
    /* Plain 0 is a null pointer constant, so no standard header is needed for NULL. */
    ClrRgbToHsbProc forward = 0;
    ClrHsbToRgbProc back = 0;
    ClrImageToHsbProc image_forward = 0;
    ClrHsbToRgbArrayProc array_back = 0;
    int layouts[4];
    rgb.red = rgb.green = rgb.blue = 0;
    hsb.hue = HUE_UNDEFINED;
    layouts[0] = PALETRIX_RGB;
    layouts[1] = PALETRIX_BGR;
    layouts[2] = PALETRIX_RGBA;
    layouts[3] = PALETRIX_BGRA + PALETRIX_KEEP_ALPHA;
    (void)forward;
    (void)back;
    (void)image_forward;
    (void)array_back;
    (void)rgb;
    (void)hsb;
    (void)layouts;
}
