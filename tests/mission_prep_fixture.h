#pragma once
// A mission-preparation program built on a headless host in a fresh game
// folder, for tests that set its state, call one step and look at the result.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host_headless.h"
#include "mission_prep.h"
#include "test_support.h"

namespace vx::test {

// A headless host that lets a test look at every frame boundary and, when it
// wants, stand in for the mouse.
class WatchedHost : public HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void wait_tick() override {
        // A step that never ends fails its test instead of hanging it.
        if (++ticks > tick_limit)
            throw std::runtime_error("the program ran past " + std::to_string(tick_limit) + " ticks");
        if (on_tick) on_tick();
        HeadlessHost::wait_tick();
    }
    MouseReading mouse() override { return held_mouse ? *held_mouse : HeadlessHost::mouse(); }

    int ticks = 0;
    int tick_limit = 20000;
    std::function<void()> on_tick;
    std::optional<MouseReading> held_mouse;
};

class MissionPrepTest : public ::testing::Test {
protected:
    // Builds the program on a headless host whose script first carries out
    // `commands` (one boundary at a time where they say `run`), then lets the
    // system run on, so every wait of the step under test passes.
    void build(const std::string& commands = "", std::uint32_t seed = 1234) {
        prog.reset();
        host.reset();
        script = std::make_unique<std::istringstream>(commands + "run 100000000\n");
        HeadlessOptions options;
        options.seed = seed;
        host = std::make_unique<WatchedHost>(*script, out, err, options);
        prog = std::make_unique<MissionPrepProgram>(*host);
        screen().set_mode(ScreenMode::low);
        prog->set_mission_palette();
        prog->set_roster_names();
        prog->roster_of_the_day();
        prog->init_star_field();
        prog->init_tunnel();
    }

    // build() plus the whole start-up (BLASTER, effects, settings, mode).
    void start(const std::string& commands = "", std::uint32_t seed = 1234) {
        build(commands, seed);
        prog->start_up();
    }

    Surface& screen() const { return host->surface(); }

    // True when text row `row` from `column` shows `text`: the lit pixels of
    // those cells are exactly those of the text printed on a blank surface,
    // whatever colours a shading gave them.
    bool shows(int row, int column, const std::string& text) const {
        Surface reference;
        reference.set_mode(screen().mode());
        reference.set_text_cursor(row, column);
        reference.print_text(text, false);
        const int h = screen().cell_height();
        for (int y = (row - 1) * h; y < row * h; ++y)
            for (int x = (column - 1) * 8; x < (column - 1 + static_cast<int>(text.size())) * 8; ++x) {
                const bool lit = screen().read_pixel(static_cast<float>(x), static_cast<float>(y)) != 0;
                const bool wanted = reference.read_pixel(static_cast<float>(x), static_cast<float>(y)) != 0;
                if (lit != wanted) return false;
            }
        return true;
    }

    // The text row as read_text_cell sees it, from `column`, `length` cells.
    std::string row_text(int row, int column, int length) const {
        std::string text;
        for (int c = column; c < column + length; ++c) text += static_cast<char>(screen().read_text_cell(row, c));
        return text;
    }

    void point_at(int x, int y) {
        prog->pointer_x = x;
        prog->pointer_y = y;
    }

    GameFolder folder;
    std::unique_ptr<std::istringstream> script;
    std::ostringstream out, err;
    std::unique_ptr<WatchedHost> host;
    std::unique_ptr<MissionPrepProgram> prog;
};

}  // namespace vx::test
