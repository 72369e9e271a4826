// The pairs (u, w) that the 16,777,216 colours give, and what ClrRgbToHSI
// computes for each pair, modelled step by step in MPFR: the inputs of the
// hue's and the sine and cosine's oracles, built once per mode.
#ifndef PALETRIX_TESTS_CHANNEL_PAIRS_H
#define PALETRIX_TESTS_CHANNEL_PAIRS_H

#include "colour_sweep.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <vector>

inline const double kGreyHue = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});

// One colour for each distinct pair (2R - G - B, G - B): u and w, and so
// hue and saturation, depend on nothing else.
struct Pairs {
    std::vector<Rgb> representative;
    std::vector<int> index; // by pair_key()
};

inline int pair_key(int r, int g, int b) { return (2 * r - g - b + 510) * 511 + (g - b + 255); }

inline const Pairs &pairs()
{
    static const Pairs p = [] {
        Pairs q;
        q.index.assign(1021 * 511, -1);
        for_every_channel_triple(0, 1, [&](int r, int g, int b) {
            int &slot = q.index[static_cast<std::size_t>(pair_key(r, g, b))];
            if (slot < 0) {
                slot = static_cast<int>(q.representative.size());
                q.representative.push_back({r, g, b});
            }
        });
        return q;
    }();
    return p;
}

// The index of a colour's pair in pairs().representative.
inline std::size_t pair_of(int r, int g, int b)
{
    return static_cast<std::size_t>(pairs().index[static_cast<std::size_t>(pair_key(r, g, b))]);
}

struct PlaneModel {
    double u, w, hue, saturation;
};

inline PlaneModel model_plane(const Rgb &c, const Mode &m)
{
    const mpfr_rnd_t rnd = m.mpfr;
    const double root6 = ieee_sqrt(6.0, rnd), root2 = ieee_sqrt(2.0, rnd);
    const double r = c.red, g = c.green, b = c.blue;
    PlaneModel p = {};
    p.u = ieee(ieee(ieee(r, Op::kMul, 2.0, rnd), Op::kSub, g, rnd), Op::kSub, b, rnd);
    p.u = ieee(p.u, Op::kDiv, root6, rnd);
    p.w = ieee(ieee(g, Op::kSub, b, rnd), Op::kDiv, root2, rnd);
    p.saturation = ieee_sqrt(ieee(ieee(p.u, Op::kMul, p.u, rnd), Op::kAdd, ieee(p.w, Op::kMul, p.w, rnd), rnd), rnd);
    if (p.u == 0.0 && p.w == 0.0) {
        p.hue = kGreyHue;
    } else if (p.u == 0.0 && p.w > 0.0) {
        p.hue = 0.0;
    } else {
        MpfrValue u(53), w(53), angle(64);
        mpfr_set_d(u.get(), p.u, MPFR_RNDN);
        mpfr_set_d(w.get(), p.w, MPFR_RNDN);
        mpfr_atan2(angle.get(), u.get(), w.get(), rnd);
        p.hue = ieee_double(angle.get(), rnd);
    }
    return p;
}

// The model of every pair in one mode (one of kModes), by pair_of().
inline const std::vector<PlaneModel> &plane_models(const Mode &m)
{
    static std::vector<PlaneModel> by_mode[std::size(kModes)];
    std::vector<PlaneModel> &models = by_mode[&m - kModes];
    if (models.empty()) {
        models.reserve(pairs().representative.size());
        for (const Rgb &c : pairs().representative)
            models.push_back(model_plane(c, m));
    }
    return models;
}

#endif
