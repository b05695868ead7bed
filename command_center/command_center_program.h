#pragma once
#include <memory>

#include "program.h"

namespace vx {

// Builds the VT_M program.
std::unique_ptr<Program> make_command_center_program(Host& host);

}  // namespace vx
