#pragma once
#include <memory>
#include <string>

#include "program.h"

namespace vx {

// Builds the program of that name (ZEK2, VX_M, VT_M, ZEK_D), nullptr if none.
std::unique_ptr<Program> make_program(const std::string& name, Host& host);

}  // namespace vx
