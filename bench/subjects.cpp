#include "subjects.h"

#include "every_colour.h"

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>

namespace {

Workload make_workload(const LoadedLibraries &lib)
{
    Workload w;
    std::uint32_t state = 0x2545F491u;
    for (std::size_t k = 0; k < kInputs; ++k) {
        state = state * 1664525u + 1013904223u;
        const RgbColor c = {static_cast<unsigned char>(state >> 24), static_cast<unsigned char>(state >> 16),
                            static_cast<unsigned char>(state >> 8)};
        HsbColor hsb;
        YiqColor yiq;
        HsiColor hsi;
        lib.paletrix.rgb_to_hsb(&c, &hsb);
        lib.paletrix.rgb_to_yiq(&c, &yiq);
        lib.paletrix.rgb_to_hsi(&c, &hsi);
        w.rgb.push_back(c);
        w.hsb.push_back(hsb);
        w.yiq.push_back(yiq);
        w.hsi.push_back(hsi);
        const double r = c.red, g = c.green, b = c.blue;
        w.plane.push_back({((r * 2.0 - g) - b) / 2.449489742783178, (g - b) / 1.4142135623730951});
    }
    return w;
}

const Workload *the_workload = nullptr;

template <typename In, typename Out, typename F>
std::function<void(std::size_t)> cycling(const std::vector<In> &inputs, F f)
{
    return [&inputs, f](std::size_t calls) { cycle<In, Out>(inputs, calls, f); };
}

} // namespace

const Workload &workload() { return *the_workload; }

std::vector<Subject> core_subjects(const LoadedLibraries &lib)
{
    static const Workload w = make_workload(lib);
    the_workload = &w;
    // Greys have a NaN hue, which never reaches the sine; give the floor
    // the same angles as the function gets.
    static const std::vector<HsiColor> angles = [] {
        std::vector<HsiColor> a = w.hsi;
        for (HsiColor &c : a)
            if (c.hue != c.hue)
                c.hue = 0.0;
        return a;
    }();
    return {
        {"ClrRgbToHsb", Role::kFunction, "", cycling<RgbColor, HsbColor>(w.rgb, lib.paletrix.rgb_to_hsb)},
        {"ClrHsbToRgb", Role::kFunction, "", cycling<HsbColor, RgbColor>(w.hsb, lib.paletrix.hsb_to_rgb)},
        {"ClrRgbToYIQ", Role::kFunction, "", cycling<RgbColor, YiqColor>(w.rgb, lib.paletrix.rgb_to_yiq)},
        {"ClrYIQToRgb", Role::kFunction, "", cycling<YiqColor, RgbColor>(w.yiq, lib.paletrix.yiq_to_rgb)},
        {"ClrRgbToHSI", Role::kFunction, "", cycling<RgbColor, HsiColor>(w.rgb, lib.paletrix.rgb_to_hsi)},
        {"ClrHSIToRgb", Role::kFunction, "", cycling<HsiColor, RgbColor>(w.hsi, lib.paletrix.hsi_to_rgb)},
        {"empty exported call", Role::kEmptyCall, "", cycling<RgbColor, HsbColor>(w.rgb, lib.empty)},
        {"integer RGB to HSV", Role::kFloor, "ClrRgbToHsb", cycling<RgbColor, HsbColor>(w.rgb, lib.floor_rgb_to_hsv)},
        {"integer HSV to RGB", Role::kFloor, "ClrHsbToRgb", cycling<HsbColor, RgbColor>(w.hsb, lib.floor_hsv_to_rgb)},
        {"3x3 double matrix", Role::kFloor, "ClrRgbToYIQ", cycling<RgbColor, YiqColor>(w.rgb, lib.floor_matrix_forward)},
        {"3x3 matrix to bytes", Role::kFloor, "ClrYIQToRgb", cycling<YiqColor, RgbColor>(w.yiq, lib.floor_matrix_back)},
        {"bare fpatan", Role::kFloor, "ClrRgbToHSI", cycling<PlanePoint, double>(w.plane, lib.floor_fpatan)},
        {"bare fsincos", Role::kFloor, "ClrHSIToRgb", cycling<HsiColor, SinCos>(angles, lib.floor_fsincos)},
    };
}

void warm_up(const std::vector<Subject> &subjects)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300))
        for (const Subject &s : subjects)
            s.run(kInputs);
}

double whole_job_seconds(const LoadedLibraries &lib)
{
    const auto start = std::chrono::steady_clock::now();
    convert_every_colour(lib.paletrix, 0, 1, [](const AllOutputs &out) {
        __asm__ volatile("" : : "r"(&out) : "memory"); // every output is used
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print_summary(const std::vector<Timing> &timings, double whole_job, const char *build)
{
    double empty = 0.0;
    std::map<std::string, const Timing *> floor_of, best_peer_of;
    for (const Timing &t : timings) {
        if (t.role == Role::kEmptyCall)
            empty = t.median_ns;
        if (t.role == Role::kFloor)
            floor_of[t.stands_beside] = &t;
        if (t.role == Role::kPeer) {
            const Timing *&best = best_peer_of[t.stands_beside];
            if (!best || t.median_ns < best->median_ns)
                best = &t;
        }
    }
    std::printf("\npaletrix benchmark summary (%s): ns per colour, median of repeated runs\n", build);
    std::printf("%-12s %8s %8s %7s  %-22s %6s  %-30s %6s\n", "function", "median", "min", "/empty", "floor",
                "/floor", "best peer", "/peer");
    for (const Timing &t : timings) {
        if (t.role != Role::kFunction)
            continue;
        const Timing *floor = floor_of.count(t.name) ? floor_of[t.name] : nullptr;
        const Timing *peer = best_peer_of.count(t.name) ? best_peer_of[t.name] : nullptr;
        std::printf("%-12s %8.2f %8.2f %7.2f  %-22s %6.2f  %-30s ", t.name.c_str(), t.median_ns, t.min_ns,
                    t.median_ns / empty, floor ? floor->name.c_str() : "-",
                    floor ? t.median_ns / floor->median_ns : 0.0, peer ? peer->name.c_str() : "(none found)");
        if (peer)
            std::printf("%6.2f\n", t.median_ns / peer->median_ns);
        else
            std::printf("%6s\n", "-");
    }
    std::printf("\n%-36s %8s %8s\n", "floors and peers", "median", "min");
    for (const Timing &t : timings)
        if (t.role != Role::kFunction)
            std::printf("%-36s %8.2f %8.2f\n", t.name.c_str(), t.median_ns, t.min_ns);
    std::printf("\nall six functions over all 16,777,216 colours, one thread: %.2f s\n", whole_job);
}
