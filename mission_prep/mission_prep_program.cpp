#include "mission_prep_program.h"

#include "mission_prep.h"

namespace vx {

std::unique_ptr<Program> make_mission_prep_program(Host& host) { return std::make_unique<MissionPrepProgram>(host); }

}  // namespace vx
