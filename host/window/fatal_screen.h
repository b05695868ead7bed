#pragma once
// The screen a fatal error leaves in the game's window when no system
// message box can be shown: a title, the message wrapped to the width and
// what ends it, in the game's own text cells.
#include <string>
#include <vector>

#include "surface.h"

namespace vx {

inline constexpr const char* fatal_title = "VX cannot go on";
inline constexpr const char* fatal_prompt = "Press a key or close the window";

// The message's lines, each at most `columns` characters: broken at blanks
// and line ends, a word longer than a line cut where the line ends.
std::vector<std::string> wrap_text(const std::string& text, int columns);

// Switches the surface to 640 x 480 and draws the screen of `message`.
void draw_fatal_screen(Surface& surface, const std::string& message);

}  // namespace vx
