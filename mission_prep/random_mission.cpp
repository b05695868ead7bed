// The random mission: waypoints and craft from the seed-count passes, one of
// four kinds with its order text, the briefing with the mission statistics,
// and then the transit preview.
#include "mission_prep.h"
#include "rounding.h"

namespace vx {

namespace {

struct MissionKind {
    const char* order;  // second part of the order line
    const char* target;  // the line below it
};

constexpr MissionKind kinds[5] = {
    {"", ""},
    {", destroy", "enemy craft at above points."},
    {", provide", "fighter cover at above points."},
    {", destroy", "comm relay & all enemy craft."},
    {", destroy", "weapon depot & all enemy craft."},
};

}  // namespace

void MissionPrepProgram::random_mission() {
    generate_waypoints();
    reset_tunnel();
    draw_briefing_frame();
    transit_frame();
    draw_briefing_panel();
    order_mission(mission_kind(1000 * random_unit()));
    print_mission_stats();

    // No pointer on this screen: any press of the left button goes on.
    for (;;) {
        mouse.mouse_poll();
        if ((mouse.mouse_button & 1) != 0) break;
        wait_tick();
    }

    mission.mission_mode = 1;
    wait_seconds(0.3f);
    screen.fill_box(11, 11, 308, 188, 0);
    current_waypoint = 1;
    run_transit();
}

void MissionPrepProgram::generate_waypoints() {
    // The passes make the result depend on how long the player looked at
    // the main screen and the menu.
    const int passes = round_clamped(launch_seed_count, 0, 20100) + 1;
    for (int pass = 0; pass < passes; ++pass) {
        mission.waypoint_count = static_cast<float>(1 + round_even(3 * random_unit()));
        for (int i = 1; i <= round_clamped(mission.waypoint_count, 0, max_waypoints); ++i)
            mission.craft_at_waypoint[static_cast<std::size_t>(i)] =
                static_cast<float>(1 + round_even(3 * random_unit()));
    }
}

void MissionPrepProgram::reset_tunnel() {
    speed = 0;
    mission.ground_target = 0;
    float s = 1;
    for (Ring& ring : rings) {
        s = 1.2f * s;
        ring = {160, 100, s};
    }
    current_waypoint = 1;
    frames = 200;
}

void MissionPrepProgram::draw_briefing_frame() {
    screen.clear_surface();
    draw_bulging_outline(10, 10, 309, 189);
}

void MissionPrepProgram::draw_briefing_panel() {
    screen.fill_box(30, 30, 290, 170, 0);
    draw_bulging_outline(30, 30, 290, 170);
    for (int ii = 0; ii <= 5; ++ii) {
        const float i = static_cast<float>(ii);
        screen.draw_line(31, 135 - i, 288, 135 - i, 250 - 2 * i);
        screen.draw_line(31, 135 + i, 288, 135 + i, 250 - 2 * i);
    }
}

// Eleven closed outlines fading outwards; each edge bulges out by i at its
// middle (x 160, y 100).
void MissionPrepProgram::draw_bulging_outline(float left, float top, float right, float bottom) {
    for (int ii = 0; ii <= 10; ++ii) {
        const float i = static_cast<float>(ii);
        const float colour = 160 - 5 * i;
        screen.draw_line(left, top, 160, top - i, colour);
        screen.draw_line_to(right, top, colour);
        screen.draw_line_to(right + i, 100, colour);
        screen.draw_line_to(right, bottom, colour);
        screen.draw_line_to(160, bottom + i, colour);
        screen.draw_line_to(left, bottom, colour);
        screen.draw_line_to(left - i, 100, colour);
        screen.draw_line_to(left, top, colour);
    }
}

int MissionPrepProgram::mission_kind(float v) {
    if (v <= 399) return 1;
    if (v <= 599) return 2;
    if (v <= 799) return 3;
    return 4;
}

void MissionPrepProgram::order_mission(int kind) {
    const MissionKind& k = kinds[kind];
    screen.set_text_cursor(19, 5);
    screen.print_text("Proceed to sector ", false);
    screen.print_number(static_cast<float>(round_even(19 * random_unit() + 1)), false);
    screen.print_text(k.order, false);
    screen.set_text_cursor(20, 5);
    screen.print_text(k.target, false);
    if (kind >= 3) {
        mission.waypoint_count = 1;
        mission.craft_at_waypoint[1] = static_cast<float>(3 + round_even(2 * random_unit()));
        mission.ground_target = 1;
    }
}

void MissionPrepProgram::print_mission_stats() {
    screen.set_text_cursor(5, 7);
    screen.print_text("MISSION STATS:", false);
    const int n = round_clamped(mission.waypoint_count, 0, max_waypoints);
    for (int w = 1; w <= n; ++w) {
        screen.set_text_cursor(2 * w + 5, 7);
        screen.print_text("WAY:", false);
        screen.print_number(static_cast<float>(w), false);
        screen.print_text("-> CRAFT:", false);
        screen.print_number(mission.craft_at_waypoint[static_cast<std::size_t>(w)], false);
    }
    screen.set_text_cursor(2 * (n + 1) + 5, 7);
    screen.print_text("RETURN TO VODODEVID", false);
}

}  // namespace vx
