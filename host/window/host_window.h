#pragma once
// The window host: SDL2. Its display (window_display.h) shows the surface at
// 4:3 and plays the sound; the host adds the real clock, held while the
// window has no focus, and the keyboard, mouse, joystick and game controller
// as the programs read them.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller_input.h"
#include "frame_pacer.h"
#include "program.h"
#include "session_host.h"
#include "window_display.h"
#include "window_options.h"
#include "window_picture.h"

// SDL's own names of its joystick and game controller.
struct _SDL_Joystick;  // NOLINT(bugprone-reserved-identifier)
struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier)
union SDL_Event;

namespace vx {

class WindowHost : public SessionHost {
public:
    // Opens the window and the audio device. Throws std::runtime_error when
    // there is no display; without an audio device the host stays silent.
    explicit WindowHost(WindowOptions options = {});
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // --- Host
    std::int64_t clock_ticks() override;
    void set_pointer_mode(PointerMode mode) override;
    void show_pointer(bool visible) override { pointer_shown_ = visible; }
    void opl_write(int reg, int value) override;
    void fm_effect_started(int) override {}
    void play_samples(const std::string& name, int requested_rate, double playback_rate,
                      std::vector<std::uint8_t> samples) override;
    void stop_samples() override;
    void show_fatal(const std::string& message) override;
    void expect_input(PlayerInput input) override;

    // The display, and its picture read back as it presents the surface now.
    WindowDisplay& display() { return display_; }
    const WindowDisplay& display() const { return display_; }
    WindowDisplay::Frame read_frame(bool two_steps = false) {
        return display_.read_frame(surface_, shown_pointer(), two_steps);
    }
    // Whether the mouse is captured for relative motion.
    bool mouse_captured() const { return mouse_captured_; }

private:
    // --- SessionHost
    // Waits for the next tick or the frame's place on the grid, then presents
    // the surface, takes the pending events, holds the program while the
    // window has no focus, and ends the system when the window was closed.
    void reach_boundary(BoundaryKind kind) override;
    InputState input() override;
    void centre_pointer() override { pointer_ = {pointer_reset_x, pointer_reset_y}; }
    std::uint32_t seed_from_clock() override;
    void program_starting(const std::string& name) override;

    // Whether the program is to stand at the boundary: paused, showing the
    // help, or without focus.
    bool held() const;
    void hold();
    void show_fatal_in_window(const std::string& message);
    // The surface on the display with the driver's pointer, refitting the
    // hi-res picture first when the window's size may have changed.
    void show_surface();
    // The driver's pointer where it is shown.
    std::optional<PlanePoint> shown_pointer() const;
    void pump_events();
    void handle_event(const SDL_Event& event);
    void handle_key(const SDL_Event& event);
    void handle_motion(const SDL_Event& event);
    void handle_button(const SDL_Event& event);
    void handle_controller_button(const SDL_Event& event);
    // The controller's stick and d-pad move the pointer for the time since
    // the last boundary.
    void move_pointer_by_controller();
    void move_pointer(PlanePoint to);
    void capture_mouse(bool captured);
    void open_joystick();
    void close_joystick();
    // The stick's axis n (0..3) in game-port counts, 0 without one; whether
    // its button 0 or 1 is held.
    int stick_axis(int n) const;
    bool stick_button_held(int button) const;

    WindowOptions options_;
    WindowDisplay display_;

    // The game-port stick: a game controller, or else a plain joystick.
    _SDL_GameController* controller_ = nullptr;
    _SDL_Joystick* joystick_ = nullptr;
    // A game controller's buttons and stick as keys and the pointer, and
    // when they last moved it.
    ControllerInput pad_;
    std::chrono::steady_clock::time_point pad_moved_;
    // A and B held as the stick's buttons (pressed in flight by joystick).
    std::array<bool, 2> pad_stick_held_{};

    bool has_focus_ = true;
    // The player paused the game (Pause, or the controller's Back), or
    // called up the controls' help (F11, or the controller's Y).
    bool paused_ = false;
    bool help_shown_ = false;
    // The game's clock, held without focus, and the grid of unpaced frames.
    FramePacer pacer_;

    // The pointer on the 640 x 480 plane, whatever the mode; in relative
    // mode moved by the mouse's motion, the fractions kept.
    PlanePoint pointer_{pointer_reset_x, pointer_reset_y};
    double motion_left_x_ = 0, motion_left_y_ = 0;
    PointerMode pointer_mode_ = PointerMode::absolute;
    bool mouse_captured_ = false;
    // The player let the mouse go (Ctrl+F10); it stays free until a click.
    bool mouse_let_go_ = false;
    bool pointer_shown_ = false;
    // Buttons held, and buttons pressed since the last boundary (so that a
    // click shorter than a tick is still seen once).
    int buttons_held_ = 0;
    int buttons_pressed_ = 0;
    int buttons_reported_ = 0;

    // The window's keys bound to other keys of the game, and whether the
    // last key pressed was one (its typed text is not the game's then).
    std::map<std::int32_t, std::string> bindings_;
    bool bound_key_down_ = false;

    // The clock the programs read: taken at each boundary.
    std::int64_t clock_ = 0;
};

// The name of the screen `program` shows ("Combat"), empty for none.
std::string screen_name(const std::string& program);
// The window's title while `program` runs: "VX \u2014 " and the screen's name.
std::string window_title(const std::string& program);

// The window host, or null after a message naming first_program on
// standard error when no window can be opened.
std::unique_ptr<WindowHost> open_window_host(const WindowOptions& options, const std::string& first_program);

// A fatal error before the game's window is open (another copy holds the
// folder, no game folder can be made): on standard error and in the
// system's box, or else in a window that shows only the message. Returns
// the exit status, 1.
int show_fatal_without_game(const WindowOptions& options, const std::string& first_program, const std::string& message);

// Runs the system from first_program in a window. Returns the exit status:
// 0 when the system ends or the window is closed, 1 after a fatal error or
// when no window can be opened. `end` gets the window's state as it ended.
int run_window(const WindowOptions& options, const std::string& first_program, const ProgramFactory& factory,
               std::optional<WindowPlacement>* end = nullptr);

}  // namespace vx
