/*
 * paletrix-convert: loads the library at run time, as hosts do, and converts
 * the colour given on the command line to HSB, YIQ and HSI and back.
 *
 *     paletrix-convert 16 32 58
 */
#include "paletrix.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#  include <windows.h>
#  define LIBRARY_NAME "paletrix.dll"
typedef HMODULE Library;
static Library open_library(void) { return LoadLibraryA(LIBRARY_NAME); }
static void *find_function(Library lib, const char *name)
{
    FARPROC proc = GetProcAddress(lib, name);
    void *address;
    memcpy(&address, &proc, sizeof address);
    return address;
}
#else
#  include <dlfcn.h>
/* Found beside this program through its run path. */
#  define LIBRARY_NAME "libpaletrix.so.0"
typedef void *Library;
static Library open_library(void) { return dlopen(LIBRARY_NAME, RTLD_NOW); }
static void *find_function(Library lib, const char *name) { return dlsym(lib, name); }
#endif

/* Function pointers are copied, not cast, from the loader's void pointer. */
static int bind_function(Library lib, const char *name, void *proc, size_t size)
{
    void *address = find_function(lib, name);
    if (!address) {
        fprintf(stderr, "%s has no function %s\n", LIBRARY_NAME, name);
        return 0;
    }
    memcpy(proc, &address, size);
    return 1;
}

/* Every build prints the same text: C99 formatting on Windows too (the
   build sets __USE_MINGW_ANSI_STDIO), and a NaN without the sign that only
   some C libraries show. */
static void print_number(double value)
{
    if (value != value)
        fputs("nan", stdout);
    else
        printf("%.17g", value);
}

/* "MODEL a, b, c -> ", the start of a line. */
static void print_fields(const char *model, double a, double b, double c)
{
    printf("%s ", model);
    print_number(a);
    fputs(", ", stdout);
    print_number(b);
    fputs(", ", stdout);
    print_number(c);
    fputs(" -> ", stdout);
}

static int parse_channel(const char *text, unsigned char *channel)
{
    char *end;
    long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 255)
        return 0;
    *channel = (unsigned char)value;
    return 1;
}

int main(int argc, char **argv)
{
    Library lib;
    ClrRgbToHsbProc rgb_to_hsb;
    ClrHsbToRgbProc hsb_to_rgb;
    ClrRgbToYIQProc rgb_to_yiq;
    ClrYIQToRgbProc yiq_to_rgb;
    ClrRgbToHSIProc rgb_to_hsi;
    ClrHSIToRgbProc hsi_to_rgb;
    RgbColor rgb, back;
    HsbColor hsb;
    YiqColor yiq;
    HsiColor hsi;

    if (argc != 4 || !parse_channel(argv[1], &rgb.red) || !parse_channel(argv[2], &rgb.green)
        || !parse_channel(argv[3], &rgb.blue)) {
        fprintf(stderr, "usage: %s RED GREEN BLUE  (each 0..255)\n", argv[0]);
        return 2;
    }

    lib = open_library();
    if (!lib) {
        fprintf(stderr, "cannot load %s\n", LIBRARY_NAME);
        return 1;
    }
    if (!bind_function(lib, "ClrRgbToHsb", &rgb_to_hsb, sizeof rgb_to_hsb)
        || !bind_function(lib, "ClrHsbToRgb", &hsb_to_rgb, sizeof hsb_to_rgb)
        || !bind_function(lib, "ClrRgbToYIQ", &rgb_to_yiq, sizeof rgb_to_yiq)
        || !bind_function(lib, "ClrYIQToRgb", &yiq_to_rgb, sizeof yiq_to_rgb)
        || !bind_function(lib, "ClrRgbToHSI", &rgb_to_hsi, sizeof rgb_to_hsi)
        || !bind_function(lib, "ClrHSIToRgb", &hsi_to_rgb, sizeof hsi_to_rgb))
        return 1;

    printf("RGB %d, %d, %d\n", rgb.red, rgb.green, rgb.blue);

    rgb_to_hsb(&rgb, &hsb);
    hsb_to_rgb(&hsb, &back);
    printf("HSB %d, %d, %d -> RGB %d, %d, %d\n", hsb.hue, hsb.saturation, hsb.brightness,
           back.red, back.green, back.blue);

    rgb_to_yiq(&rgb, &yiq);
    yiq_to_rgb(&yiq, &back);
    print_fields("YIQ", yiq.y, yiq.i, yiq.q);
    printf("RGB %d, %d, %d\n", back.red, back.green, back.blue);

    rgb_to_hsi(&rgb, &hsi);
    hsi_to_rgb(&hsi, &back);
    print_fields("HSI", hsi.hue, hsi.saturation, hsi.intensity);
    printf("RGB %d, %d, %d\n", back.red, back.green, back.blue);
    return 0;
}
