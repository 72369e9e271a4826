/*
 * paletrix-convert: loads the library at run time, as hosts do, and converts
 * the colour given on the command line to HSB and back.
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
    void *forward_address, *back_address;
    ClrRgbToHsbProc rgb_to_hsb;
    ClrHsbToRgbProc hsb_to_rgb;
    RgbColor rgb, back;
    HsbColor hsb;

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
    forward_address = find_function(lib, "ClrRgbToHsb");
    back_address = find_function(lib, "ClrHsbToRgb");
    if (!forward_address || !back_address) {
        fprintf(stderr, "%s lacks the HSB functions\n", LIBRARY_NAME);
        return 1;
    }
    memcpy(&rgb_to_hsb, &forward_address, sizeof rgb_to_hsb);
    memcpy(&hsb_to_rgb, &back_address, sizeof hsb_to_rgb);

    rgb_to_hsb(&rgb, &hsb);
    hsb_to_rgb(&hsb, &back);
    printf("RGB %d, %d, %d -> HSB %d, %d, %d -> RGB %d, %d, %d\n", rgb.red, rgb.green, rgb.blue,
           hsb.hue, hsb.saturation, hsb.brightness, back.red, back.green, back.blue);
    return 0;
}
