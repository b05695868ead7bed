#include "host_environment.h"

#include <cstdlib>

namespace vx {

std::string blaster_from_environment() {
    const char* value = std::getenv("BLASTER");
    return value ? std::string(value) : std::string("A220 I5 D1 T4");
}

}  // namespace vx
