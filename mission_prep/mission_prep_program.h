#pragma once
#include <memory>

#include "program.h"

namespace vx {

// Builds the VX_M program.
std::unique_ptr<Program> make_mission_prep_program(Host& host);

}  // namespace vx
