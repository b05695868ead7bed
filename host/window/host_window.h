#pragma once
// The window host: SDL2. One resizable window shows the surface at 4:3
// (320 x 200 with pixels 1.2 times taller than wide, 640 x 480 with square
// pixels), letterboxed, crisp (window_picture.h); the real clock, held while
// the window has no focus; keyboard, mouse and joystick from SDL; one audio
// stream from the OPL2 emulation and the digitised voice.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller_input.h"
#include "frame_pacer.h"
#include "program.h"
#include "session_host.h"
#include "window_picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
// SDL's own names of its joystick and game controller.
struct _SDL_Joystick;  // NOLINT(bugprone-reserved-identifier)
struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier)
union SDL_Event;

namespace vx {

class AudioMixer;

// The window's state: full screen or not, and its size and place on the
// desktop (no place: centred).
struct WindowPlacement {
    bool fullscreen = false;
    int width = 0, height = 0;
    std::optional<int> x, y;
};

struct WindowOptions {
    // Seed of the random generator at every program start; from the clock
    // when absent.
    std::optional<std::uint32_t> seed;
    // Where the session is written as a script (--record), and the
    // frame-hash lines (--frame-hashes); none when null.
    std::ostream* record = nullptr;
    std::ostream* frame_hashes = nullptr;

    bool fullscreen = false;
    // The window starts at scale x 640 by scale x 480; by default at the
    // size and place the last run ended with, or else the largest scale that
    // fits the desktop.
    std::optional<int> window_scale;
    std::optional<WindowPlacement> placement;
    bool integer_scaling = false;
    // Draw a picture at the window's own resolution beside the surface and
    // present that (hires_window.cpp).
    bool hires = false;
    // Unpaced combat frames a second at most; 0 for no limit (and no vsync).
    int fps = 35;
    // Hold the program while the window has no focus.
    bool pause_without_focus = true;
    // Factor of the mouse's relative motion in combat.
    float mouse_speed = 1.0f;
    // The pointer's speed under a game controller's stick or d-pad at full
    // tilt, in pixels of the 640 x 480 plane a second.
    int controller_pointer_speed = ControllerInput::default_pointer_speed;
    // Open an audio device.
    bool sound = true;
    // Where F12 writes screenshots; the current folder when empty.
    std::string screenshot_folder;
};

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

    // The window's picture as present() draws it, read back from the
    // renderer (for checks): window pixels, 0xAARRGGBB, row by row. With
    // two_steps, drawn through the intermediate target even where one
    // nearest step is exact, to compare the two ways.
    struct Frame {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb;
    };
    Frame read_frame(bool two_steps = false);
    SDL_Window* window() const { return window_; }
    // Whether an audio device plays the sound.
    bool sound_open() const { return audio_device_ != 0; }
    // The window's state now.
    WindowPlacement placement() const;
    // Whether the mouse is captured for relative motion.
    bool mouse_captured() const { return mouse_captured_; }
    // Pictures presented so far (for checks).
    std::uint64_t presents() const { return presents_; }

    // --- showing a run of another host (a replay, replay_window.h): its
    // picture with the driver's pointer, the window's events (keys go into
    // keys()), the title and the sound held
    void show_picture(const Surface& surface, std::optional<PlanePoint> pointer);
    void take_events() { pump_events(); }
    bool close_requested() const { return quit_requested_; }
    void set_title(const std::string& title);
    void pause_sound(bool paused);

private:
    // Closes the devices and the window and lets SDL go.
    void release();

    // --- SessionHost
    // Waits for the next tick or the frame's place on the grid, then presents
    // the surface, takes the pending events, holds the program while the
    // window has no focus, and ends the system when the window was closed.
    void reach_boundary(BoundaryKind kind) override;
    InputState input() override;
    void centre_pointer() override { pointer_ = {pointer_reset_x, pointer_reset_y}; }
    std::uint32_t seed_from_clock() override;
    void program_starting(const std::string& name) override;

    void hold_without_focus();
    void show_fatal_in_window(const std::string& message);
    // Whether the picture differs from the one last presented, or the window
    // asked for it again.
    bool picture_changed() const;
    void present();
    void draw_frame(bool two_steps = false);
    void draw_pointer(std::uint32_t* pixels, int pitch_pixels, int scale) const;
    // With the hi-res option: the factors that fit the window now.
    void fit_hires();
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
    // The picture's place in the renderer's output.
    PictureLayout layout() const;
    // A window point (in window coordinates) on the plane.
    PlanePoint window_to_plane(int x, int y) const;
    void capture_mouse(bool captured);
    void toggle_fullscreen();
    void write_screenshot();
    void open_audio();
    void report_no_sound(const std::string& why);
    void open_joystick();
    void close_joystick();
    // The stick's axis n (0..3) in game-port counts, 0 without one; whether
    // its button 0 or 1 is held.
    int stick_axis(int n) const;
    bool stick_button_held(int button) const;

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    // One streaming texture per mode size, and the target of the
    // nearest-neighbour step (recreated when its size changes).
    SDL_Texture* texture_low_ = nullptr;
    SDL_Texture* texture_high_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;
    // The texture of the hi-res picture, made for its size.
    SDL_Texture* texture_hires_ = nullptr;
    int texture_hires_width_ = 0, texture_hires_height_ = 0;
    int prescaled_width_ = 0, prescaled_height_ = 0;

    unsigned audio_device_ = 0;
    bool no_sound_reported_ = false;
    std::unique_ptr<AudioMixer> mixer_;

    // The game-port stick: a game controller, or else a plain joystick.
    _SDL_GameController* controller_ = nullptr;
    _SDL_Joystick* joystick_ = nullptr;
    // A game controller's buttons and stick as keys and the pointer, and
    // when they last moved it.
    ControllerInput pad_;
    std::chrono::steady_clock::time_point pad_moved_;
    // A and B held as the stick's buttons (pressed in flight by joystick).
    std::array<bool, 2> pad_stick_held_{};

    // The picture last presented: the surface's change count, mode, pixels
    // and palette, and the driver's pointer over it.
    struct Presented {
        std::uint64_t changes = 0;
        ScreenMode mode = ScreenMode::high;
        std::vector<std::uint8_t> pixels;
        // The hi-res picture, with --hires.
        std::vector<std::uint8_t> hires_pixels;
        std::array<Rgb6, 256> palette{};
        bool pointer_shown = false;
        PlanePoint pointer;
    };
    Presented presented_;
    // Set when the window was uncovered, resized or switched to or from full
    // screen: the next boundary presents whatever changed.
    bool window_needs_present_ = true;
    std::uint64_t presents_ = 0;

    bool quit_requested_ = false;
    bool has_focus_ = true;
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

// Runs the system from first_program in a window. Returns the exit status:
// 0 when the system ends or the window is closed, 1 after a fatal error or
// when no window can be opened. `end` gets the window's state as it ended.
int run_window(const WindowOptions& options, const std::string& first_program, const ProgramFactory& factory,
               std::optional<WindowPlacement>* end = nullptr);

}  // namespace vx
