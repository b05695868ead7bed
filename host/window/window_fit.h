#pragma once
// Where the window opens: the size and place the last run saved, as far as
// the displays there are now can show them.
#include <optional>
#include <vector>

#include "window_picture.h"

namespace vx {

struct WindowPlacement;

struct WindowStart {
    int width = 0, height = 0;
    // No place: centred on the first display.
    std::optional<int> x, y;
    bool operator==(const WindowStart&) const = default;
};

// The window manager's frame around the window's client area, in pixels.
struct FrameBorders {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The start of a window saved as `saved` (the client area's size, and the
// place of the frame's top-left corner) on displays with the usable bounds
// `displays` (the first is where a centred window opens), with `borders`
// around it. A size whose frame no display holds gives way to the default
// size (default_window_scale of the first display). A place is kept on the
// display that shows the most of the frame, or else moved to the nearest
// display; there the frame is shrunk to fit and moved until it shows whole.
// Without a place the window opens centred. Without a display known the
// saved size and place stand.
WindowStart fit_window(const WindowPlacement& saved, const std::vector<Rect>& displays,
                       const FrameBorders& borders = {});

}  // namespace vx
