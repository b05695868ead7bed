// Hand-over: from start_program in one program to the first frame boundary
// of the next, in the same process on the headless host, beside starting a
// new process of the next program and waiting for its first frame boundary
// (the runner answers its first command there).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "bench_folders.h"
#include "child_process.h"
#include "control.h"
#include "host_headless.h"
#include "program.h"
#include "programs.h"

using vx::test::ChildProcess;

namespace {

using Clock = std::chrono::steady_clock;

// The headless host, stopping the system at the first frame boundary and
// noting when it was reached.
class FirstBoundaryHost : public vx::HeadlessHost {
public:
    FirstBoundaryHost(std::istream& script, std::ostream& out, std::ostream& err)
        : HeadlessHost(script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5}) {}
    // Both hooks end the run, so whichever the next program calls first sets the time.
    void wait_tick() override { reached(); }
    void frame_boundary() override { reached(); }
    Clock::time_point boundary_at;

private:
    // Reads the clock before throwing, so that unwinding the program is not counted. The exception
    // gets control out of the running program; its 0 sets this end apart from a failed hand-over,
    // which the benchmark tells by a nonzero result of run_system.
    [[noreturn]] void reached() {
        boundary_at = Clock::now();
        throw vx::SystemEnd{0};
    }
};

// A program that hands over to `next` at once, noting when.
class HandOver : public vx::Program {
public:
    HandOver(vx::Host& host, std::string next, Clock::time_point& started_at)
        : Program(host), next_(std::move(next)), started_at_(started_at) {}
    void run() override {
        // Taken before the call, so the hand-over itself is measured.
        started_at_ = Clock::now();
        start_program(next_);
    }

private:
    std::string next_;
    // Refers to the benchmark's local, since run_system gets this object through a unique_ptr and
    // the time is read after it returns.
    Clock::time_point& started_at_;
};

void handover_in_process(benchmark::State& state, const char* next) {
    vx::test::GameFolder folder;
    // Written once ahead of the loop, so iterations share the folder and this work falls outside
    // the measured time.
    write_files_for_every_program(folder);
    for (auto _ : state) {
        std::istringstream script;
        std::ostringstream out, err;
        FirstBoundaryHost host(script, out, err);
        Clock::time_point started_at;
        // The name HAND_OVER yields the local class; any other name, so also `next`, goes to
        // make_program.
        const auto factory = [&](const std::string& name, vx::Host& h) -> std::unique_ptr<vx::Program> {
            if (name == "HAND_OVER") return std::make_unique<HandOver>(h, next, started_at);
            return vx::make_program(name, h);
        };
        if (vx::run_system(host, "HAND_OVER", factory) != 0) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(("the hand-over to " + std::string(next) + " failed: " + err.str()).c_str());
            break;
        }
        // Host and stream set-up stay out of the reported time: 0.00025 s between the two stamps
        // is shown as 250 us.
        state.SetIterationTime(std::chrono::duration<double>(host.boundary_at - started_at).count());
    }
}
BENCHMARK_CAPTURE(handover_in_process, VT_M, "VT_M")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(handover_in_process, VX_M, "VX_M")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(handover_in_process, ZEK2, "ZEK2")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(handover_in_process, ZEK_D, "ZEK_D")->UseManualTime()->Unit(benchmark::kMicrosecond);

void handover_new_process(benchmark::State& state, const char* next) {
    vx::test::GameFolder folder;
    write_files_for_every_program(folder);
    for (auto _ : state) {
        // Starts before ChildProcess is constructed, so the cost of creating the process counts.
        const Clock::time_point started_at = Clock::now();
        ChildProcess child(next, {"--headless", "--script", "-", "--seed", "5"});
        child.send("program\n");
        bool answered = false;
        // Other output before the answer is passed over; if the output ends first, answered stays
        // false.
        while (auto line = child.read_line()) {
            if (*line == next) {
                answered = true;
                break;
            }
        }
        // Taken before quit is sent, so the child's shutdown is not measured.
        const Clock::time_point boundary_at = Clock::now();
        child.send("quit\n");
        child.finish();
        // Checked after finish, so that finish is called on the failing path too.
        if (!answered) {
            state.SkipWithError(("no answer from a new " + std::string(next)).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(boundary_at - started_at).count());
    }
}
BENCHMARK_CAPTURE(handover_new_process, VT_M, "VT_M")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(handover_new_process, VX_M, "VX_M")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(handover_new_process, ZEK2, "ZEK2")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(handover_new_process, ZEK_D, "ZEK_D")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
