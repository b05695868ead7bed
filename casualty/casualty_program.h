#pragma once
#include <memory>

#include "program.h"

namespace vx {

// Builds the ZEK_D program.
std::unique_ptr<Program> make_casualty_program(Host& host);

}  // namespace vx
