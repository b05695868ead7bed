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

// The start of a window saved as `saved` on displays with the usable bounds
// `displays` (the first is where a centred window opens). A size no display
// holds gives way to the default size (default_window_scale of the first
// display), a place that shows too little of the window on every display to
// a centred window, and the size is held to the display the window opens
// on. Without a display known the saved size and place stand.
WindowStart fit_window(const WindowPlacement& saved, const std::vector<Rect>& displays);

}  // namespace vx
