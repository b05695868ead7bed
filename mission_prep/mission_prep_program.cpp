#include "mission_prep_program.h"

#include "placeholder_program.h"

namespace vx {

std::unique_ptr<Program> make_mission_prep_program(Host& host) { return std::make_unique<PlaceholderProgram>(host, "VX_M"); }

}  // namespace vx
