/*
 * Looks up the twelve batch functions by name in the library it is given and returns them together
 * as one PaletrixBatch, so that a caller works through the table whichever library stands behind
 * it.
 */
#include "batch_under_test.h"

#include "library_under_test.h"

PaletrixBatch bind_batch(void *library)
{
    // Filled by position: the order must follow PaletrixBatch's members, six array functions
    // first, then six image functions.
    return {
        bind_function<ClrRgbToHsbArrayProc>(library, "ClrRgbToHsbArray"),
        bind_function<ClrHsbToRgbArrayProc>(library, "ClrHsbToRgbArray"),
        bind_function<ClrRgbToYIQArrayProc>(library, "ClrRgbToYIQArray"),
        bind_function<ClrYIQToRgbArrayProc>(library, "ClrYIQToRgbArray"),
        bind_function<ClrRgbToHSIArrayProc>(library, "ClrRgbToHSIArray"),
        bind_function<ClrHSIToRgbArrayProc>(library, "ClrHSIToRgbArray"),
        bind_function<ClrImageToHsbProc>(library, "ClrImageToHsb"),
        bind_function<ClrHsbToImageProc>(library, "ClrHsbToImage"),
        bind_function<ClrImageToYIQProc>(library, "ClrImageToYIQ"),
        bind_function<ClrYIQToImageProc>(library, "ClrYIQToImage"),
        bind_function<ClrImageToHSIProc>(library, "ClrImageToHSI"),
        bind_function<ClrHSIToImageProc>(library, "ClrHSIToImage"),
    };
}
