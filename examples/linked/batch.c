/* Converts a short array through the batch library linked at build time,
   with no other target or package named, and each colour through the
   single call it brings with it: exits 0 when they agree with the
   published values. */
#include <paletrix_batch.h>

#include <stdio.h>

int main(void)
{
    const RgbColor in[2] = {{16, 32, 58}, {255, 0, 0}};
    HsbColor batch[2], single[2];
    int k, same = 1;

    ClrRgbToHsbArray(in, batch, 2);
    for (k = 0; k < 2; ++k) {
        ClrRgbToHsb(&in[k], &single[k]);
        same = same && batch[k].hue == single[k].hue && batch[k].saturation == single[k].saturation
               && batch[k].brightness == single[k].brightness;
    }
    printf("paletrix_batch %s: RGB %d, %d, %d -> HSB %d, %d, %d, as the single call gives\n", PALETRIX_VERSION,
           in[0].red, in[0].green, in[0].blue, batch[0].hue, batch[0].saturation, batch[0].brightness);
    return !(same && batch[0].hue == 217 && batch[0].saturation == 185 && batch[0].brightness == 58
             && batch[1].hue == 0 && batch[1].saturation == 255 && batch[1].brightness == 255);
}
