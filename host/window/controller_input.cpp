#include "controller_input.h"

#include <algorithm>
#include <cmath>

#include "rounding.h"

namespace vx {

namespace {

const std::string backspace(1, '\b');
const std::string enter(1, '\r');
const std::string escape(1, '\x1b');

constexpr int symbol_count = static_cast<int>(ControllerInput::name_symbols.size());

// A stick axis as a share of full tilt, -1..1: nothing inside the dead
// zone, and from its edge on the whole range again.
double tilt(int axis_value) {
    const double share = std::clamp(axis_value / 32767.0, -1.0, 1.0);
    const double beyond = std::abs(share) - ControllerInput::stick_dead_zone;
    if (beyond <= 0) return 0;
    return std::copysign(beyond / (1 - ControllerInput::stick_dead_zone), share);
}

}  // namespace

void ControllerInput::expect(PlayerInput input) {
    if (input == PlayerInput::name_entry && expected_ != PlayerInput::name_entry) {
        cells_ = {};
        cursor_ = 0;
        choosing_ = false;
    }
    expected_ = input;
}

std::vector<std::string> ControllerInput::press(PadButton button) {
    switch (button) {
    case PadButton::b: return {escape};
    case PadButton::start: return {enter};
    case PadButton::a:
        switch (expected_) {
        case PlayerInput::pointer: button_held_ = button_pressed_ = true; return {};
        case PlayerInput::yes_no: return {"Y"};
        case PlayerInput::name_entry: return {enter};
        case PlayerInput::joystick_flight: return {};
        }
        return {};
    case PadButton::up: dpad_up_ = true; break;
    case PadButton::down: dpad_down_ = true; break;
    case PadButton::left: dpad_left_ = true; break;
    case PadButton::right: dpad_right_ = true; break;
    }
    if (expected_ != PlayerInput::name_entry) return {};
    switch (button) {
    case PadButton::up: return step_letter(1);
    case PadButton::down: return step_letter(-1);
    case PadButton::right:
        // On to the next cell: the letter chosen stays. Over a letter the
        // cursor went back to, that letter is typed again to pass it.
        if (choosing_) {
            choosing_ = false;
        } else if (cursor_ < cells_.size() && cells_[cursor_]) {
            return {std::string(1, name_symbols[static_cast<std::size_t>(*cells_[cursor_++])])};
        }
        return {};
    case PadButton::left:
        if (!choosing_ && cursor_ == 0) return {};
        // Back onto the letter, which the next step changes in place.
        --cursor_;
        choosing_ = false;
        return {backspace};
    default: return {};
    }
}

void ControllerInput::release(PadButton button) {
    switch (button) {
    case PadButton::a: button_held_ = false; break;
    case PadButton::up: dpad_up_ = false; break;
    case PadButton::down: dpad_down_ = false; break;
    case PadButton::left: dpad_left_ = false; break;
    case PadButton::right: dpad_right_ = false; break;
    default: break;
    }
}

void ControllerInput::release_all() {
    for (PadButton b : {PadButton::a, PadButton::up, PadButton::down, PadButton::left, PadButton::right}) release(b);
}

// The entry prints a letter at its cursor and moves on one cell; Backspace
// moves it back one, so Backspace and a letter change the letter just put.
std::vector<std::string> ControllerInput::step_letter(int direction) {
    const auto symbol = [](int index) { return std::string(1, name_symbols[static_cast<std::size_t>(index)]); };
    const auto next = [&](std::optional<int> from) {
        if (!from) return direction > 0 ? 0 : symbol_count - 1;
        return (*from + direction + symbol_count) % symbol_count;
    };
    if (choosing_) {
        std::optional<int>& cell = cells_[cursor_ - 1];
        cell = next(cell);
        return {backspace, symbol(*cell)};
    }
    if (cursor_ >= cells_.size()) return {};  // the field is full
    std::optional<int>& cell = cells_[cursor_++];
    cell = next(cell);
    choosing_ = true;
    return {symbol(*cell)};
}

PointerStep ControllerInput::pointer_motion(int stick_x, int stick_y, double seconds) {
    if (expected_ != PlayerInput::pointer) {
        motion_left_x_ = motion_left_y_ = 0;
        return {};
    }
    const double x = std::clamp(tilt(stick_x) + (dpad_right_ ? 1 : 0) - (dpad_left_ ? 1 : 0), -1.0, 1.0);
    const double y = std::clamp(tilt(stick_y) + (dpad_down_ ? 1 : 0) - (dpad_up_ ? 1 : 0), -1.0, 1.0);
    motion_left_x_ += x * pointer_speed_ * seconds;
    motion_left_y_ += y * pointer_speed_ * seconds;
    const PointerStep step{round_even(motion_left_x_), round_even(motion_left_y_)};
    motion_left_x_ -= step.dx;
    motion_left_y_ -= step.dy;
    return step;
}

}  // namespace vx
