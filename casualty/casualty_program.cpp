#include "casualty_program.h"

#include "casualty.h"

namespace vx {

std::unique_ptr<Program> make_casualty_program(Host& host) { return std::make_unique<CasualtyProgram>(host); }

}  // namespace vx
