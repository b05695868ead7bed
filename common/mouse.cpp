#include "mouse.h"

namespace vx {

void Mouse::mouse_init(bool show_pointer) {
    host_.reset_pointer();
    host_.show_pointer(show_pointer);
    mouse_poll();
}

void Mouse::mouse_poll() {
    // Three separate driver reads, as on the original interface.
    mouse_y = static_cast<std::int16_t>(host_.mouse().y);
    mouse_x = static_cast<std::int16_t>(host_.mouse().x);
    mouse_button = static_cast<std::int16_t>(host_.mouse().buttons);
}

}  // namespace vx
