// MISSION.DAT into the world model, and the way from waypoint to waypoint:
// marker motion, distance count-down, arrival and the next wave.
#include <cmath>

#include "combat.h"
#include "mission_file.h"
#include "rounding.h"

namespace vx {

namespace {

std::size_t at(float index) { return static_cast<std::size_t>(round_clamped(index, 0, 10)); }

}  // namespace

void CombatProgram::read_mission() {
    const MissionFile mission = read_mission_file();
    World& w = world;
    w.wingman_count = mission.record.wingmen_ready;
    w.waypoint_count = mission.record.waypoint_count;
    w.enemy_total = 0;
    for (int i = 1; i <= mission.record.waypoint_count; ++i) {
        w.enemies_at_waypoint[at(i)] = mission.record.craft_at_waypoint[at(i)];
        w.enemy_total += w.enemies_at_waypoint[at(i)];
    }
    w.ground_target = mission.record.ground_target;
    w.mission_kind = mission.kind;

    // The extra craft of the first wave is the ground target.
    if (w.ground_target == 1) {
        w.enemies_at_waypoint[1] += 1;
        w.enemy_total += 1;
    }

    for (int j = 1; j <= w.wingman_count; ++j) {
        w.wingman_size[at(j)] = 50;
        w.wingman_x[at(j)] = 600 + 50.0f * j;
        w.wingman_y[at(j)] = 50 + 50.0f * j;
        w.wingman_hp[at(j)] = 30;
    }
    w.wingman_hit = -1;
}

void CombatProgram::start_route() {
    world.waypoint_index = 0;
    world.combat_active = 0;
    world.marker_x = -200 + 720 * random_unit();
    world.marker_y = -100 + 400 * random_unit();
    world.waypoint_distance = static_cast<float>(round_even(15000 + 15000 * random_unit()));
}

void CombatProgram::navigate() {
    World& w = world;
    w.marker_x += w.turn_x / 3;
    w.marker_y += w.turn_y / 4;

    if (w.marker_x < -750) w.marker_x = 1380;
    if (w.marker_x > 1390) w.marker_x = -740;
    if (w.marker_y < -740) w.marker_y = 1120;
    if (w.marker_y > 1120) w.marker_y = -740;
    update_marker_blip();

    const float off_centre = std::fabs(320 - w.marker_x) + std::fabs(240 - w.marker_y);
    w.waypoint_distance -= static_cast<float>(round_even((250 - off_centre / 2) * w.speed / 10000));
    if (w.waypoint_distance > 99999) w.waypoint_distance = 99999;

    if (w.waypoint_distance < 5000) {
        play_effect(7);
        w.marker_x = -400 + 1120 * random_unit();
        w.marker_y = -300 + 800 * random_unit();
        w.combat_active = 1;
        w.waypoint_index += 1;
        w.wingmen_target = 1;
        w.waypoint_distance = static_cast<float>(round_even(20000 + 10000 * random_unit()));
        if (w.waypoint_index > w.waypoint_count) end_mission();
        spawn_wave();
    }
}

void CombatProgram::update_marker_blip() {
    World& w = world;
    w.marker_blip_x = w.marker_x / 10.7f + 290;
    if (w.marker_blip_x < 290) w.marker_blip_x = 290;
    if (w.marker_blip_x > 350) w.marker_blip_x = 350;
    w.marker_blip_y = w.marker_y / 11.7f + 400;
    if (w.marker_blip_y < 400) w.marker_blip_y = 400;
    if (w.marker_blip_y > 440) w.marker_blip_y = 440;
}

void CombatProgram::spawn_wave() {
    World& w = world;
    const float count = w.enemies_at_waypoint[at(w.waypoint_index)];
    for (int j = 1; j <= count && j <= 10; ++j) {
        const std::size_t e = at(j);
        w.enemy_hp[e] = 15;
        w.enemy_x[e] = 20 + 600 * random_unit();
        w.enemy_y[e] = 10 + 450 * random_unit();
        w.enemy_vx[e] = 0;
        w.enemy_vy[e] = 1;
        w.enemy_size[e] = 2;
        w.enemy_fire_delay[e] = 0;
        // The ground target lies beyond the new marker.
        if (w.ground_target == 1 && j == w.enemies_at_waypoint[1]) {
            w.enemy_x[e] = w.marker_x + 800;
            w.enemy_y[e] = w.marker_y + 500;
        }
    }
}

}  // namespace vx
