#pragma once
#include <memory>

#include "program.h"

namespace vx {

// Builds the ZEK2 program.
std::unique_ptr<Program> make_combat_program(Host& host);

}  // namespace vx
