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

/* The Machine field of a PE file's header: 0x14C for 32-bit x86, 0x8664
   for x86-64, 0 if the file cannot be read as one. */
static unsigned pe_machine(const char *path)
{
    unsigned char dos[64], pe[6];
    unsigned long offset;
    unsigned machine = 0;
    FILE *file = fopen(path, "rb");
    if (!file)
        return 0;
    if (fread(dos, 1, sizeof dos, file) == sizeof dos && dos[0] == 'M' && dos[1] == 'Z') {
        offset = (unsigned long)dos[60] | (unsigned long)dos[61] << 8
                 | (unsigned long)dos[62] << 16 | (unsigned long)dos[63] << 24;
        if (fseek(file, (long)offset, SEEK_SET) == 0 && fread(pe, 1, sizeof pe, file) == sizeof pe
            && memcmp(pe, "PE\0\0", 4) == 0)
            machine = (unsigned)pe[4] | (unsigned)pe[5] << 8;
    }
    fclose(file);
    return machine;
}

#  if defined(_WIN64)
#    define OWN_BITS 64
#    define OTHER_BITS 32
#    define OTHER_MACHINE 0x14Cu
#  else
#    define OWN_BITS 32
#    define OTHER_BITS 64
#    define OTHER_MACHINE 0x8664u
#  endif

/* The loader's reason in its own words ("%1" in them standing for the
   file) and, where the DLL that the search finds is built for the other
   bitness, which DLL this program needs. */
static void report_load_failure(void)
{
    DWORD error = GetLastError();
    char message[512], path[MAX_PATH];
    const char *insert;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                  error, 0, message, sizeof message, NULL);
    while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r'
                          || message[length - 1] == ' ' || message[length - 1] == '.'))
        --length;
    message[length] = '\0';
    if (length == 0)
        strcpy(message, "(no message)");
    insert = strstr(message, "%1");
    fprintf(stderr, "cannot load %s: error %lu: %.*s%s%s\n", LIBRARY_NAME, (unsigned long)error,
            (int)(insert ? insert - message : (int)strlen(message)), message,
            insert ? LIBRARY_NAME : "", insert ? insert + 2 : "");
    if (error == ERROR_BAD_EXE_FORMAT
        && SearchPathA(NULL, LIBRARY_NAME, NULL, sizeof path, path, NULL) > 0
        && pe_machine(path) == OTHER_MACHINE)
        fprintf(stderr, "%s is a %d-bit DLL; this program is %d-bit and needs the %d-bit %s\n",
                path, OTHER_BITS, OWN_BITS, OWN_BITS, LIBRARY_NAME);
}
#else
#  include <dlfcn.h>
/* Found beside this program through its run path. */
#  define LIBRARY_NAME "libpaletrix.so.0"
typedef void *Library;
static Library open_library(void) { return dlopen(LIBRARY_NAME, RTLD_NOW); }
static void *find_function(Library lib, const char *name) { return dlsym(lib, name); }
/* dlerror's text names the file and the reason. */
static void report_load_failure(void) { fprintf(stderr, "cannot load %s\n", dlerror()); }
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
        report_load_failure();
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
