/* Converts one colour through the library linked at build time and checks
   the published values: exits 0 when they match. */
#include <paletrix.h>

#include <stdio.h>

int main(void)
{
    const RgbColor in = {16, 32, 58};
    HsbColor hsb;
    RgbColor back;

    ClrRgbToHsb(&in, &hsb);
    ClrHsbToRgb(&hsb, &back);
    printf("paletrix %s: RGB %d, %d, %d -> HSB %d, %d, %d -> RGB %d, %d, %d\n", PALETRIX_VERSION,
           in.red, in.green, in.blue, hsb.hue, hsb.saturation, hsb.brightness,
           back.red, back.green, back.blue);
    return !(hsb.hue == 217 && hsb.saturation == 185 && hsb.brightness == 58
             && back.red == 16 && back.green == 32 && back.blue == 58);
}
