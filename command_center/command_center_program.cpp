#include "command_center_program.h"

#include "placeholder_program.h"

namespace vx {

std::unique_ptr<Program> make_command_center_program(Host& host) { return std::make_unique<PlaceholderProgram>(host, "VT_M"); }

}  // namespace vx
