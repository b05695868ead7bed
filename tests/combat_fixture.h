#pragma once
// A combat program on a small stand-in host, in a temporary game folder with
// its own data files: tests set the world, run one step or one frame, and
// look at the world, the surface, the files and the sounds started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "combat.h"
#include "control.h"
#include "game_texts.h"
#include "test_folders.h"

namespace vx::test {

// A host whose clock moves only when the program waits for a tick. Keys,
// mouse and joystick are set by the test; sounds are recorded as `fm N`
// and `wav NAME RATE`.
class StandInHost : public Host {
public:
    std::int64_t clock_ticks() override { return ticks; }
    void wait_tick() override {
        ++ticks;
        ++waits;
        boundary();
    }
    void frame_boundary() override {
        ++unpaced;
        boundary();
    }
    MouseReading mouse() override { return pointer; }
    void set_pointer_mode(PointerMode mode) override { pointer_mode = mode; }
    void reset_pointer() override {}  // the test places the pointer itself
    void show_pointer(bool visible) override { pointer_shown = visible; }
    int joystick_axis(int n) override { return axes[n & 3]; }
    bool joystick_button(int n) override {
        if (n != 0) return false;
        const bool was = button_pressed;
        button_pressed = false;
        return was;
    }
    void opl_write(int, int) override {}
    void fm_effect_started(int effect) override { sounds.push_back("fm " + std::to_string(effect)); }
    void play_samples(const std::string& name, int requested_rate, double, std::vector<std::uint8_t>) override {
        sounds.push_back("wav " + name + " " + std::to_string(requested_rate));
    }
    void stop_samples() override {}
    std::string blaster() override { return blaster_text; }
    std::uint32_t random_seed() override { return 12345; }
    void program_started(const std::string&, const Program&) override {}
    void show_fatal(const std::string&) override {}

    // Called at every frame boundary, paced or not (a test may give keys there).
    std::function<void()> at_boundary;

    std::int64_t ticks = 1000;
    int waits = 0;
    int unpaced = 0;
    MouseReading pointer{320, 240, 0};
    PointerMode pointer_mode = PointerMode::absolute;
    bool pointer_shown = true;
    int axes[4] = {0, 0, 0, 0};
    bool button_pressed = false;
    std::string blaster_text = "A220 I5 D1 T4";
    std::vector<std::string> sounds;

private:
    void boundary() {
        if (at_boundary) at_boundary();
    }
};

class CombatTest : public ::testing::Test {
protected:
    CombatTest() {
        folder.write("VX.CFG", settings_text(50, 2, 0, 0));
        folder.write("MISSION.DAT", mission_text(0, {3}, 0));
        folder.write("PILOT.DAT", "ACE   \r\n");
        folder.write("CURRENT.VTX", " 1003 \r\n");
        folder.write("VORANTEX.sfx", silent_effects_text());
        for (const char* wav : {"S.WAV", "AFT.WAV", "REV.WAV", "EXP.WAV"})
            folder.write(wav, std::string(44, '\0') + std::string(64, '\x80'));
    }

    // A combat program after its start-up, with the sounds of the start-up
    // forgotten.
    CombatProgram& started() {
        combat = std::make_unique<CombatProgram>(host);
        combat->start_up();
        host.sounds.clear();
        return *combat;
    }

    // Runs the action and returns the program it started, "" if none.
    static std::string program_started_by(const std::function<void()>& action) {
        try {
            action();
        } catch (const ProgramSwitch& next) {
            return next.name;
        }
        return "";
    }

    // Puts keys into the buffer one at a time, one at each frame boundary.
    void keys_at_boundaries(std::vector<std::string> keys) {
        auto queue = std::make_shared<std::vector<std::string>>(std::move(keys));
        host.at_boundary = [this, queue] {
            if (!queue->empty()) {
                host.keys().push(queue->front());
                queue->erase(queue->begin());
            }
        };
    }

    int pixel(float x, float y) { return host.surface().read_pixel(x, y); }

    // An empty game folder: each test writes the files it needs.
    GameFolder folder{GameFolder::Files::none};
    StandInHost host;
    std::unique_ptr<CombatProgram> combat;
};

}  // namespace vx::test
