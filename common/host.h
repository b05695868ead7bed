#pragma once
// The one interface between the programs and the machine. Its backends are
// in host/: the window (host_window.h) and the headless runner (virtual
// clock, scripted input, host_headless.h). Programs reach it through Program
// (program.h).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "key_buffer.h"
#include "surface.h"

namespace vx {

class Program;

// Game-port style reading of the mouse driver: position in driver
// coordinates of the current mode (640 x 480: 0..639 x 0..479; 320 x 200:
// 0..639 x 0..199) and the button mask (1 left, 2 right, 4 middle).
struct MouseReading {
    int x = 0;
    int y = 0;
    int buttons = 0;
};

// How the host moves the pointer. absolute: it follows the system pointer
// over the window (the screens). relative: the host grabs the mouse and moves
// a virtual pointer by relative motion, clamped to the screen (combat).
enum class PointerMode { absolute, relative };

// How a program reads the pointer's x: as the driver counts it (0..639 in
// either mode, two a pixel in 320 x 200), or as a pixel of the mode (the
// mission preparation's screens draw their pointer at the driver's x). The
// host reports the system pointer so that what the program draws at the
// reading is under the hand.
enum class PointerReading { driver, pixels };

// What the running program reads from the player now, for a host that maps a
// game controller onto keys and the pointer: the pointer (every screen, and
// combat steered by the mouse), a yes/no answer, a name typed letter by
// letter, or flight steered by the joystick.
enum class PlayerInput { pointer, yes_no, name_entry, joystick_flight };

// BIOS clock: ticks of 65536 / 1193182 s since midnight, 0x1800B0 a day.
inline constexpr std::int64_t ticks_per_day = 0x1800B0;
inline constexpr double seconds_per_tick = 65536.0 / 1193182.0;

class Host {
public:
    virtual ~Host() = default;

    Surface& surface() { return surface_; }
    KeyBuffer& keys() { return keys_; }

    // --- time and frame boundaries
    // Ticks since midnight, 0..ticks_per_day-1.
    virtual std::int64_t clock_ticks() = 0;
    // Waits until the clock has moved to the next tick, then reaches a frame
    // boundary. Never a busy loop.
    virtual void wait_tick() = 0;
    // The frame boundary at the end of a combat frame that did not wait.
    virtual void frame_boundary() = 0;

    // --- mouse
    virtual MouseReading mouse() = 0;
    virtual void set_pointer_mode(PointerMode mode) = 0;
    // The driver's reset: the pointer goes to the centre of the screen.
    virtual void reset_pointer() = 0;
    // The driver's own pointer (only the casualty screen shows it).
    virtual void show_pointer(bool visible) = 0;
    // Until the next program starts.
    void set_pointer_reading(PointerReading reading) { pointer_reading_ = reading; }

    // --- joystick, in game-port counts: 10..190, 100 at rest, 0 when absent
    virtual int joystick_axis(int n) = 0;
    // n = 0: first button pressed since the last query; 1: first button held;
    // 4: second button pressed since the last query; 5: second button held.
    virtual bool joystick_button(int n) = 0;

    // --- sound
    // One write to the OPL2 address/data register pair.
    virtual void opl_write(int reg, int value) = 0;
    // Called once for every FM effect started, before its register writes.
    virtual void fm_effect_started(int effect) = 0;
    // Plays 8-bit unsigned mono samples at playback_rate, cutting off any
    // sound still playing. requested_rate is the rate the program asked for.
    virtual void play_samples(const std::string& name, int requested_rate, double playback_rate,
                              std::vector<std::uint8_t> samples) = 0;
    virtual void stop_samples() = 0;

    // --- environment
    // The BLASTER variable: the user's, or "A220 I5 D1 T4" when the
    // environment has none (an empty one stays empty).
    virtual std::string blaster() = 0;
    // Seed for the random generator at each program start.
    virtual std::uint32_t random_seed() = 0;

    // --- what the player is asked for
    // The running program says what its input means from now on; each
    // program starts with PlayerInput::pointer. The programs read their input
    // as always: a host only chooses what a controller's sticks and buttons
    // give.
    virtual void expect_input(PlayerInput) {}

    // --- program lifecycle
    // A program has been built and is about to run (before its start-up).
    virtual void program_started(const std::string& name, const Program& program) = 0;
    // A fatal error ends the system: the host shows the message.
    virtual void show_fatal(const std::string& message) = 0;

protected:
    Surface surface_;
    KeyBuffer keys_;
    PointerReading pointer_reading_ = PointerReading::driver;
    // From a reset until the pointer moves, every program reads the driver's
    // own centre, as after the driver's reset.
    bool pointer_at_reset_ = false;
    PointerReading pointer_reading_now() const { return pointer_at_reset_ ? PointerReading::driver : pointer_reading_; }
};

// Seconds since midnight as the programs see the clock.
float clock_seconds_of(std::int64_t ticks);

}  // namespace vx
