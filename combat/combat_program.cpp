#include "combat_program.h"

#include "combat.h"

namespace vx {

std::unique_ptr<Program> make_combat_program(Host& host) { return std::make_unique<CombatProgram>(host); }

}  // namespace vx
