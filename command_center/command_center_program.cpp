#include "command_center_program.h"

#include "command_center.h"

namespace vx {

void CommandCenterProgram::run() {
    Panel panel = command_center_start();
    for (;;) {
        switch (panel) {
        case Panel::main_menu: panel = main_menu(); break;
        case Panel::options:
            options_screen();
            panel = Panel::main_menu;
            break;
        case Panel::callsign_entry:
            callsign_entry();
            panel = Panel::main_menu;
            break;
        case Panel::pilot_statistics:
            pilot_statistics();
            panel = Panel::main_menu;
            break;
        }
    }
}

std::unique_ptr<Program> make_command_center_program(Host& host) {
    return std::make_unique<CommandCenterProgram>(host);
}

}  // namespace vx
