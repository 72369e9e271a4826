// An export that does nothing, with the signature of a conversion, in a
// library built like paletrix: the cost of the call itself.
#include "paletrix.h"

#if defined(_WIN32)
#  define EMPTY_EXPORT __declspec(dllexport)
#else
#  define EMPTY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" EMPTY_EXPORT void PALETRIX_CALL PaletrixEmptyCall(const RgbColor *, HsbColor *);

extern "C" EMPTY_EXPORT void PALETRIX_CALL PaletrixEmptyCall(const RgbColor *, HsbColor *) {}
