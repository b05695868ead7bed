#pragma once
// The mouse driver interface: set up once, then read on demand. Positions are
// driver coordinates of the current mode (in 320 x 200 the driver counts x
// 0..639, two units per pixel).
#include <cstdint>

#include "host.h"

namespace vx {

class Mouse {
public:
    explicit Mouse(Host& host) : host_(host) {}

    // Resets the driver and shows or hides its own pointer.
    void mouse_init(bool show_pointer);
    // Reads vertical position, horizontal position and buttons, in that order.
    void mouse_poll();

    std::int16_t mouse_x = 0;
    std::int16_t mouse_y = 0;
    std::int16_t mouse_button = 0;  // bit 0 left, bit 1 right, bit 2 middle

private:
    Host& host_;
};

}  // namespace vx
