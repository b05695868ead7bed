#pragma once
// Text the window draws over the game's picture (the pause cue, and other
// short messages of the window's own): lines in a box in the middle, in the
// game's font for the mode (8 x 8 cells in 320 x 200, 8 x 16 in 640 x 480)
// and its palette's colours 15 and 0. It goes into the presented copy only,
// never into the surface, so frame hashes and recordings never see it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host.h"
#include "surface.h"

namespace vx {

// The pause cue, and the note when the game steers by a joystick that is
// not there.
inline constexpr const char* paused_cue = "PAUSED";
inline constexpr const char* no_joystick_note = "No joystick connected";

// The controls of what runs now, for the help over the picture (F11, or a
// game controller's Y): the screens of the command center, the mission
// preparation and the casualty screen (with the callsign entry's own
// keys while a name is entered); combat; combat's exit dialog. Each line
// fits the program's screen.
std::vector<std::string> controls_help(const std::string& program, PlayerInput input);

// Draws `lines` over a converted picture of `surface`: ARGB8888 pixels,
// rows pitch_pixels apart, `scale` picture pixels to a surface pixel (the
// hi-res factor, else 1), colours from `colours` (the palette as ARGB).
// The lines stand in a box with a border of colour 15 on colour 0, the
// first centred and the rest from the left; lines longer than the screen is
// wide are cut.
void draw_overlay(const Surface& surface, const std::vector<std::string>& lines, std::uint32_t* pixels,
                  int pitch_pixels, int scale, const std::array<std::uint32_t, 256>& colours);

}  // namespace vx
