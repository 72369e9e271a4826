// The HSB rules written out step by step, in 64-bit arithmetic with the
// 32-, 16- and 8-bit wraps made explicit: the reference the library's
// branch-free arithmetic is checked against.
#ifndef PALETRIX_TESTS_HSB_MODEL_H
#define PALETRIX_TESTS_HSB_MODEL_H

#include "paletrix.h"

#include <cstdint>

inline HsbColor hsb_forward_model(int red, int green, int blue)
{
    enum { kRed, kGreen, kBlue };
    const int channel[3] = {red, green, blue};
    // (a) red ranks above blue on a tie; (b)-(d) green is the middle
    // whenever it ties.
    const int high = blue > red ? kBlue : kRed, low = blue > red ? kRed : kBlue;
    int largest = high, middle = kGreen, smallest = low;
    if (green < channel[low]) {
        smallest = kGreen;
        middle = low;
    } else if (green > channel[high]) {
        largest = kGreen;
        middle = high;
    }
    const int max = channel[largest], d = max - channel[smallest];
    const auto field = [](long long v) { return static_cast<unsigned short>(v); };
    if (d == 0)
        return {HUE_UNDEFINED, 0, field(max)};
    const auto rounded = [d](int offset, int difference) { return offset + (60 * difference + d / 2) / d; };
    long long hue = 0;
    if (largest == kRed)
        hue = middle == kGreen ? rounded(0, green - blue) : rounded(300, red - blue);
    else if (largest == kGreen)
        hue = middle == kRed ? rounded(60, green - red) : rounded(120, blue - red);
    else
        hue = middle == kGreen ? rounded(180, blue - green) : rounded(240, red - green);
    return {field(hue > 359 ? 359 : hue), field((255 * d + max / 2) / max), field(max)};
}

inline RgbColor hsb_back_model(const HsbColor &c)
{
    const std::int64_t v = c.brightness, s = c.saturation;
    std::int64_t h = c.hue;
    const auto rgb = [](std::int64_t r, std::int64_t g, std::int64_t b) {
        return RgbColor{static_cast<unsigned char>(r & 0xFF), static_cast<unsigned char>(g & 0xFF),
                        static_cast<unsigned char>(b & 0xFF)};
    };
    if (h == HUE_UNDEFINED || s == 0)
        return rgb(v, v, v);
    if (h > 360)
        h -= 360;
    std::int64_t dividend = (v * s + 127) & 0xFFFFFFFF; // 32-bit two's complement
    if (dividend >= 0x80000000)
        dividend -= 0x100000000;
    const std::int64_t p = (dividend / 255) & 0xFFFF; // truncating division
    const std::int64_t m = (v - p) & 0xFFFF;
    const std::int64_t f = (p * (h % 60) + 30) / 60;
    switch (h / 60) {
    case 1: return rgb(v - f, v, m);
    case 2: return rgb(m, v, m + f);
    case 3: return rgb(m, v - f, v);
    case 4: return rgb(m + f, m, v);
    case 5: return rgb(v, m, v - f);
    default: return rgb(v, m + f, m);
    }
}

#endif
