#pragma once
// The game's window on the desktop, as the window host and the replay viewer
// both show their run: the SDL window with its renderer and textures; the
// picture presented at 4:3 (window_picture.h), with the driver's pointer
// drawn over it; the title; the window's own events (closing, uncovering,
// resizing, full screen, screenshots, an audio device that goes away); and
// the audio device that plays the mixer's sound.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"
#include "surface.h"
#include "window_fit.h"
#include "window_frame.h"
#include "window_options.h"
#include "window_picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace vx {

class AudioMixer;

// How a frame's picture reached the window: one nearest-neighbour pass
// (the place is a whole multiple of the picture), the CPU's one
// sharp-bilinear pass, or the renderer's two steps (nearest to whole
// multiples, then linear).
enum class PresentWay { nearest, one_pass, two_steps };

class WindowDisplay {
public:
    // Starts SDL's video, opens the window at the options' size and place,
    // and the audio device unless options.sound is off. Throws
    // std::runtime_error when there is no display; without an audio device
    // the display stays silent and says so once on standard error.
    explicit WindowDisplay(const WindowOptions& options);
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // --- the picture
    // Presents the surface's picture (the hi-res one where a mirror draws
    // it), with the driver's pointer where one is given, when it differs
    // from the picture last presented or the window asked for it again.
    void show(const Surface& surface, std::optional<PlanePoint> pointer);
    // Lines drawn over the picture from now on (overlay.h), none when empty.
    void set_overlay(std::vector<std::string> lines) { overlay_ = std::move(lines); }
    // A line drawn under them for a moment (a second and a half).
    void show_note(const std::string& text);
    // Whether the window asked for its picture again (uncovered, resized,
    // switched to or from full screen) since the last present.
    bool needs_present() const { return needs_present_; }
    // The factors of the hi-res picture that fit the window now.
    HiresFactors hires_factors() const;

    // The window's picture as it is presented, read back from the renderer
    // (for checks): window pixels, 0xAARRGGBB, row by row. With two_steps,
    // drawn through the intermediate target even where one nearest step is
    // exact, to compare the two ways.
    struct Frame {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb;
    };
    Frame read_frame(const Surface& surface, std::optional<PlanePoint> pointer, bool two_steps = false);
    // How the last frame was drawn.
    PresentWay present_way() const { return present_way_; }
    // A window point (in window coordinates) on the plane, for the picture
    // of this surface's mode.
    PlanePoint window_to_plane(const Surface& surface, int x, int y) const;
    // Pictures presented so far (for checks).
    std::uint64_t presents() const { return presents_; }

    // --- the window
    SDL_Window* window() const { return window_; }
    void set_title(const std::string& title);
    // The window's state now.
    WindowPlacement placement() const;

    // --- events
    // The next event, waiting up to wait_ms milliseconds for one (0: only
    // one already there); false when none came. The display has taken its
    // own part first: the close button, a picture to draw again, Alt+Enter,
    // F12 (the picture last presented into the screenshot folder), an audio
    // device removed.
    bool next_event(SDL_Event& event, int wait_ms = 0);
    // Whether the window's close button was pressed.
    bool close_requested() const { return close_requested_; }

    // --- sound
    // Whether an audio device plays the sound.
    bool sound_open() const { return audio_device_ != 0; }
    void opl_write(int reg, int value);
    void play_samples(std::vector<std::uint8_t> samples, double playback_rate);
    void stop_samples();
    void pause_sound(bool paused);
    // The volume now, 0..100.
    int volume() const { return volume_; }
    // Closes the audio device for good, and its thread with it.
    void close_sound();

private:
    void release();
    FrameBorders frame_borders() const;
    void fit_frame();
    void open_audio();
    void report_no_sound(const std::string& why);

    bool picture_changed(const Surface& surface, std::optional<PlanePoint> pointer) const;
    void present(const Surface& surface, std::optional<PlanePoint> pointer);
    void draw_frame(const Surface& surface, std::optional<PlanePoint> pointer, bool two_steps = false);
    void paint(const Surface& surface, const IndexedPicture& picture, std::optional<PlanePoint> pointer,
               std::uint32_t* pixels, int pitch_pixels) const;
    bool draw_in_one_pass(const Surface& surface, const IndexedPicture& picture, std::optional<PlanePoint> pointer,
                          const PictureLayout& layout);
    // The picture's place in the renderer's output.
    PictureLayout layout(const Surface& surface) const;
    void toggle_fullscreen();
    void write_screenshot() const;
    // Page Up and Page Down: the volume by a step, with a note that says it.
    void change_volume(int step);
    // The overlay's lines with the note while it lasts.
    std::vector<std::string> shown_overlay() const;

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
    // Whether the CPU scales the picture (the software renderer, or an
    // OpenGL drawn by the CPU): then the one pass draws what is no whole
    // multiple, into a texture of the output's size whose borders are black
    // for `window_texture_place_`; from the picture's pixels converted at
    // its size, with the weights of its layout.
    bool scaled_by_cpu_ = false;
    SDL_Texture* window_texture_ = nullptr;
    int window_texture_width_ = 0, window_texture_height_ = 0;
    std::optional<Rect> window_texture_place_;
    PlacePainter painter_;
    PresentWay present_way_ = PresentWay::nearest;

    unsigned audio_device_ = 0;
    bool no_sound_reported_ = false;
    std::unique_ptr<AudioMixer> mixer_;

    // The picture last presented: the surface's change count, size, pixels
    // and palette, the hi-res picture that mirrored it, and the driver's
    // pointer over it.
    struct Presented {
        std::uint64_t changes = 0;
        ScreenMode mode = ScreenMode::high;
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        int fine_width = 0, fine_height = 0;
        std::vector<std::uint8_t> fine_pixels;
        std::array<Rgb6, 256> palette{};
        std::optional<PlanePoint> pointer;
        std::vector<std::string> overlay;
        // What the player sees of it: the hi-res picture where there was one.
        IndexedPicture shown() const;
    };
    Presented presented_;
    std::vector<std::string> overlay_;
    // A short note of the window's own (the volume), until `note_until_`.
    std::string note_;
    std::chrono::steady_clock::time_point note_until_;
    int volume_ = 100;
    bool volume_changed_ = false;
    bool needs_present_ = true;
    std::uint64_t presents_ = 0;
    bool close_requested_ = false;
    // The usable bounds of the displays as the window opened, and whether
    // its frame has been fitted to them.
    std::vector<Rect> displays_;
    bool frame_fitted_ = false;
};

}  // namespace vx
