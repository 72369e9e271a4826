// Each model's pair through the loaded library, one colour at a time, and
// the shape of its published cases.
#ifndef PALETRIX_TESTS_MODEL_CALLS_H
#define PALETRIX_TESTS_MODEL_CALLS_H

#include "library_under_test.h"
#include "test_support.h"

#include <ostream>

// An HSB record as plain ints: fields take any 16-bit value, and print.
struct Hsb {
    int hue, saturation, brightness;
    bool operator==(const Hsb &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Hsb &c)
{
    return os << "hsb(" << c.hue << ", " << c.saturation << ", " << c.brightness << ")";
}

// A colour's record and a record's colour, through one function of the
// loaded library.
template <typename Record, typename Forward>
Record forward(Forward Paletrix::*function, const Rgb &c)
{
    const RgbColor in = to_record(c);
    Record out;
    (paletrix().*function)(&in, &out);
    return out;
}

template <typename Record, typename Back>
Rgb back(Back Paletrix::*function, const Record &in)
{
    RgbColor out;
    (paletrix().*function)(&in, &out);
    return from_record(out);
}

inline Hsb to_hsb(const Rgb &c)
{
    const HsbColor out = forward<HsbColor>(&Paletrix::rgb_to_hsb, c);
    return {out.hue, out.saturation, out.brightness};
}

inline Rgb from_hsb(const Hsb &c)
{
    return back(&Paletrix::hsb_to_rgb, HsbColor{static_cast<unsigned short>(c.hue), static_cast<unsigned short>(c.saturation),
                                                static_cast<unsigned short>(c.brightness)});
}

inline YiqColor to_yiq(const Rgb &c) { return forward<YiqColor>(&Paletrix::rgb_to_yiq, c); }
inline Rgb from_yiq(const YiqColor &in) { return back(&Paletrix::yiq_to_rgb, in); }
inline HsiColor to_hsi(const Rgb &c) { return forward<HsiColor>(&Paletrix::rgb_to_hsi, c); }
inline Rgb from_hsi(const HsiColor &in) { return back(&Paletrix::hsi_to_rgb, in); }

// A model's published cases: a colour and its record, a record and its
// colour.
template <typename Record>
struct ForwardCase {
    Rgb in;
    Record out;
};

template <typename Record>
struct BackCase {
    Record in;
    Rgb out;
};

#endif
