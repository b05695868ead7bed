// The programs' hand-overs in a module that sleeps, as the page's does:
// each program sleeps, then hands over to the next by the exception that
// start_program throws, which is caught after the sleep. The stack must be
// where it was at the first program's start every time, or it runs out.
#include <emscripten/stack.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

#include "host_headless.h"
#include "platform.h"
#include "program.h"

namespace {

constexpr int hand_overs = 1000;

struct Starts {
    int count = 0;
    std::set<std::uintptr_t> stack_pointers;
};

// Sleeps in a frame of the module's own stack, as the game's loops do.
[[gnu::noinline]] void sleep_in_a_frame() {
    volatile char frame[256];
    frame[0] = 1;
    vx::platform::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    frame[1] = frame[0];
}

class Sleeper : public vx::Program {
public:
    Sleeper(vx::Host& host, Starts& starts, std::string next)
        : Program(host), starts_(starts), next_(std::move(next)) {}

    void run() override {
        starts_.stack_pointers.insert(emscripten_stack_get_current());
        if (++starts_.count > hand_overs) return;
        sleep_in_a_frame();
        start_program(next_);
    }

private:
    Starts& starts_;
    std::string next_;
};

TEST(WebModule, TheStackStaysWhereItWasOverAThousandHandOversAfterSleeps) {
    Starts starts;
    const vx::ProgramFactory factory = [&starts](const std::string& name, vx::Host& host) {
        return std::make_unique<Sleeper>(host, starts, name == "A" ? "B" : "A");
    };
    std::istringstream script;
    std::ostringstream out, err;
    vx::HeadlessOptions options;
    options.script_header = false;
    EXPECT_EQ(vx::run_headless(script, out, err, options, "A", factory), 0) << err.str();
    EXPECT_EQ(starts.count, hand_overs + 1);
    EXPECT_EQ(starts.stack_pointers.size(), 1u)
        << "the stack moved by " << *starts.stack_pointers.rbegin() - *starts.stack_pointers.begin() << " bytes";
}

}  // namespace

// A module that slept loses main's return value: the status goes by exit().
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::exit(RUN_ALL_TESTS());
}
