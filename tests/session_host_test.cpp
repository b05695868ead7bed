// The session layer shared by the backends: a backend that supplies only raw
// readings gets a recording that replays headless to the same pictures, with
// the joystick latch, the seed and BLASTER readings and the program changes
// taken care of by the layer.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "host_headless.h"
#include "session_host.h"
#include "test_support.h"

namespace vx {
namespace {

// Prints every reading the programs can take on a text row at each boundary,
// so that a reading that differs in a replay changes the picture. Reads the
// BLASTER text and resets the pointer at its start; hands over to `next` on
// the key n and ends the system on q. Unpaced frames, or tick waits.
class Readings : public Program {
public:
    Readings(Host& host, std::string next, bool unpaced) : Program(host), next_(std::move(next)), unpaced_(unpaced) {}

    void run() override {
        host.reset_pointer();
        screen.set_text_cursor(1, 1);
        screen.print_text("BLASTER " + host.blaster(), false);
        for (int row = 2;; row = row % 29 + 2) {
            if (unpaced_) host.frame_boundary();
            else wait_tick();
            const MouseReading m = host.mouse();
            std::string text = std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.buttons);
            for (int n = 0; n < 4; ++n) text += " " + std::to_string(joystick_axis(n));
            for (int n : {0, 1, 4, 5}) text += joystick_button(n) != 0 ? " X" : " -";
            const std::string key = poll_key();
            for (char c : key) text += " k" + std::to_string(static_cast<unsigned char>(c));
            text += " " + std::to_string(host.clock_ticks()) + " " + std::to_string(random_unit());
            screen.set_text_cursor(row, 1);
            screen.print_text(text, false);
            if (key == "n") start_program(next_);
            if (key == "q") return;
        }
    }

private:
    std::string next_;
    bool unpaced_;
};

std::unique_ptr<Program> make_readings(const std::string& name, Host& host) {
    if (name == "A") return std::make_unique<Readings>(host, "B", false);
    if (name == "B") return std::make_unique<Readings>(host, "A", true);
    return nullptr;
}

// A backend of raw readings only, as a device would give them: a clock that
// does not keep the replay's pace, and input that `steer` changes at each
// boundary.
class RawBackend : public SessionHost {
public:
    RawBackend(const SessionOptions& options, std::function<void(RawBackend&, int)> steer)
        : SessionHost(options), steer_(std::move(steer)) {
        start_session();
    }

    std::int64_t clock_ticks() override { return ticks; }
    void set_pointer_mode(PointerMode) override {}
    void show_pointer(bool) override {}
    void opl_write(int, int) override {}
    void fm_effect_started(int) override {}
    void play_samples(const std::string&, int, double, std::vector<std::uint8_t>) override {}
    void stop_samples() override {}
    void show_fatal(const std::string& message) override { ADD_FAILURE() << message; }

    using SessionHost::forget_joystick_presses;
    using SessionHost::joystick_pressed;

    InputState now;
    std::int64_t ticks = 400000;
    int boundaries = 0;

private:
    void reach_boundary(BoundaryKind kind) override {
        ++boundaries;
        // A tick wait ends on the next tick; an unpaced frame takes about
        // half a tick.
        ticks += kind == BoundaryKind::tick ? 1 : boundaries % 2;
        steer_(*this, boundaries);
    }
    InputState input() override { return now; }
    void centre_pointer() override {
        now.pointer_on_plane = true;
        now.pointer_x = pointer_reset_x;
        now.pointer_y = pointer_reset_y;
    }
    std::uint32_t seed_from_clock() override { return static_cast<std::uint32_t>(ticks); }
    void program_starting(const std::string&) override {}

    std::function<void(RawBackend&, int)> steer_;
};

void steer(RawBackend& b, int boundary) {
    switch (boundary) {
    case 2:
        b.now.pointer_x = 100;
        b.now.pointer_y = 50;
        break;
    case 3: b.now.buttons = 1; break;
    case 4: b.now.buttons = 0; break;
    case 5:
        b.keys().push("h");
        b.keys().push("i");
        break;
    case 6:
        b.now.axes = {100, 120, 0, 0};
        b.now.joystick_held[0] = true;
        b.joystick_pressed(0);
        break;
    case 7: b.now.joystick_held[0] = false; break;
    case 8: b.joystick_pressed(1); break;  // down and up within the frame
    case 9: b.keys().push("n"); break;
    case 10:
        // Back where it was before the new program's reset centred it.
        b.now.pointer_x = 100;
        b.now.pointer_y = 50;
        break;
    case 11:
        b.now.pointer_x = 200;
        b.now.pointer_y = 300;
        break;
    case 12: b.ticks += 40; break;  // a stall
    case 14:
        // Unplugged with a press the programs have not asked for yet.
        b.joystick_pressed(0);
        b.now.axes = {};
        b.forget_joystick_presses();
        break;
    case 16:
        b.keys().push("\x1b");
        b.keys().push(extended_key(72));
        break;
    case 18: b.keys().push("n"); break;
    case 24: b.keys().push("q"); break;
    default: break;
    }
}

TEST(SessionHost, ABackendOfRawReadingsRecordsASessionThatReplaysToTheSamePictures) {
    test::GameFolder folder;
    std::ostringstream record, hashes;
    int boundaries = 0;
    {
        RawBackend backend({std::nullopt, &record, &hashes}, steer);
        ASSERT_EQ(run_system(backend, "A", make_readings), 0);
        boundaries = backend.boundaries;
    }
    EXPECT_EQ(boundaries, 24);
    // Every kind of line the layer writes for what the backend did.
    for (const char* line : {"seed 400000\n", "blaster", "expect A\n", "pointer 100 50\n", "buttons 1\n", "type hi\n",
                             "joystick 100 120\n", "joybutton 1 down\n", "joybutton 2 down\n", "joybutton 1 up\n",
                             "expect B\n", "clock 400", "joystick none\n", "key ESC\n", "key UP\n", "key q\n"})
        EXPECT_NE(record.str().find(line), std::string::npos) << line << " in\n" << record.str();

    std::istringstream script(record.str());
    std::ostringstream replayed, out, err;
    HeadlessOptions options;
    options.frame_hashes = &replayed;
    EXPECT_EQ(run_headless(script, out, err, options, "A", make_readings), 0) << err.str();
    EXPECT_EQ(out.str(), "started A\nstarted B\nstarted A\n");
    EXPECT_EQ(test::lines_of(hashes.str()).size(), 24u);
    EXPECT_EQ(replayed.str(), hashes.str()) << record.str();
}

}  // namespace
}  // namespace vx
