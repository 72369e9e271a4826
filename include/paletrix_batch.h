/*
 * paletrix_batch.h -- whole arrays and images of colours, converted by the
 * companion library paletrix_batch (paletrix_batch.dll, libpaletrix_batch.so).
 *
 * Each element gets exactly the bits the single call of paletrix.h gives
 * it, in the caller's rounding mode; the library computes the same code,
 * entering its floating-point state once per call instead of once per
 * colour.  It depends on no other library: it carries the conversions
 * itself.  Nothing is validated but the layout and alpha arguments;
 * pointers are never checked.  See docs/abi.md, "The batch library".
 *
 * This header is valid C89 and C++.
 */
#ifndef PALETRIX_BATCH_H
#define PALETRIX_BATCH_H

#include "paletrix.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Byte order of an image's pixels: three colour bytes, or four with the
   alpha byte last. */
enum {
    PALETRIX_RGB = 0,  /* 3 bytes: red, green, blue */
    PALETRIX_BGR = 1,  /* 3 bytes: blue, green, red (a 24-bit DIB) */
    PALETRIX_RGBA = 2, /* 4 bytes: red, green, blue, alpha (an ImageData) */
    PALETRIX_BGRA = 3  /* 4 bytes: blue, green, red, alpha (a 32-bit DIB) */
};

/* The alpha argument that leaves the destination's alpha bytes as they are. */
enum { PALETRIX_KEEP_ALPHA = -1 };

/* Arrays: out[k] is the single call's result for in[k], k < count.  count
   0 does nothing; nothing outside out[0..count) is written; records may
   start at any byte address; in and out must not overlap. */
PALETRIX_API void PALETRIX_CALL ClrRgbToHsbArray(const RgbColor *rgb, HsbColor *hsb, size_t count);
PALETRIX_API void PALETRIX_CALL ClrHsbToRgbArray(const HsbColor *hsb, RgbColor *rgb, size_t count);
PALETRIX_API void PALETRIX_CALL ClrRgbToYIQArray(const RgbColor *rgb, YiqColor *yiq, size_t count);
PALETRIX_API void PALETRIX_CALL ClrYIQToRgbArray(const YiqColor *yiq, RgbColor *rgb, size_t count);
PALETRIX_API void PALETRIX_CALL ClrRgbToHSIArray(const RgbColor *rgb, HsiColor *hsi, size_t count);
PALETRIX_API void PALETRIX_CALL ClrHSIToRgbArray(const HsiColor *hsi, RgbColor *rgb, size_t count);

/* Images of 8-bit pixels in one of the layouts above: row y starts at
   pixels + y * stride (a negative stride walks a bottom-up bitmap from its
   top row), pixel x at x times the pixel's size into it.  The way there
   writes width * height packed records, row after row; the way back writes
   the three colour bytes of each pixel and, where the layout has alpha,
   the alpha byte as `alpha` (0..255) or not at all (PALETRIX_KEEP_ALPHA).
   Bytes between a row's last pixel and the next row are never touched.
   An unknown layout, or an alpha other than PALETRIX_KEEP_ALPHA and
   0..255, and the call reads and writes nothing.  The pixels and the
   records must not overlap, nor (on the way back) the rows one another. */
PALETRIX_API void PALETRIX_CALL ClrImageToHsb(const unsigned char *pixels, ptrdiff_t stride, size_t width,
                                              size_t height, int layout, HsbColor *hsb);
PALETRIX_API void PALETRIX_CALL ClrHsbToImage(const HsbColor *hsb, unsigned char *pixels, ptrdiff_t stride,
                                              size_t width, size_t height, int layout, int alpha);
PALETRIX_API void PALETRIX_CALL ClrImageToYIQ(const unsigned char *pixels, ptrdiff_t stride, size_t width,
                                              size_t height, int layout, YiqColor *yiq);
PALETRIX_API void PALETRIX_CALL ClrYIQToImage(const YiqColor *yiq, unsigned char *pixels, ptrdiff_t stride,
                                              size_t width, size_t height, int layout, int alpha);
PALETRIX_API void PALETRIX_CALL ClrImageToHSI(const unsigned char *pixels, ptrdiff_t stride, size_t width,
                                              size_t height, int layout, HsiColor *hsi);
PALETRIX_API void PALETRIX_CALL ClrHSIToImage(const HsiColor *hsi, unsigned char *pixels, ptrdiff_t stride,
                                              size_t width, size_t height, int layout, int alpha);

/* Pointer types for hosts that bind the functions at run time. */
typedef void (PALETRIX_CALL *ClrRgbToHsbArrayProc)(const RgbColor *, HsbColor *, size_t);
typedef void (PALETRIX_CALL *ClrHsbToRgbArrayProc)(const HsbColor *, RgbColor *, size_t);
typedef void (PALETRIX_CALL *ClrRgbToYIQArrayProc)(const RgbColor *, YiqColor *, size_t);
typedef void (PALETRIX_CALL *ClrYIQToRgbArrayProc)(const YiqColor *, RgbColor *, size_t);
typedef void (PALETRIX_CALL *ClrRgbToHSIArrayProc)(const RgbColor *, HsiColor *, size_t);
typedef void (PALETRIX_CALL *ClrHSIToRgbArrayProc)(const HsiColor *, RgbColor *, size_t);
typedef void (PALETRIX_CALL *ClrImageToHsbProc)(const unsigned char *, ptrdiff_t, size_t, size_t, int, HsbColor *);
typedef void (PALETRIX_CALL *ClrHsbToImageProc)(const HsbColor *, unsigned char *, ptrdiff_t, size_t, size_t, int, int);
typedef void (PALETRIX_CALL *ClrImageToYIQProc)(const unsigned char *, ptrdiff_t, size_t, size_t, int, YiqColor *);
typedef void (PALETRIX_CALL *ClrYIQToImageProc)(const YiqColor *, unsigned char *, ptrdiff_t, size_t, size_t, int, int);
typedef void (PALETRIX_CALL *ClrImageToHSIProc)(const unsigned char *, ptrdiff_t, size_t, size_t, int, HsiColor *);
typedef void (PALETRIX_CALL *ClrHSIToImageProc)(const HsiColor *, unsigned char *, ptrdiff_t, size_t, size_t, int, int);

#ifdef __cplusplus
}
#endif

#endif /* PALETRIX_BATCH_H */
