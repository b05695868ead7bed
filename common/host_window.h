#pragma once
// The window host: SDL2. One resizable window shows the surface at 4:3
// (320 x 200 stretched, 640 x 480 with square pixels), letterboxed, scaled
// nearest-neighbour; the real clock; keyboard, mouse and joystick from SDL;
// one audio stream from the OPL2 emulation and the digitised voice.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame_hash.h"
#include "host.h"
#include "program.h"
#include "session_record.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_Joystick;

namespace vx {

class AudioMixer;

struct WindowOptions {
    // Seed of the random generator at every program start; from the clock
    // when absent.
    std::optional<std::uint32_t> seed;
    // Where the session is written as a script (--record), and the
    // frame-hash lines (--frame-hashes); none when null.
    std::ostream* record = nullptr;
    std::ostream* frame_hashes = nullptr;
};

class WindowHost : public Host {
public:
    // Opens the window and the audio device. Throws std::runtime_error when
    // there is no display; without an audio device the host stays silent.
    explicit WindowHost(WindowOptions options = {});
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // --- Host
    std::int64_t clock_ticks() override;
    void wait_tick() override;
    void frame_boundary() override;
    MouseReading mouse() override;
    void set_pointer_mode(PointerMode mode) override;
    void reset_pointer() override;
    void show_pointer(bool visible) override { pointer_shown_ = visible; }
    int joystick_axis(int n) override;
    bool joystick_button(int n) override;
    void opl_write(int reg, int value) override;
    void fm_effect_started(int) override {}
    void play_samples(const std::string& name, int requested_rate, double playback_rate,
                      std::vector<std::uint8_t> samples) override;
    void stop_samples() override;
    std::string blaster() override;
    std::uint32_t random_seed() override;
    void program_started(const std::string& name, const Program& program) override;
    void show_fatal(const std::string& message) override;

    // The window's picture as present() draws it, read back from the
    // renderer (for checks): window pixels, 0xAARRGGBB, row by row.
    struct Frame {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb;
    };
    Frame read_frame();
    SDL_Window* window() const { return window_; }

private:
    // Presents the surface, takes the pending events, and ends the system
    // when the window was closed.
    void boundary();
    void present();
    void draw_frame();
    void draw_pointer();
    void pump_events();
    void open_joystick();
    // Session recording: the input as the programs will read it, and the
    // recorder's call at the end of each boundary.
    InputState input_state();
    void record_boundary(BoundaryKind kind);

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    // One streaming texture per mode size.
    SDL_Texture* texture_low_ = nullptr;
    SDL_Texture* texture_high_ = nullptr;
    unsigned audio_device_ = 0;
    std::unique_ptr<AudioMixer> mixer_;
    _SDL_Joystick* joystick_ = nullptr;

    bool quit_requested_ = false;
    // When the last boundary was reached: an unpaced frame lasts from there.
    std::chrono::steady_clock::time_point last_boundary_;

    // The pointer in presentation coordinates, 640 x 480 whatever the mode.
    int pointer_x_ = 320, pointer_y_ = 240;
    PointerMode pointer_mode_ = PointerMode::absolute;
    bool pointer_shown_ = false;
    // Buttons held, and buttons pressed since the last boundary (so that a
    // click shorter than a tick is still seen once).
    int buttons_held_ = 0;
    int buttons_pressed_ = 0;
    int buttons_reported_ = 0;
    bool joystick_latched_[2] = {false, false};

    // The clock the programs read: taken at each boundary.
    std::int64_t clock_ = 0;
    std::string program_name_;
    std::optional<FrameHashLog> frame_hashes_;
    std::optional<SessionRecorder> recorder_;
};

// Runs the system from first_program in a window. Returns the exit status:
// 0 when the system ends or the window is closed, 1 after a fatal error or
// when no window can be opened.
int run_window(const WindowOptions& options, const std::string& first_program, const ProgramFactory& factory);

}  // namespace vx
