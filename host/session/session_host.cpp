#include "session_host.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <utility>

namespace vx {

namespace {

// The user's BLASTER variable, even an empty one; "A220 I5 D1 T4", as on a
// machine with a card, when there is none.
std::string blaster_from_environment() {
    const char* value = std::getenv("BLASTER");
    return value ? std::string(value) : std::string("A220 I5 D1 T4");
}

}  // namespace

void SessionHost::start_session() {
    if (options_.frame_hashes) frame_hashes_.emplace(*options_.frame_hashes);
    if (options_.record) {
        const RecordedFolder folder = read_game_folder(".");
        recorder_.emplace(*options_.record, keys_, clock_ticks(), &folder);
    }
}

void SessionHost::flush_session() const {
    for (std::ostream* out : {options_.record, options_.frame_hashes})
        if (out) out->flush();
}

// The picture is hashed as the player sees it at the boundary; the recording
// takes the input the backend took there and the clock the programs will read.
void SessionHost::boundary(BoundaryKind kind) {
    if (frame_hashes_) frame_hashes_->boundary(program_name_, surface_);
    reach_boundary(kind);
    if (recorder_) recorder_->boundary(kind, program_name_, clock_ticks(), input());
}

MouseReading SessionHost::mouse() {
    const InputState now = input();
    if (now.pointer_on_plane)
        return plane_pointer_reading(now.pointer_x, now.pointer_y, now.buttons, surface_, pointer_reading_now());
    // Driver coordinates given as they are (the runner's `mouse`) are held
    // to the driver's range in the mode now, as a real driver holds them.
    return {std::clamp(now.pointer_x, 0, 639), std::clamp(now.pointer_y, 0, surface_.height() - 1), now.buttons};
}

// The same reading in either mode and in either backend: the middle of the
// plane, until the pointer moves.
void SessionHost::reset_pointer() {
    centre_pointer();
    pointer_at_reset_ = true;
    if (recorder_) recorder_->pointer_reset();
}

int SessionHost::joystick_axis(int n) { return n >= 0 && n < 4 ? input().axes[static_cast<std::size_t>(n)] : 0; }

bool SessionHost::joystick_button(int n) {
    switch (n) {
    case 0: return std::exchange(joystick_latched_[0], false);
    case 1: return input().joystick_held[0];
    case 4: return std::exchange(joystick_latched_[1], false);
    case 5: return input().joystick_held[1];
    default: return false;
    }
}

void SessionHost::joystick_pressed(int button) {
    joystick_latched_[static_cast<std::size_t>(button)] = true;
    if (recorder_) recorder_->joystick_pressed(button + 1);
}

void SessionHost::forget_joystick_presses() {
    joystick_latched_ = {};
    if (recorder_) recorder_->joystick_presses_forgotten();
}

std::string SessionHost::blaster() {
    std::string text = blaster_ ? *blaster_ : blaster_from_environment();
    if (recorder_) recorder_->blaster_read(text);
    return text;
}

std::uint32_t SessionHost::random_seed() {
    const std::uint32_t seed = options_.seed ? *options_.seed : seed_from_clock();
    if (recorder_) recorder_->seed_read(seed);
    return seed;
}

void SessionHost::program_started(const std::string& name, const Program& program) {
    program_name_ = name;
    program_ = &program;
    program_starting(name);
}

void SessionHost::mirror_hires(int factor_low, int factor_high) {
    if (hires_) hires_->set_factors(factor_low, factor_high);
    else hires_ = std::make_unique<HiresSurface>(surface_, factor_low, factor_high);
}

}  // namespace vx
