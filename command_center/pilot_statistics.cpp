// The pilot statistics: totals from the pilot files and the rank they earn.
#include "command_center.h"
#include "pilot_files.h"

namespace vx {

const char* rank_text(float kills) {
    if (kills < 30) return "2ND LT.";
    if (kills < 70) return "1ST LT.";
    if (kills < 120) return "CAPTAIN";
    if (kills < 170) return "MAJOR";
    if (kills < 220) return "LT. COLONEL";
    return "COLONEL";
}

void CommandCenterProgram::pilot_statistics() {
    draw_pilot_statistics();
    // Any click returns.
    do pointer_cycle();
    while (button != 1);
    if (settings.sound > 0) fm.play_fm_effect(2);
    screen.fill_box(80, 47, 240, 153, 0);
}

void CommandCenterProgram::draw_pilot_statistics() {
    screen.fill_box(80, 47, 240, 153, 0);
    wait_seconds(0.3f);
    const PilotTotals totals = read_pilot_totals(callsign);
    const char* rank = rank_text(totals.kills);

    screen.set_text_cursor(7, 13);
    screen.print_text("PILOT STATISTICS", true);
    screen.set_text_cursor(10, 14);
    screen.print_text("NAME:" + callsign, true);
    screen.set_text_cursor(12, 13);
    screen.print_text("COMBAT KILLS:", false);
    screen.print_number(totals.kills, true);
    screen.set_text_cursor(14, 13);
    screen.print_text(std::string("RANK:") + rank, true);
    screen.set_text_cursor(16, 13);
    screen.print_text("ACCURACY:", false);
    screen.print_number(totals.accuracy, false);
    screen.print_text("%", true);
    screen.set_text_cursor(18, 15);
    screen.print_text("BACK TO MAIN", true);
    shade_text(90, 230, {48, 72, 88, 104, 120, 136});
}

}  // namespace vx
