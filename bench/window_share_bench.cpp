// What the game costs a player's machine: the game's executables in their
// window on a virtual X server (software rendering), each followed over 20 s
// of one state, once (a run takes half a minute, so these are not
// repeated):
//   - the share of one core the whole process used (user and system time of
//     all its threads, from /proc/PID/stat): in the static command-center
//     menu, in mission preparation, in combat at --fps 35;
//   - in combat, when each frame boundary came (the time each frame-hash
//     line arrived on the pipe), for the mean frame interval and the frames
//     over 1.5 times the interval;
// beside the minimal SDL loop run the same way, presenting the same 640 x 480
// frame at 35 fps and the same 320 x 200 frame at every clock tick into a
// window of the same size. The same three states again with --hires in a
// window of 1920 x 1440 (three times the combat view, six times the 320 x 200
// screens across), beside the minimal loop presenting the hi-res pictures
// of the fight (1920 x 1440, 35 fps) and of the mission preparation
// (1920 x 1200, each tick) into a window of that size.
//
// The menu and mission preparation runs write frame-hash lines, which show
// that the program stayed where it was (and, in the menu, that the picture
// did not change); hashing a 320 x 200 frame each tick costs about a
// thousandth of a core. Combat runs twice: with the lines for the timing,
// then without them for the CPU share, as hashing a 640 x 480 frame 35 times
// a second costs about a hundredth of a core.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_folders.h"
#include "bench_skip.h"
#include "child_process.h"
#include "host.h"
#include "virtual_display.h"

using vx::test::ChildProcess;

namespace {

using Clock = std::chrono::steady_clock;

// The program settles (starts up, draws its screen) before the span.
constexpr auto settle = std::chrono::seconds(3);
constexpr auto span = std::chrono::seconds(20);
// A frame boundary must come at least this often.
constexpr int boundary_timeout_ms = 2000;

constexpr double combat_interval = 1.0 / 35;

struct ProcessStat {
    bool running = false;
    double cpu_seconds = 0;  // user and system time, all threads
};

ProcessStat process_stat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Field 2 is the command in parentheses (it may hold blanks); field 3
    // the state, 14 and 15 the user and system time in clock ticks.
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return {};
    std::istringstream fields(text.substr(name_end + 1));
    std::string field, state;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 3) state = field;
        if (n == 14 || n == 15) ticks += std::stod(field);
    }
    return {state != "Z" && state != "X", ticks / static_cast<double>(sysconf(_SC_CLK_TCK))};
}

// What was seen of a process over the span.
struct Followed {
    double cpu_share = std::numeric_limits<double>::quiet_NaN();
    // Seconds from the span's start at which each frame-hash line arrived.
    std::vector<double> boundaries;
    // Different pictures among those boundaries.
    std::size_t pictures = 0;
    // Empty when the process ran the whole span in `program`.
    std::string error;
};

// Follows a child through the settling time and the span. With
// frame_lines, the child writes its frame-hash lines ("N PROGRAM HASH") on
// its standard output, each of which must name `program`.
Followed follow(ChildProcess& child, const std::string& program, bool frame_lines) {
    Followed f;
    std::set<std::string> hashes;
    // Takes the lines that come until `until`; false with f.error when one
    // is not the program's or none comes.
    auto take_lines = [&](Clock::time_point until, Clock::time_point start, bool keep) {
        while (Clock::now() < until) {
            const auto line = child.read_line(std::chrono::milliseconds(boundary_timeout_ms));
            if (!line) {
                f.error = program + " reached no frame boundary for 2 s, or ended";
                return false;
            }
            std::istringstream fields(*line);
            long long number = 0;
            std::string name, hash;
            fields >> number >> name >> hash;
            if (name != program) {
                f.error = "the program " + name + " ran instead of " + program;
                return false;
            }
            if (!keep) continue;
            f.boundaries.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            hashes.insert(hash);
        }
        return true;
    };
    const Clock::time_point begin = Clock::now();
    if (frame_lines && !take_lines(begin + settle, begin, false)) return f;
    if (!frame_lines) std::this_thread::sleep_until(begin + settle);
    const Clock::time_point start = Clock::now();
    const ProcessStat first = process_stat(child.pid());
    if (frame_lines && !take_lines(start + span, start, true)) return f;
    if (!frame_lines) std::this_thread::sleep_until(start + span);
    const ProcessStat last = process_stat(child.pid());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!first.running || !last.running) {
        f.error = program + " ended";
        return f;
    }
    f.cpu_share = (last.cpu_seconds - first.cpu_seconds) / seconds;
    f.pictures = hashes.size();
    return f;
}

// The game from `program` in its window, as a player starts it (with the
// delivered settings: detail 200, full sound, unpaced combat, and the host
// settings' defaults in a file of the game folder's), running on when the
// window has no focus, as there is no window manager to give it.
ChildProcess start_game(const std::string& program, std::vector<std::string> args, bool frame_lines) {
    args.insert(args.end(), {"--no-pause", "--seed", "1", "--config", "vx.ini"});
    if (frame_lines) args.insert(args.end(), {"--frame-hashes", "/dev/stdout"});
    return ChildProcess(program, args);
}

void end(ChildProcess& child) {
    // The window host takes SIGTERM as the window's close button.
    child.signal(SIGTERM);
    child.finish();
}

// One run of one iteration, whatever --benchmark_repetitions says.
void once(benchmark::internal::Benchmark* b) { b->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond); }

bool have_display(benchmark::State& state) {
    std::string why_not;
    if (VirtualDisplay::get(why_not)) return true;
    skip_benchmark(state, why_not);
    return false;
}

// The window options of the --hires runs.
const std::vector<std::string> hires_args = {"--hires", "--window-scale", "3"};

// A screen program's CPU share; the menu must not change its picture.
void window_screen(benchmark::State& state, const char* program, bool still, bool hires) {
    if (!have_display(state)) return;
    vx::test::GameFolder folder;
    write_files_for_every_program(folder);
    for (auto _ : state) {
        ChildProcess game = start_game(program, hires ? hires_args : std::vector<std::string>{}, true);
        const Followed f = follow(game, program, true);
        end(game);
        if (!f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        if (still && f.pictures != 1) {
            state.SkipWithError(("the picture changed: " + std::to_string(f.pictures) + " pictures").c_str());
            return;
        }
        state.counters["value"] = f.cpu_share;
        state.counters["boundaries"] = static_cast<double>(f.boundaries.size());
    }
}
BENCHMARK_CAPTURE(window_screen, menu, "VT_M", true, false)->Name("window_menu")->Apply(once);
BENCHMARK_CAPTURE(window_screen, mission_prep, "VX_M", false, false)->Name("window_mission_prep")->Apply(once);
BENCHMARK_CAPTURE(window_screen, menu_hires, "VT_M", true, true)->Name("window_menu_hires")->Apply(once);
BENCHMARK_CAPTURE(window_screen, mission_prep_hires, "VX_M", false, true)
    ->Name("window_mission_prep_hires")
    ->Apply(once);

// Combat at --fps 35: the frame timing from a run with frame-hash lines,
// then the CPU share from a run without them, which flies the same way
// (the same seed, no input) and so stays in combat as the first did.
void window_combat(benchmark::State& state, bool fullscreen, bool hires) {
    if (!have_display(state)) return;
    vx::test::GameFolder folder;
    write_files_for_every_program(folder);
    std::vector<std::string> args = {"--fps", "35"};
    if (fullscreen) args.push_back("--fullscreen");
    if (hires) args.insert(args.end(), hires_args.begin(), hires_args.end());
    for (auto _ : state) {
        ChildProcess timed = start_game("ZEK2", args, true);
        const Followed t = follow(timed, "ZEK2", true);
        end(timed);
        ChildProcess measured = start_game("ZEK2", args, false);
        const Followed m = follow(measured, "ZEK2", false);
        end(measured);
        const std::string error = !t.error.empty() ? t.error : m.error;
        if (!error.empty() || t.boundaries.size() < 2) {
            state.SkipWithError(error.empty() ? "no frames" : error.c_str());
            return;
        }
        int long_frames = 0;
        for (std::size_t i = 1; i < t.boundaries.size(); ++i)
            if (t.boundaries[i] - t.boundaries[i - 1] > 1.5 * combat_interval) ++long_frames;
        const double frames = static_cast<double>(t.boundaries.size() - 1);
        state.counters["value"] = m.cpu_share;
        state.counters["interval"] = (t.boundaries.back() - t.boundaries.front()) / frames;
        state.counters["frames"] = frames;
        state.counters["long_frames"] = long_frames;
    }
}
BENCHMARK_CAPTURE(window_combat, 1280x960, false, false)->Apply(once);
BENCHMARK_CAPTURE(window_combat, 1920x1080, true, false)->Apply(once);
BENCHMARK_CAPTURE(window_combat, hires_1920x1440, false, true)->Apply(once);

// The minimal SDL loop as a process of its own: this program, started to
// run only the loop (/proc/self/exe is read in the child before the exec).
void window_minimal_loop(benchmark::State& state, const char* mode, double rate) {
    if (!have_display(state)) return;
    for (auto _ : state) {
        ChildProcess loop("/proc/self/exe", {"--minimal-sdl-loop", mode, std::to_string(rate)});
        const auto ready = loop.read_line(std::chrono::seconds(30));
        Followed f;
        if (ready && *ready == "ready") f = follow(loop, "the minimal loop", false);
        else f.error = "the minimal loop showed no window";
        end(loop);
        if (!f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        state.counters["value"] = f.cpu_share;
    }
}
BENCHMARK_CAPTURE(window_minimal_loop, 640x480, "640x480", 35.0)->Apply(once);
BENCHMARK_CAPTURE(window_minimal_loop, 320x200, "320x200", 1 / vx::seconds_per_tick)->Apply(once);
BENCHMARK_CAPTURE(window_minimal_loop, 1920x1440, "1920x1440", 35.0)->Apply(once);
BENCHMARK_CAPTURE(window_minimal_loop, 1920x1200, "1920x1200", 1 / vx::seconds_per_tick)->Apply(once);

}  // namespace
