#include "combat_program.h"

#include "placeholder_program.h"

namespace vx {

std::unique_ptr<Program> make_combat_program(Host& host) { return std::make_unique<PlaceholderProgram>(host, "ZEK2"); }

}  // namespace vx
