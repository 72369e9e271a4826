// The floor library's exports and the records only it uses.
#ifndef PALETRIX_BENCH_FLOORS_H
#define PALETRIX_BENCH_FLOORS_H

#include "paletrix.h"

// The two components of a colour across the grey diagonal: what atan2 gets.
struct PlanePoint {
    double u, w;
};

struct SinCos {
    double sine, cosine;
};

typedef void(PALETRIX_CALL *FloorFpatanProc)(const PlanePoint *, double *);
typedef void(PALETRIX_CALL *FloorFsincosProc)(const HsiColor *, SinCos *);

extern "C" {
void PALETRIX_CALL FloorEmptyCall(const RgbColor *, HsbColor *);
void PALETRIX_CALL FloorRgbToHsv(const RgbColor *in, HsbColor *out);
void PALETRIX_CALL FloorHsvToRgb(const HsbColor *in, RgbColor *out);
void PALETRIX_CALL FloorMatrixForward(const RgbColor *in, YiqColor *out);
void PALETRIX_CALL FloorMatrixBack(const YiqColor *in, RgbColor *out);
void PALETRIX_CALL FloorFpatan(const PlanePoint *in, double *angle);
void PALETRIX_CALL FloorFsincos(const HsiColor *in, SinCos *out);
void PALETRIX_CALL PartAtan2(const PlanePoint *in, double *angle);
void PALETRIX_CALL PartScaledSinCos(const HsiColor *in, SinCos *out);
void PALETRIX_CALL PartFastScaledSinCos(const HsiColor *in, SinCos *out);
}

#endif
