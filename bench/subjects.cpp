/*
 * Prepares the inputs and subjects that the benchmarks time, and turns the timings into the
 * printed summary. The library itself writes the records of both input kinds, so the ways back
 * read what the ways there produce. Each subject is a closure that cycles a function pointer over
 * one field of the inputs; some are wrapped in a second closure that changes the thread's
 * floating-point state for a batch and then restores it. print_summary joins floors and peers to
 * their functions by text alone: stands_beside must equal the function's name, and the inputs'
 * names must agree.
 */
#include "subjects.h"

#include "every_colour.h"

#include <cfenv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {

// The records of the colours, as the library makes them.
Inputs make_inputs(const char *name, const std::vector<RgbColor> &colours, const Paletrix &lib)
{
    // The colours are copied in, and the five record vectors start empty and grow in step, so one
    // index means the same colour in all of them.
    Inputs in{name, colours, {}, {}, {}, {}, {}};
    for (const RgbColor &c : colours) {
        HsbColor hsb;
        YiqColor yiq;
        HsiColor hsi;
        lib.rgb_to_hsb(&c, &hsb);
        lib.rgb_to_yiq(&c, &yiq);
        lib.rgb_to_hsi(&c, &hsi);
        in.hsb.push_back(hsb);
        in.yiq.push_back(yiq);
        in.hsi.push_back(hsi);
        const double r = c.red, g = c.green, b = c.blue;
        // The divisors are the square roots of 6 and 2. Pure red (255, 0, 0) gives u = 510 / 2.449
        // = 208.2 and w = 0; pure green gives u = -104.1 and w = 180.3; a grey gives 0 for both.
        in.plane.push_back({((r * 2.0 - g) - b) / 2.449489742783178, (g - b) / 1.4142135623730951});
        // Greys have a NaN hue, which never reaches the sine.
        in.angles.push_back({hsi.hue != hsi.hue ? 0.0 : hsi.hue, hsi.saturation, hsi.intensity});
    }
    return in;
}

} // namespace

std::vector<RgbColor> random_colours(std::size_t count)
{
    std::vector<RgbColor> colours;
    // A fixed start makes the sequence repeat exactly, so separate runs time the same colours.
    std::uint32_t state = 0x2545F491u;
    for (std::size_t k = 0; k < count; ++k) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32 by definition. The
        // channels come from the top three bytes, and the lowest is dropped because the low bits
        // of such a generator repeat after short periods: bit 0 merely alternates.
        state = state * 1664525u + 1013904223u;
        colours.push_back(colour(static_cast<int>(state >> 24), static_cast<int>(state >> 16) & 0xFF,
                                 static_cast<int>(state >> 8) & 0xFF));
    }
    return colours;
}

namespace {

// A 256 x 256 image, row by row: red across, green down, blue falling along
// the diagonal; every sector and a line of greys.
std::vector<RgbColor> gradient_colours()
{
    // 256 * 256 = 65,536 colours, exactly the kInputs that cycle's index mask requires. Halving
    // the sum keeps blue within 0..255 without wrapping: 255 at the first pixel, 0 at the last.
    std::vector<RgbColor> colours;
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            colours.push_back(colour(column, row, 255 - (column + row) / 2));
    return colours;
}

// Runs `run` for a host that keeps flush-to-zero set (MXCSR bit 15), a
// setting the conversions put off and back on each call: beside the plain
// rows, what that load costs, and that a default host does not pay it.
std::function<void(const Inputs &, std::size_t)> with_flush_to_zero(std::function<void(const Inputs &, std::size_t)> run)
{
    // The state is switched once per batch, outside the loop of calls, so the switch itself is
    // spread over all the calls timed.
    return [run](const Inputs &in, std::size_t calls) {
        std::uint32_t saved;
        __asm__ volatile("stmxcsr %0" : "=m"(saved));
        // Setting one bit in the saved value keeps the host's rounding mode and exception masks as
        // they were.
        const std::uint32_t flushing = saved | 0x8000u;
        __asm__ volatile("ldmxcsr %0" : : "m"(flushing) : "memory");
        run(in, calls);
        // Restoring the whole register also discards any exception flags the batch raised, and
        // keeps the setting from leaking into the next subject timed on this thread.
        __asm__ volatile("ldmxcsr %0" : : "m"(saved) : "memory");
    };
}

struct NamedMode {
    int mode;
    const char *name;
};
const NamedMode kDirectedModes[] = {{FE_DOWNWARD, "downward"}, {FE_UPWARD, "upward"}, {FE_TOWARDZERO, "toward zero"}};

// `run` with the thread in rounding mode `mode`.
std::function<void(const Inputs &, std::size_t)> in_mode(int mode, std::function<void(const Inputs &, std::size_t)> run)
{
    // The mode is read on each run rather than at construction, so the thread gets back whatever
    // mode it had just before the batch.
    return [mode, run](const Inputs &in, std::size_t calls) {
        const int saved = std::fegetround();
        std::fesetround(mode);
        run(in, calls);
        std::fesetround(saved);
    };
}

// The records of the colours on the axes, green = blue or 2 red = green +
// blue with blue above green (hue +-pi/2 or pi), as ClrRgbToHSI writes
// them in `mode`: kInputs of them, evenly through all.
std::vector<HsiColor> axes_records(const Paletrix &p, int mode)
{
    std::vector<HsiColor> all;
    const int saved = std::fegetround();
    // Set before the library writes the records, because the rounding of their hues depends on the
    // mode.
    std::fesetround(mode);
    for_every_colour(0, 1, [&](const RgbColor &c) {
        const int r = c.red, g = c.green, b = c.blue;
        // Integers make both tests exact. (200, 50, 50) passes the first; (100, 50, 150) passes
        // the second, as 2 * 100 = 50 + 150. Greys fail both, so no record here has their NaN hue.
        if ((g == b && r != g) || (2 * r == g + b && b > g)) {
            HsiColor hsi;
            p.rgb_to_hsi(&c, &hsi);
            all.push_back(hsi);
        }
    });
    std::fesetround(saved);
    std::vector<HsiColor> picked;
    for (std::size_t k = 0; k < kInputs; ++k)
        picked.push_back(all[k * all.size() / kInputs]);
    return picked;
}

// Hues k 2^-32 of either sign, k up to 4096: sine about the angle, cosine
// about 1, on a boundary of their own.
std::vector<HsiColor> tiny_hue_records()
{
    // The multiplier is odd, so every 4096 successive k give each of 1..4096 once in scattered
    // order. k = 0 gives 2^-32; k = 1 gives 2654435761 % 4096 = 2481, so -2482 * 2^-32. The
    // largest size is 4096 * 2^-32 = 2^-20.
    std::vector<HsiColor> records;
    for (std::size_t k = 0; k < kInputs; ++k)
        records.push_back({static_cast<double>(1 + (k * 2654435761u) % 4096) * 0x1p-32 * (k % 2 ? -1.0 : 1.0),
                           100.0, 128.0});
    return records;
}

// ClrHSIToRgb over fixed records, whatever the kind of inputs.
std::function<void(const Inputs &, std::size_t)> over_records(std::vector<HsiColor> records, ClrHSIToRgbProc f)
{
    // The closure owns its records. There must be at least kInputs of them, since cycle masks its
    // index by kInputs - 1 and does not look at the vector's size.
    return [records = std::move(records), f](const Inputs &, std::size_t calls) {
        cycle<HsiColor, RgbColor>(records, calls, f);
    };
}

// The HSI pair where hosts set a directed mode, and ClrHSIToRgb where they
// send hues on boundaries.
void add_hsi_rows(std::vector<Subject> &subjects, const Paletrix &p)
{
    // The directed rows reuse the plain row's inputs, so a difference between them comes from the
    // rounding mode.
    const auto there = over<RgbColor, HsiColor>(&Inputs::rgb, p.rgb_to_hsi);
    for (const NamedMode &m : kDirectedModes)
        subjects.push_back({std::string("ClrRgbToHSI, ") + m.name, Role::kPart, "ClrRgbToHSI", in_mode(m.mode, there)});
    // These records were written in the mode the thread had when the inputs were built, not in the
    // mode timed here.
    const auto back = over<HsiColor, RgbColor>(&Inputs::hsi, p.hsi_to_rgb);
    for (const NamedMode &m : kDirectedModes)
        subjects.push_back({std::string("ClrHSIToRgb, ") + m.name, Role::kPart, "ClrHSIToRgb", in_mode(m.mode, back)});
    subjects.push_back({"ClrHSIToRgb, axes records", Role::kPart, "ClrHSIToRgb",
                        over_records(axes_records(p, FE_TONEAREST), p.hsi_to_rgb)});
    // Here the records are made and read back in the same mode. Each row walks the colours again
    // while the subjects are being built, before any timing.
    for (const NamedMode &m : kDirectedModes)
        subjects.push_back({std::string("ClrHSIToRgb, axes records, ") + m.name, Role::kPart, "ClrHSIToRgb",
                            in_mode(m.mode, over_records(axes_records(p, m.mode), p.hsi_to_rgb))});
    subjects.push_back({"ClrHSIToRgb, hues k 2^-32", Role::kPart, "ClrHSIToRgb",
                        over_records(tiny_hue_records(), p.hsi_to_rgb)});
    subjects.push_back({"ClrHSIToRgb, hues k 2^-32, upward", Role::kPart, "ClrHSIToRgb",
                        in_mode(FE_UPWARD, over_records(tiny_hue_records(), p.hsi_to_rgb))});
}

} // namespace

const std::vector<Inputs> &input_kinds(const Paletrix &lib)
{
    // Built on the first call with that call's library; later calls ignore their argument. Static
    // storage keeps pointers to these inputs valid until the program ends.
    static const std::vector<Inputs> kinds = {make_inputs("random", random_colours(kInputs), lib),
                                              make_inputs("gradient", gradient_colours(), lib)};
    return kinds;
}

std::vector<Subject> core_subjects(const LoadedLibraries &lib)
{
    const Paletrix &p = lib.paletrix;
    // The closures copy the function pointers, so they do not need lib to outlive this call. The
    // third entry must repeat a function's name letter for letter, or the summary will show no
    // floor for it.
    std::vector<Subject> subjects = {
        {"ClrRgbToHsb", Role::kFunction, "", over<RgbColor, HsbColor>(&Inputs::rgb, p.rgb_to_hsb)},
        {"ClrHsbToRgb", Role::kFunction, "", over<HsbColor, RgbColor>(&Inputs::hsb, p.hsb_to_rgb)},
        {"ClrRgbToYIQ", Role::kFunction, "", over<RgbColor, YiqColor>(&Inputs::rgb, p.rgb_to_yiq)},
        {"ClrYIQToRgb", Role::kFunction, "", over<YiqColor, RgbColor>(&Inputs::yiq, p.yiq_to_rgb)},
        {"ClrRgbToHSI", Role::kFunction, "", over<RgbColor, HsiColor>(&Inputs::rgb, p.rgb_to_hsi)},
        {"ClrHSIToRgb", Role::kFunction, "", over<HsiColor, RgbColor>(&Inputs::hsi, p.hsi_to_rgb)},
        {"empty exported call", Role::kEmptyCall, "", over<RgbColor, HsbColor>(&Inputs::rgb, lib.empty)},
        {"integer RGB to HSV", Role::kFloor, "ClrRgbToHsb", over<RgbColor, HsbColor>(&Inputs::rgb, lib.floor_rgb_to_hsv)},
        {"integer HSV to RGB", Role::kFloor, "ClrHsbToRgb", over<HsbColor, RgbColor>(&Inputs::hsb, lib.floor_hsv_to_rgb)},
        {"3x3 double matrix", Role::kFloor, "ClrRgbToYIQ", over<RgbColor, YiqColor>(&Inputs::rgb, lib.floor_matrix_forward)},
        {"3x3 matrix to bytes", Role::kFloor, "ClrYIQToRgb", over<YiqColor, RgbColor>(&Inputs::yiq, lib.floor_matrix_back)},
        {"bare fpatan", Role::kFloor, "ClrRgbToHSI", over<PlanePoint, double>(&Inputs::plane, lib.floor_fpatan)},
        {"bare fsincos", Role::kFloor, "ClrHSIToRgb", over<HsiColor, SinCos>(&Inputs::angles, lib.floor_fsincos)},
        {"own atan2 alone", Role::kPart, "ClrRgbToHSI", over<PlanePoint, double>(&Inputs::plane, lib.part_atan2)},
        {"own sin, cos x s alone", Role::kPart, "ClrHSIToRgb", over<HsiColor, SinCos>(&Inputs::angles, lib.part_scaled_sincos)},
        {"own sin, cos x s, double-double", Role::kPart, "ClrHSIToRgb", over<HsiColor, SinCos>(&Inputs::angles, lib.part_fast_scaled_sincos)},
        {"ClrRgbToYIQ, FTZ host", Role::kPart, "ClrRgbToYIQ", with_flush_to_zero(over<RgbColor, YiqColor>(&Inputs::rgb, p.rgb_to_yiq))},
        {"ClrYIQToRgb, FTZ host", Role::kPart, "ClrYIQToRgb", with_flush_to_zero(over<YiqColor, RgbColor>(&Inputs::yiq, p.yiq_to_rgb))},
    };
    add_hsi_rows(subjects, p);
    return subjects;
}

void warm_up(const std::vector<Subject> &subjects, const std::vector<Inputs> &kinds,
             std::chrono::milliseconds duration)
{
    const auto start = std::chrono::steady_clock::now();
    // The clock is read only between full passes over all subjects and kinds, so the warm-up can
    // overrun the duration by up to one pass.
    while (std::chrono::steady_clock::now() - start < duration)
        for (const Inputs &in : kinds)
            for (const Subject &s : subjects)
                s.run(in, kInputs);
}

double whole_job_seconds(const LoadedLibraries &lib)
{
    // A single pass with no median, so a burst of load during it shows in the figure.
    const auto start = std::chrono::steady_clock::now();
    convert_every_colour(lib.paletrix, 0, 1, [](const AllOutputs &out) {
        __asm__ volatile("" : : "r"(&out) : "memory"); // every output is used
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string run_label(const char *build)
{
    const char *disabled = std::getenv("PALETRIX_DISABLE_CPU_FEATURES");
    // An empty setting counts as none and leaves the heading plain.
    if (disabled == nullptr || *disabled == '\0')
        return build;
    return std::string(build) + ", PALETRIX_DISABLE_CPU_FEATURES=" + disabled;
}

void print_summary(const std::vector<Timing> &timings, double whole_job, const char *build)
{
    // Keyed by (function stood beside, inputs).
    using Key = std::tuple<std::string, std::string>;
    std::map<std::string, double> empty;
    // The pointers refer into timings, which must not change while the maps are in use.
    std::map<Key, const Timing *> floor_of, best_peer_of;
    for (const Timing &t : timings) {
        const Key key{t.stands_beside, t.inputs};
        if (t.role == Role::kEmptyCall)
            empty[t.inputs] = t.median_ns;
        if (t.role == Role::kFloor)
            floor_of[key] = &t;
        if (t.role == Role::kPeer) {
            // operator[] inserts a null pointer for a new key, hence the test for null before
            // comparing medians. The fastest peer wins, and on a tie the earlier one stays.
            const Timing *&best = best_peer_of[key];
            if (!best || t.median_ns < best->median_ns)
                best = &t;
        }
    }
    std::printf("\npaletrix benchmark summary (%s): ns per colour, median of repeated runs\n",
                run_label(build).c_str());
    std::printf("%-12s %-8s %8s %8s %7s  %-20s %6s  %-36s %6s\n", "function", "inputs", "median", "min", "/empty",
                "floor", "/floor", "best peer", "/peer");
    for (const Timing &t : timings) {
        if (t.role != Role::kFunction)
            continue;
        // The function's own name takes the place that stands_beside had when the maps were
        // filled.
        const Key key{t.name, t.inputs};
        const Timing *floor = floor_of.count(key) ? floor_of[key] : nullptr;
        const Timing *peer = best_peer_of.count(key) ? best_peer_of[key] : nullptr;
        // A filtered run may leave out the empty call or the floor: 0.00.
        const double empty_ns = empty.count(t.inputs) ? empty[t.inputs] : 0.0;
        // A median of 12 ns beside a floor of 8 ns prints as 1.50. Testing the divisor first
        // avoids dividing by zero when the empty call was filtered out.
        std::printf("%-12s %-8s %8.2f %8.2f %7.2f  %-20s %6.2f  %-36s ", t.name.c_str(), t.inputs.c_str(),
                    t.median_ns, t.min_ns, empty_ns > 0.0 ? t.median_ns / empty_ns : 0.0,
                    floor ? floor->name.c_str() : "-", floor ? t.median_ns / floor->median_ns : 0.0,
                    peer ? peer->name.c_str() : "(none found)");
        if (peer)
            std::printf("%6.2f\n", t.median_ns / peer->median_ns);
        else
            std::printf("%6s\n", "-");
    }
    // Despite its heading this list takes every role except kFunction, so the empty call and the
    // parts appear here too.
    std::printf("\n%-36s %-8s %8s %8s\n", "floors and peers", "inputs", "median", "min");
    for (const Timing &t : timings)
        if (t.role != Role::kFunction)
            std::printf("%-36s %-8s %8.2f %8.2f\n", t.name.c_str(), t.inputs.c_str(), t.median_ns, t.min_ns);
    std::printf("\nall six functions over all 16,777,216 colours, one thread: %.2f s\n", whole_job);
}
