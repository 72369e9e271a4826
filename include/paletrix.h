/*
 * paletrix.h -- single-colour conversions between 24-bit RGB and HSB, YIQ
 * and HSI.
 *
 * Every function converts one colour: it reads the record at its first
 * argument and fills the record at its second.  Records are never validated;
 * pointers are never checked.  The layouts below are part of the ABI and are
 * frozen (see docs/abi.md).
 *
 * This header is valid C89 and C++.
 */
#ifndef PALETRIX_H
#define PALETRIX_H

#define PALETRIX_VERSION_MAJOR 0
#define PALETRIX_VERSION_MINOR 1
#define PALETRIX_VERSION_PATCH 0
#define PALETRIX_VERSION "0.1.0"

/* The resource compiler reads only the version macros above. */
#ifndef RC_INVOKED

/* Preprocessed as a file of its own (cc -E -P paletrix.h), the header gives
   an FFI such as LuaJIT's or cffi its declarations: nothing includes it
   then, and it leaves out what an FFI cannot read (see below). */
#if defined(__INCLUDE_LEVEL__) && __INCLUDE_LEVEL__ == 0
#  define PALETRIX_FFI_DECLARATIONS
#else
#  include <stddef.h>
#endif

/* Hosts on Windows declare the functions caller-cleans (__cdecl) whatever
   their compiler's default calling convention is.  For an FFI the header
   leaves the convention to the FFI, whose default is cdecl: mingw-w64
   spells __cdecl as an __attribute__ that cffi cannot parse.  A host may
   define PALETRIX_CALL itself. */
#ifndef PALETRIX_CALL
#  if defined(_WIN32) && !defined(PALETRIX_FFI_DECLARATIONS)
#    define PALETRIX_CALL __cdecl
#  else
#    define PALETRIX_CALL
#  endif
#endif

/* The library's own build marks the exports; hosts need nothing. */
#if defined(PALETRIX_BUILDING) && !defined(_WIN32) && defined(__GNUC__)
#  define PALETRIX_API __attribute__((visibility("default")))
#else
#  define PALETRIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Hue value of a colour that has none (a grey).  An enumerator, not a
   macro, so that it survives preprocessing for an FFI (see above). */
enum { HUE_UNDEFINED = 32767 };

/* 3 bytes, red first. */
typedef struct RgbColor {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
} RgbColor;

/* 6 bytes, three little-endian unsigned 16-bit fields. */
typedef struct HsbColor {
    unsigned short hue;        /* degrees 0..359, or HUE_UNDEFINED */
    unsigned short saturation; /* 0..255 */
    unsigned short brightness; /* 0..255 */
} HsbColor;

/* 24 bytes, three doubles on the 0..255 scale of the channels. */
typedef struct YiqColor {
    double y;
    double i;
    double q;
} YiqColor;

/* 24 bytes, three doubles; hue in radians, NaN for a grey. */
typedef struct HsiColor {
    double hue;
    double saturation;
    double intensity;
} HsiColor;

/* The layouts are fixed: a compiler that pads them cannot use this ABI.
   FFIs cannot evaluate offsetof: their declarations go without. */
#ifndef PALETRIX_FFI_DECLARATIONS
typedef char paletrix_rgb_layout[(sizeof(RgbColor) == 3
    && offsetof(RgbColor, green) == 1 && offsetof(RgbColor, blue) == 2) ? 1 : -1];
typedef char paletrix_hsb_layout[(sizeof(HsbColor) == 6
    && offsetof(HsbColor, saturation) == 2
    && offsetof(HsbColor, brightness) == 4) ? 1 : -1];
typedef char paletrix_yiq_layout[(sizeof(YiqColor) == 24
    && offsetof(YiqColor, i) == 8 && offsetof(YiqColor, q) == 16) ? 1 : -1];
typedef char paletrix_hsi_layout[(sizeof(HsiColor) == 24
    && offsetof(HsiColor, saturation) == 8
    && offsetof(HsiColor, intensity) == 16) ? 1 : -1];
#endif

/* The exports, in ordinal order (1..6).  Every function reads its whole
   input and writes every field of its output; records may start at any
   byte address. */

/* HSI to RGB: hue 32767.0 or NaN gives the grey of the intensity; each
   channel is truncated toward zero and limited to 0..255, NaN giving 0. */
PALETRIX_API void PALETRIX_CALL ClrHSIToRgb(const HsiColor *hsi, RgbColor *rgb);
/* HSB to RGB: accepts every 16-bit value of every field. */
PALETRIX_API void PALETRIX_CALL ClrHsbToRgb(const HsbColor *hsb, RgbColor *rgb);
/* RGB to HSI: stores intensity first, then reads the channels again, so the
   input may overlap the output anywhere outside its intensity field. */
PALETRIX_API void PALETRIX_CALL ClrRgbToHSI(const RgbColor *rgb, HsiColor *hsi);
/* RGB to HSB: a grey gets hue HUE_UNDEFINED and saturation 0. */
PALETRIX_API void PALETRIX_CALL ClrRgbToHsb(const RgbColor *rgb, HsbColor *hsb);
/* RGB to YIQ: reads the channels afresh before each of y, i, q; the input
   must lie outside the output's y and i fields. */
PALETRIX_API void PALETRIX_CALL ClrRgbToYIQ(const RgbColor *rgb, YiqColor *yiq);
/* YIQ to RGB: each channel is truncated toward zero and limited to 0..255,
   NaN giving 0. */
PALETRIX_API void PALETRIX_CALL ClrYIQToRgb(const YiqColor *yiq, RgbColor *rgb);

/* Pointer types for hosts that bind the functions at run time. */
typedef void (PALETRIX_CALL *ClrHSIToRgbProc)(const HsiColor *, RgbColor *);
typedef void (PALETRIX_CALL *ClrHsbToRgbProc)(const HsbColor *, RgbColor *);
typedef void (PALETRIX_CALL *ClrRgbToHSIProc)(const RgbColor *, HsiColor *);
typedef void (PALETRIX_CALL *ClrRgbToHsbProc)(const RgbColor *, HsbColor *);
typedef void (PALETRIX_CALL *ClrRgbToYIQProc)(const RgbColor *, YiqColor *);
typedef void (PALETRIX_CALL *ClrYIQToRgbProc)(const YiqColor *, RgbColor *);

#ifdef __cplusplus
}
#endif

#endif /* RC_INVOKED */
#endif /* PALETRIX_H */
