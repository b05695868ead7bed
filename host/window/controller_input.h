#pragma once
// A game controller played as keyboard and mouse: the keys, pointer moves and
// left button that its sticks and buttons give for what the running program
// reads now (Host::expect_input). The window host feeds it the controller's
// events and hands what comes out to the programs through the keyboard
// buffer and the pointer, as if typed and moved by hand; so a recording sees
// plain keys and pointer moves. Free of SDL, to be tested without a window.
//
//   button      pointer            yes/no   name entry                       joystick flight
//   A           left mouse button  Y        Enter                            (joystick button 1)
//   B           Escape             Escape   Escape                           Escape
//   Start       Enter              Enter    Enter                            Enter
//   d-pad       moves the pointer  -        up/down: the letter at the       -
//                                           cursor; right: next cell;
//                                           left: back a cell
//   left stick  moves the pointer  -        -                                (the game-port stick)
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "pilot_files.h"

namespace vx {

enum class PadButton { a, b, start, up, down, left, right };

// Pointer motion in whole pixels of the 640 x 480 plane.
struct PointerStep {
    int dx = 0, dy = 0;
    bool operator==(const PointerStep&) const = default;
};

class ControllerInput {
public:
    // Pointer speed at full tilt, in plane pixels a second.
    static constexpr int default_pointer_speed = 400;
    static constexpr int min_pointer_speed = 50;
    static constexpr int max_pointer_speed = 4000;
    // The letters the d-pad steps through in a name, in order; they wrap.
    static constexpr std::string_view name_symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    // A stick deflected less than this share of its range rests.
    static constexpr double stick_dead_zone = 0.2;

    explicit ControllerInput(int pointer_speed = default_pointer_speed) : pointer_speed_(pointer_speed) {}

    // What the program reads from now on. A name entry that opens starts
    // with an empty field at its first cell.
    void expect(PlayerInput input);
    PlayerInput expected() const { return expected_; }

    // A button went down: the keys it gives, in order (poll_key texts).
    std::vector<std::string> press(PadButton button);
    void release(PadButton button);
    // Every button let go (the controller was unplugged).
    void release_all();

    // The mouse buttons A gives: 1 while A is held as the left button, and
    // also at the boundary after a press that was released before it.
    int mouse_buttons() const { return button_held_ || button_pressed_ ? 1 : 0; }
    // A boundary has taken the buttons: presses already seen are forgotten.
    void buttons_taken() { button_pressed_ = false; }

    // How far the pointer moves in `seconds` with the left stick at (x, y)
    // (SDL axis units, -32768..32767) and the d-pad as held: only while the
    // program reads the pointer. The fractions of a pixel are kept for the
    // next step.
    PointerStep pointer_motion(int stick_x, int stick_y, double seconds);

private:
    // Up (+1) or down (-1) through name_symbols at the cursor.
    std::vector<std::string> step_letter(int direction);

    int pointer_speed_;
    PlayerInput expected_ = PlayerInput::pointer;
    // A as the left mouse button: held, and pressed since the last boundary.
    bool button_held_ = false, button_pressed_ = false;
    bool dpad_up_ = false, dpad_down_ = false, dpad_left_ = false, dpad_right_ = false;
    double motion_left_x_ = 0, motion_left_y_ = 0;

    // The name entry as the d-pad has filled it: the symbol chosen in each
    // cell (index into name_symbols), the entry's cursor, and whether the
    // letter left of the cursor is still being chosen (the next step takes
    // it back with a Backspace and puts the next letter in its place).
    std::array<std::optional<int>, max_callsign_length> cells_{};
    std::size_t cursor_ = 0;
    bool choosing_ = false;
};

}  // namespace vx
