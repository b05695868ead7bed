// Runs every benchmark, then prints the figures of the game side by side
// with what each is compared with: the measured value, the comparison, their
// ratio and the ratio it must stay within. Each benchmark's value is the
// lowest of its repetitions (--benchmark_repetitions), the one least
// disturbed by whatever else the machine was doing. A figure whose
// benchmark could not run says why.
//
//   vx_bench --minimal-sdl-loop 640x480|320x200|1920x1440|1920x1200 RATE
// runs only the minimal SDL loop, for its CPU share (window_share_bench).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "host.h"
#include "minimal_sdl_loop.h"

namespace {

// What a benchmark's value is read from.
enum class Measure {
    cpu,  // CPU time per iteration, seconds
    real,  // real (or manually timed) time per iteration, seconds
    counter,  // one of the benchmark's counters, as it is
};

struct Side {
    const char* benchmark;  // nullptr: a fixed value
    Measure measure = Measure::cpu;
    double fixed = 0;
    const char* counter = "value";
    // A benchmark whose value (the same measure) is taken off, for a gain.
    const char* minus = nullptr;
};

struct Figure {
    const char* what;
    Side ours;
    Side comparison;
    const char* comparison_name;
    // The ratio ours / comparison must stay at or below this; 0 when the
    // measured value has a limit of its own instead.
    double reach;
    // Divides both sides' values before printing (pixels per iteration for
    // per-pixel figures); a counter of each side's benchmark, or none.
    const char* per = nullptr;
    const char* unit = "s";
    // The measured value must stay below this (when reach is 0).
    double limit = 0;
    // The ratio must stay within 1 +- tolerance (when reach and limit are 0).
    double tolerance = 0;
};

constexpr Side bench(const char* name, Measure measure = Measure::cpu) { return {name, measure, 0}; }
constexpr Side gain(const char* slower, const char* faster) { return {slower, Measure::cpu, 0, "value", faster}; }
constexpr Side fixed(double value) { return {nullptr, Measure::cpu, value}; }
constexpr Side counter(const char* name, const char* counter_name = "value") {
    return {name, Measure::counter, 0, counter_name};
}

// Units of Figure::unit besides seconds: bytes, a share of one core, a count.
constexpr const char* unit_bytes = "B";
constexpr const char* unit_share = "%";
constexpr const char* unit_count = "";

const Figure figures[] = {
    {"worst-case combat frame, one core", bench("combat_frame_worst_case_fight"), fixed(1.0 / 35),
     "frame budget 1/35 s", 0.02},
    {"  the same, fighters at the velocity limit", bench("combat_frame_worst_case_fight_at_limit"), fixed(1.0 / 35),
     "frame budget 1/35 s", 0.02},
    {"  the same drifting, --hires at 1920x1440 (x3)", bench("combat_frame_worst_case_fight_hires3"), fixed(1.0 / 35),
     "frame budget 1/35 s", 0.05},
    {"  at the velocity limit, --hires 1920x1440 (x3)", bench("combat_frame_worst_case_fight_at_limit_hires3"),
     fixed(1.0 / 35), "frame budget 1/35 s", 0.05},
    {"present 640x480 to ARGB8888", bench("present_convert/640x480"), bench("present_sdl_blit/640x480"),
     "SDL_BlitSurface", 0.5},
    {"present 640x480 to ARGB8888", bench("present_convert/640x480"), bench("present_memcpy/640x480"),
     "memcpy of the output", 1.5},
    {"present 320x200 to ARGB8888", bench("present_convert/320x200"), bench("present_sdl_blit/320x200"),
     "SDL_BlitSurface", 0.5},
    {"present 320x200 to ARGB8888", bench("present_convert/320x200"), bench("present_memcpy/320x200"),
     "memcpy of the output", 1.5},
    // The other kernels, for machines that take them (no reach: the game
    // takes the fastest this CPU runs).
    {"  640x480 by the pair table", bench("present_convert_kernel/640x480/pairs"), bench("present_memcpy/640x480"),
     "memcpy of the output", 0},
    {"  640x480 by byte shuffles (SSSE3)", bench("present_convert_kernel/640x480/shuffles"),
     bench("present_memcpy/640x480"), "memcpy of the output", 0},
    {"  640x480 by byte permutes (AVX-512 VBMI)", bench("present_convert_kernel/640x480/permutes"),
     bench("present_memcpy/640x480"), "memcpy of the output", 0},
    {"  320x200 by the pair table", bench("present_convert_kernel/320x200/pairs"), bench("present_memcpy/320x200"),
     "memcpy of the output", 0},
    {"  320x200 by byte shuffles (SSSE3)", bench("present_convert_kernel/320x200/shuffles"),
     bench("present_memcpy/320x200"), "memcpy of the output", 0},
    {"  320x200 by byte permutes (AVX-512 VBMI)", bench("present_convert_kernel/320x200/permutes"),
     bench("present_memcpy/320x200"), "memcpy of the output", 0},
    {"window present, 640x480 in 1280x960", bench("present_window/640x480/1280x960", Measure::real),
     bench("present_minimal_loop/640x480/1280x960", Measure::real), "minimal SDL loop", 1.0},
    {"window present, 320x200 in 1280x960", bench("present_window/320x200/1280x960", Measure::real),
     bench("present_minimal_loop/320x200/1280x960", Measure::real), "minimal SDL loop", 1.0},
    {"window present, 640x480 in 1920x1080", bench("present_window/640x480/1920x1080", Measure::real),
     bench("present_minimal_loop/640x480/1920x1080", Measure::real), "minimal SDL loop", 1.0},
    {"window present, 320x200 in 1920x1080", bench("present_window/320x200/1920x1080", Measure::real),
     bench("present_minimal_loop/320x200/1920x1080", Measure::real), "minimal SDL loop", 1.0},
    {"window present, --hires 1920x1440 of 640x480", bench("present_window_hires/640x480x3/1920x1440", Measure::real),
     bench("present_minimal_loop/1920x1440", Measure::real), "minimal SDL loop, 1920x1440", 1.0},
    {"draw_line, long random lines, per pixel", bench("lines_draw_line"), bench("lines_sdl_software_renderer"),
     "SDL software renderer, 8-bit", 1.0, "pixels"},
    {"draw_line, the game's lines, per line", bench("lines_draw_line_game"), bench("lines_bresenham_game"),
     "plain integer Bresenham", 1.0, "lines"},
    {"the worst-case frame's lines, at the limit", bench("frame_lines_draw_line"), bench("frame_lines_plain_loop"),
     "a plain loop, the same pixels", 1.0},
    {"  what the line paths save, of that frame", gain("frame_lines_plain_loop", "frame_lines_draw_line"),
     bench("combat_frame_worst_case_fight_at_limit"), "the frame at the limit", 0},
    {"fill_box", bench("boxes_fill_box"), bench("boxes_memset"), "memset of the same spans", 1.1},
    {"fill_box", bench("boxes_fill_box"), bench("boxes_sdl_fill_rect"), "SDL_FillRect", 1.1},
    {"FM at 48000 Hz, nine channels, per s of audio", bench("fm_mixer_nine_channels"), fixed(1.0),
     "one second, one core", 0.05},
    {"  the same, nothing sounding", bench("fm_mixer_silent"), bench("fm_mixer_nine_channels"),
     "nine channels sounding", 0},
    {"export of a fight to WebM (VP9, Opus), 1280x960", bench("export_fight/container:0"), fixed(0.25),
     "a quarter second (4x real time)", 1.0, "seconds"},
    {"  FFmpeg's encoding alone, the same frames", bench("export_encode_only/container:0"),
     bench("export_fight/container:0"), "the whole export", 0, "seconds"},
    {"export of a fight to MP4 (H.264, AAC), 1280x960", bench("export_fight/container:1"), fixed(0.25),
     "a quarter second (4x real time)", 1.0, "seconds"},
    {"  FFmpeg's encoding alone, the same frames", bench("export_encode_only/container:1"),
     bench("export_fight/container:1"), "the whole export", 0, "seconds"},
    {"hand-over to VT_M", bench("handover_in_process/VT_M", Measure::real),
     bench("handover_new_process/VT_M", Measure::real), "a new process", 0, nullptr, "s", 0.005},
    {"hand-over to VX_M", bench("handover_in_process/VX_M", Measure::real),
     bench("handover_new_process/VX_M", Measure::real), "a new process", 0, nullptr, "s", 0.005},
    {"hand-over to ZEK2", bench("handover_in_process/ZEK2", Measure::real),
     bench("handover_new_process/ZEK2", Measure::real), "a new process", 0, nullptr, "s", 0.005},
    {"hand-over to ZEK_D", bench("handover_in_process/ZEK_D", Measure::real),
     bench("handover_new_process/ZEK_D", Measure::real), "a new process", 0, nullptr, "s", 0.005},
    {"peak resident size, road through all four", counter("memory_road_peak_resident"), fixed(64.0 * 1024 * 1024),
     "64 MiB", 1.0, nullptr, unit_bytes},
    {"CPU share, static command-center menu", counter("window_menu"), fixed(1.0), "one core", 0.05, nullptr,
     unit_share},
    {"CPU share, mission preparation", counter("window_mission_prep"), counter("window_minimal_loop/320x200"),
     "minimal loop, 320x200 a tick", 1.0, nullptr, unit_share},
    {"CPU share, combat --fps 35", counter("window_combat/1280x960"), counter("window_minimal_loop/640x480"),
     "minimal loop, 640x480 35 fps", 1.0, nullptr, unit_share},
    {"combat frame interval, mean of 20 s", counter("window_combat/1280x960", "interval"), fixed(1.0 / 35), "1/35 s", 0,
     nullptr, "s", 0, 0.005},
    {"full screen 1920x1080, frame interval", counter("window_combat/1920x1080", "interval"), fixed(1.0 / 35), "1/35 s",
     0, nullptr, "s", 0, 0.005},
    {"  frames over 1.5 x 1/35 s in 20 s", counter("window_combat/1920x1080", "long_frames"),
     counter("window_combat/1920x1080", "frames"), "frames in 20 s", 0, nullptr, unit_count, 1},
    {"  CPU share", counter("window_combat/1920x1080"), fixed(1.0), "one core", 1.0, nullptr, unit_share},
    {"CPU share, menu, --hires 1920x1440", counter("window_menu_hires"), fixed(1.0), "one core", 0.05, nullptr,
     unit_share},
    {"CPU share, mission prep, --hires 1920x1440", counter("window_mission_prep_hires"),
     counter("window_minimal_loop/1920x1200"), "minimal loop, 1920x1200 a tick", 1.0, nullptr, unit_share},
    {"CPU share, combat 35 fps, --hires 1920x1440", counter("window_combat/hires_1920x1440"),
     counter("window_minimal_loop/1920x1440"), "minimal loop, 1920x1440 35 fps", 1.0, nullptr, unit_share},
    {"  frame interval, mean of 20 s", counter("window_combat/hires_1920x1440", "interval"), fixed(1.0 / 35), "1/35 s",
     0, nullptr, "s", 0, 0.005},
};

// Keeps the lowest value of every benchmark's repetitions.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Value {
        double cpu = std::numeric_limits<double>::infinity();
        double real = std::numeric_limits<double>::infinity();
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (run.error_occurred) {
                errors.emplace(name, run.error_message);
                continue;
            }
            Value& v = values[name];
            const double to_seconds = 1.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            v.cpu = std::min(v.cpu, run.GetAdjustedCPUTime() * to_seconds);
            v.real = std::min(v.real, run.GetAdjustedRealTime() * to_seconds);
            for (const auto& [counter, value] : run.counters) {
                auto [at, fresh] = v.counters.emplace(counter, value.value);
                if (!fresh) at->second = std::min(at->second, value.value);
            }
        }
    }

    std::map<std::string, Value> values;
    // Why a benchmark did not give a value (its first repetition's word).
    std::map<std::string, std::string> errors;
};

// A value with a unit prefix: 3.2 ms, 41 MiB, 4.5 %, 12.
std::string with_unit(double value, const std::string& unit) {
    char text[64];
    if (unit == unit_bytes) {
        std::snprintf(text, sizeof text, "%.1f MiB", value / (1024.0 * 1024.0));
        return text;
    }
    if (unit == unit_share) {
        std::snprintf(text, sizeof text, "%.3g %%", value * 100);
        return text;
    }
    if (unit == unit_count) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    const char* prefix = "";
    double shown = value;
    if (value < 1e-6) {
        shown = value * 1e9;
        prefix = "n";
    } else if (value < 1e-3) {
        shown = value * 1e6;
        prefix = "u";
    } else if (value < 1) {
        shown = value * 1e3;
        prefix = "m";
    }
    std::snprintf(text, sizeof text, "%.3g %s%s", shown, prefix, unit.c_str());
    return text;
}

// One benchmark's value as the side reads it, NaN when it did not run.
double benchmark_value(const SummaryReporter& reporter, const char* benchmark, const Side& side, const char* per) {
    const auto found = reporter.values.find(benchmark);
    if (found == reporter.values.end()) return std::numeric_limits<double>::quiet_NaN();
    const SummaryReporter::Value& v = found->second;
    double value = std::numeric_limits<double>::quiet_NaN();
    if (side.measure == Measure::cpu) value = v.cpu;
    if (side.measure == Measure::real) value = v.real;
    if (side.measure == Measure::counter && v.counters.count(side.counter)) value = v.counters.at(side.counter);
    if (per) {
        const auto count = v.counters.find(per);
        value = count != v.counters.end() && count->second > 0 ? value / count->second
                                                               : std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

// The value of one side, or NaN when its benchmark did not run.
double side_value(const SummaryReporter& reporter, const Side& side, const char* per) {
    if (!side.benchmark) return side.fixed;
    const double value = benchmark_value(reporter, side.benchmark, side, per);
    return side.minus ? value - benchmark_value(reporter, side.minus, side, per) : value;
}

// Why a side has no value: its benchmark's error, or empty when it was not
// run at all (filtered out).
std::string side_error(const SummaryReporter& reporter, const Side& side) {
    for (const char* benchmark : {side.benchmark, side.minus}) {
        if (!benchmark) continue;
        const auto found = reporter.errors.find(benchmark);
        if (found != reporter.errors.end()) return found->second;
    }
    return {};
}

void print_summary(const SummaryReporter& reporter) {
    std::printf("\n%-44s %12s   %-30s %12s %8s %8s  %s\n", "figure", "measured", "compared with", "", "ratio", "reach",
                "");
    for (const Figure& f : figures) {
        const double ours = side_value(reporter, f.ours, f.per);
        const double theirs = side_value(reporter, f.comparison, f.per);
        if (std::isnan(ours) || std::isnan(theirs)) {
            std::string why = side_error(reporter, f.ours);
            if (why.empty()) why = side_error(reporter, f.comparison);
            // A benchmark that was skipped says "skipped: ..."; any other
            // error is a failure.
            if (!why.empty())
                std::printf("%-44s %s%s\n", f.what, why.rfind("skipped", 0) == 0 ? "" : "FAILED: ", why.c_str());
            continue;
        }
        const double ratio = ours / theirs;
        // Per pixel, per line: the counter's name without its plural s.
        const std::string per = f.per ? std::string(f.per) : std::string();
        const std::string unit = f.per ? std::string(f.unit) + "/" + per.substr(0, per.size() - 1) : f.unit;
        char reach[24] = "-";
        const char* verdict = "";
        if (f.reach > 0) {
            std::snprintf(reach, sizeof reach, "%.3g", f.reach);
            verdict = ratio <= f.reach ? "reached" : "SHORT";
        } else if (f.limit > 0) {
            std::snprintf(reach, sizeof reach, "< %s", with_unit(f.limit, f.unit).c_str());
            verdict = ours < f.limit ? "reached" : "SHORT";
        } else if (f.tolerance > 0) {
            std::snprintf(reach, sizeof reach, "1+-%.3g", f.tolerance);
            verdict = std::abs(ratio - 1) <= f.tolerance ? "reached" : "SHORT";
        }
        std::printf("%-44s %12s   %-30s %12s %8.3f %8s  %s\n", f.what, with_unit(ours, unit).c_str(), f.comparison_name,
                    with_unit(theirs, unit).c_str(), ratio, reach, verdict);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--minimal-sdl-loop") == 0)
        return run_minimal_sdl_loop(argv[2], std::atof(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_summary(reporter);
    return 0;
}
