#pragma once
// What the player chooses of the window: its size and place, the scaling,
// the pacing, the mouse and the controller, the sound; and the session's
// seed and output streams. The launcher fills it from its table of settings
// (the command line and vx.ini); the window host and its display read it.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "controller_input.h"

namespace vx {

// The window's state: full screen or not, and its size and place on the
// desktop (no place: centred); as the game ends, with the volume the player
// chose while playing.
struct WindowPlacement {
    bool fullscreen = false;
    int width = 0, height = 0;
    std::optional<int> x, y;
    // The volume, when the player changed it with the window's keys.
    std::optional<int> volume = std::nullopt;
};

// A key of the window bound to a key the programs read, from the [keys]
// section of vx.ini: `Up = +` makes the up arrow the game's +.
struct KeyBinding {
    // The window's key by its SDL name ("Up", "Keypad +", "Page Down") or a
    // keypad's short name ("KP_Plus", "KP_7").
    std::string window_key;
    // The text the programs read of it (poll_key).
    std::string game_key;
    // Where it was given ("vx.ini, line 12"), for a message.
    std::string where;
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
    // present that (hires_surface.h).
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
    // The whole mix's level, 0..100 percent of the game's own.
    int volume = 100;
    // Where F12 writes screenshots; the current folder when empty.
    std::string screenshot_folder;
    // A fatal error is said in the system's box, and in the window where
    // there is none. A web page's box would stop the page: the page says the
    // message as its own text, and the window shows it.
    bool fatal_in_box = true;
    // Keys of the window that give other keys of the game; none by default.
    std::vector<KeyBinding> key_bindings;
};

}  // namespace vx
