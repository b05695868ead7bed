#pragma once
// The heaviest fight of the combat program: a full wave of ten fighters at
// the largest size, full player and enemy shot lists, three wingmen with a
// full shot list, a full spark list and an explosion under way.
#include "world.h"

// The mission it is fought in: three wingmen, one waypoint of ten craft.
inline constexpr const char* worst_case_mission = " 3 \r\n 1 \r\n 10 \r\n 0 \r\nREGULAR\r\n";

// How fast the ten fighters fly.
enum class FighterPace {
    // A slow drift (3, -2 pixels a frame).
    drifting,
    // The velocity limit at size 110, on the afterburner: a frame clamps
    // each component to +-55, and a fighter larger than 50 in the near
    // region leaves the frame with vx x 1.05 and vy x 1.2, so it carries
    // |vx| 57.75 and |vy| 66 into the next frame's erase box and picture.
    at_limit,
};

// Puts the fight back into its heaviest state: every frame would otherwise
// thin it out (shots burn out, sparks fade, craft fly off and fall behind).
inline void set_worst_case_fight(vx::World& w, FighterPace pace = FighterPace::drifting) {
    w.speed = w.target_speed = pace == FighterPace::at_limit ? 5000 : 1000;
    w.fuel = 30;
    w.shields = 30;
    w.waypoint_distance = 60000;
    w.turn_x = 6;
    w.turn_y = -4;
    w.mouse_x = 330;
    w.mouse_y = 235;
    w.mouse_button = 1;
    w.hud_on = 1;
    w.twin_guns = 1;

    w.waypoint_index = 1;
    w.combat_active = 1;
    w.wingmen_target = 1;
    for (int i = 1; i <= 10; ++i) {
        const float f = static_cast<float>(i);
        w.enemy_hp[i] = 15;
        w.enemy_x[i] = 40 + 56 * f;
        w.enemy_y[i] = 60 + 30 * f;
        if (pace == FighterPace::drifting) {
            w.enemy_vx[i] = 3;
            w.enemy_vy[i] = -2;
        } else {
            // Every other one the other way, so that all ten stay on the
            // screen after their move.
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            w.enemy_vx[i] = sign * 55 * 1.05f;
            w.enemy_vy[i] = -sign * 55 * 1.2f;
        }
        w.enemy_size[i] = 110;
        w.enemy_fire_delay[i] = 2;
    }
    for (int j = 1; j <= 3; ++j) {
        const float f = static_cast<float>(j);
        w.wingman_hp[j] = 30;
        w.wingman_x[j] = 100 + 140 * f;
        w.wingman_y[j] = 320 + 20 * f;
        w.wingman_vx[j] = 2;
        w.wingman_vy[j] = 3;
        w.wingman_size[j] = 40;
    }

    w.player_shots_active = 1;
    w.player_shot_last = 40;
    w.enemy_shots_active = 1;
    w.enemy_shot_last = 40;
    for (int i = 0; i <= 40; ++i) {
        const float f = static_cast<float>(i);
        w.shot_x[i] = i % 2 == 0 ? -30 + 8 * f : 670 - 8 * f;
        w.shot_y[i] = 280 - f;
        w.shot_scale[i] = 1 - 0.02f * f;
        w.shot_aim_x[i] = 320;
        w.shot_aim_y[i] = 240;
        // Still coming (size at most 2) and away from the hit window.
        w.eshot_x[i] = 20 + 15 * f;
        w.eshot_y[i] = i % 2 == 0 ? 30 : 450;
        w.eshot_scale[i] = 0.5f + 0.03f * f;
        w.eshot_dx[i] = i % 2 == 0 ? -0.2f : 0.2f;
    }
    w.wingman_shot_count = 99;
    for (int i = 1; i <= 99; ++i) {
        const float f = static_cast<float>(i);
        w.wingman_shot_x[i] = 6 * f;
        w.wingman_shot_y[i] = 100 + 3 * f;
        w.wingman_shot_dx[i] = 5;
        w.wingman_shot_dy[i] = -2;
        w.wingman_shot_life[i] = 90;
    }

    w.sparks_active = 1;
    w.spark_last = 490;
    for (int i = 1; i <= 490; ++i) {
        const float f = static_cast<float>(i % 49);
        w.spark_origin_x[i] = 320;
        w.spark_origin_y[i] = 240;
        w.spark_x[i] = 300 + f;
        w.spark_y[i] = 220 + static_cast<float>(i / 49) * 4;
        w.spark_life[i] = 9.5f;
    }

    w.explosion_state = 2;
    w.explosion_frames = 50;
    w.explosion_x = 320;
    w.explosion_y = 240;
    w.explosion_spread = 55;
    w.explosion_dx = 1;
    w.explosion_dy = -1;
    for (int i = 0; i <= 250; ++i) {
        const float f = static_cast<float>(i);
        w.debris_x[i] = 200 + f;
        w.debris_y[i] = 200 + static_cast<float>(i % 80);
        w.debris_colour[i] = 4;
    }
}
