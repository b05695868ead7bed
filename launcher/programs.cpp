#include "programs.h"

#include "casualty_program.h"
#include "combat_program.h"
#include "command_center_program.h"
#include "mission_prep_program.h"

namespace vx {

std::unique_ptr<Program> make_program(const std::string& name, Host& host) {
    if (name == "ZEK2") return make_combat_program(host);
    if (name == "VX_M") return make_mission_prep_program(host);
    if (name == "VT_M") return make_command_center_program(host);
    if (name == "ZEK_D") return make_casualty_program(host);
    return nullptr;
}

}  // namespace vx
