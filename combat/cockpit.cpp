// The cockpit panel, the waypoint marker with its arcs, the boresight ticks
// and the sight ring, redrawn every frame around the navigation step.
#include "combat.h"
#include "digit_glyphs.h"
#include "rounding.h"

namespace vx {

void CombatProgram::update_cockpit() {
    if (world.hud_on != 0) draw_panel_and_erase_marker();
    navigate();
    if (world.hud_on != 0) {
        draw_marker_and_boresight();
        draw_sight_ring();
    }
}

void CombatProgram::draw_panel_and_erase_marker() {
    World& w = world;

    // Ship icon: blue with shields of 10 or more, red below.
    screen.plot_pixel(560, 405, w.shields >= 10 ? 15 : 13);
    screen.draw_path("G2D10G12F5R20E5H12U10H2");

    // Bar gauges: background, then level.
    screen.fill_box(50, 450, 110, 454, 14);
    screen.fill_box(50, 451, 50 + 2 * w.shields, 453, 15);
    screen.fill_box(50, 460, 110, 464, 14);
    screen.fill_box(50, 461, 50 + 2 * w.fuel, 463, 15);
    screen.fill_box(290, 460, 350, 464, 14);
    screen.fill_box(290, 461, 290 + 20 * w.fire_delay, 463, 15);
    screen.fill_box(290, 450, 350, 454, 14);
    screen.fill_box(290, 451, 290 + w.speed / 83, 453, 15);
    screen.draw_line(290 + w.target_speed / 83, 450, 290 + w.target_speed / 83, 454, 10);

    // Wingmen's hit points; a lost wingman's bar is left alone.
    for (int j = 1; j <= w.wingman_count && j <= 10; ++j) {
        const float hp = w.wingman_hp[static_cast<std::size_t>(j)];
        if (hp == 0) continue;
        screen.fill_box(510 - 9 * j, 400, 513 - 9 * j, 430, 14);
        screen.fill_box(511 - 9 * j, 430, 512 - 9 * j, 430 - hp, 11);
    }

    // Gun icon: two barrels, four with the twin guns.
    screen.plot_pixel(69, 410, 15);
    screen.draw_path("R2D20L2U20BD20BR22U20R2D20L2");
    if (w.twin_guns == 1) {
        screen.plot_pixel(59, 410, 15);
        screen.draw_path("R2D20L2U20BD20BR42U20R2D20L2");
    }

    screen.fill_box(540, 450, 580, 455, 14);
    draw_number(screen, w.speed, 535, 450);

    // The waypoint's number beside the marker, where it stands before this
    // frame's navigation.
    screen.fill_box(w.waypoint_label_x, w.waypoint_label_y, w.waypoint_label_x + 15, w.waypoint_label_y + 7, 0);
    w.waypoint_label_x = w.marker_x - 10;
    w.waypoint_label_y = w.marker_y - 25;
    draw_number(screen, w.waypoint_index + 1, w.waypoint_label_x, w.waypoint_label_y);

    for (int k = 0; k <= 1; ++k) {
        const float colour = 15.0f - k;
        screen.draw_box(290 - k, 400 - k, 350 + k, 440 + k, colour);
        screen.draw_box(50 - k, 400 - k, 110 + k, 440 + k, colour);
        screen.draw_box(530 - k, 400 - k, 590 + k, 440 + k, colour);
    }
    screen.plot_pixel(320, 420, 15);

    screen.fill_box(540, 460, 580, 465, 14);
    draw_number(screen, w.waypoint_distance, 535, 460);

    draw_marker(0);
    w.marker_arc_a -= 0.2f;
    if (w.marker_arc_a < 0) w.marker_arc_a = 6;
    w.marker_arc_b -= 0.2f;
    if (w.marker_arc_b < 0) w.marker_arc_b = 6;

    screen.fill_box(w.marker_blip_x - 2, w.marker_blip_y - 2, w.marker_blip_x + 2, w.marker_blip_y + 2, 0);
}

void CombatProgram::draw_marker_and_boresight() {
    const World& w = world;
    screen.draw_box(w.marker_blip_x - 2, w.marker_blip_y - 2, w.marker_blip_x + 2, w.marker_blip_y + 2, 11);
    screen.plot_pixel(w.marker_blip_x, w.marker_blip_y, 10);

    draw_marker(11);

    // Boresight ticks, the bright halves toward the view centre.
    screen.draw_box(100, 239, 104, 241, 14);
    screen.draw_box(105, 239, 109, 241, 15);
    screen.draw_box(319, 95, 321, 99, 14);
    screen.draw_box(319, 100, 321, 104, 15);
    screen.draw_box(531, 239, 535, 241, 15);
    screen.draw_box(536, 239, 540, 241, 14);
}

// The waypoint marker: a diamond and two short arcs at the arc angles.
void CombatProgram::draw_marker(float colour) {
    const float mx = world.marker_x;
    const float my = world.marker_y;
    screen.draw_line(mx - 3, my, mx, my - 3, colour);
    screen.draw_line(mx, my - 3, mx + 3, my, colour);
    screen.draw_line(mx + 3, my, mx, my + 3, colour);
    screen.draw_line(mx, my + 3, mx - 3, my, colour);
    screen.draw_arc(mx, my, 10, colour, world.marker_arc_a, world.marker_arc_a + 0.2f);
    screen.draw_arc(mx, my, 10, colour, world.marker_arc_b, world.marker_arc_b + 0.2f);
}

void CombatProgram::draw_sight_ring() {
    for (int k = 0; k <= 1; ++k) {
        const float radius = 100.0f + k;
        const float colour = 15.0f - k;
        screen.draw_arc(320, 240, radius, colour, 2.7f, 3.6f, 0.8f);
        screen.draw_arc(320, 240, radius, colour, 5.8f, 0.45f, 0.8f);
        screen.draw_arc(320, 240, radius, colour, 1.4f, 1.7f, 0.8f);
        screen.draw_arc(320, 240, radius, colour, 4.5f, 4.9f, 0.8f);
    }
}

}  // namespace vx
