#include "casualty_program.h"

#include "placeholder_program.h"

namespace vx {

std::unique_ptr<Program> make_casualty_program(Host& host) { return std::make_unique<PlaceholderProgram>(host, "ZEK_D"); }

}  // namespace vx
