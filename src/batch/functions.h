// The twelve functions of paletrix_batch.h, one row each, in the order of
// their ordinals in paletrix_batch.def. Each place that lists them (the
// library's work and exports, the tests' bindings and forced kernels, the
// check of the export tables) expands this list, so none can miss one.
//
// PALETRIX_BATCH_FUNCTIONS(ARRAY, FROM_IMAGE, TO_IMAGE) expands
//   ARRAY(Name, loop, In, Out)        Name(const In *, Out *, size_t), the work
//                                     loop##_array, the kernel's loop `loop`
//   FROM_IMAGE(Name, work, loop, Out) Name(pixels, stride, width, height,
//                                     layout, Out *), the kernel's loop `loop`
//   TO_IMAGE(Name, work, loop, In)    Name(const In *, pixels, stride, width,
//                                     height, layout, alpha), likewise
// where Name##Proc is its pointer type, and the field of a table of the
// functions is named `loop` for an array, `work` for an image.
#ifndef PALETRIX_BATCH_FUNCTIONS_H
#define PALETRIX_BATCH_FUNCTIONS_H

// clang-format off
#define PALETRIX_BATCH_FUNCTIONS(ARRAY, FROM_IMAGE, TO_IMAGE)      \
    ARRAY(ClrRgbToHsbArray, rgb_to_hsb, RgbColor, HsbColor)         \
    ARRAY(ClrHsbToRgbArray, hsb_to_rgb, HsbColor, RgbColor)         \
    ARRAY(ClrRgbToYIQArray, rgb_to_yiq, RgbColor, YiqColor)         \
    ARRAY(ClrYIQToRgbArray, yiq_to_rgb, YiqColor, RgbColor)         \
    ARRAY(ClrRgbToHSIArray, rgb_to_hsi, RgbColor, HsiColor)         \
    ARRAY(ClrHSIToRgbArray, hsi_to_rgb, HsiColor, RgbColor)         \
    FROM_IMAGE(ClrImageToHsb, image_to_hsb, rgb_to_hsb, HsbColor)   \
    TO_IMAGE(ClrHsbToImage, hsb_to_image, hsb_to_rgb, HsbColor)     \
    FROM_IMAGE(ClrImageToYIQ, image_to_yiq, rgb_to_yiq, YiqColor)   \
    TO_IMAGE(ClrYIQToImage, yiq_to_image, yiq_to_rgb, YiqColor)     \
    FROM_IMAGE(ClrImageToHSI, image_to_hsi, rgb_to_hsi, HsiColor)   \
    TO_IMAGE(ClrHSIToImage, hsi_to_image, hsi_to_rgb, HsiColor)
// clang-format on

#endif
