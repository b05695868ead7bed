// The player's guns: gun sight, trigger and volleys, the shot list with its
// hit tests on enemy craft and wingmen, the damage those hits do, hit sparks
// and the explosion of a destroyed craft.
//
// Both shot lists are kept compact: entries 0..last are live while the list's
// active flag is 1, every live shot moves once per frame, and a removed shot's
// successors move down one place.
#include <algorithm>
#include <cmath>

#include "combat.h"
#include "rounding.h"

namespace vx {

namespace {

// Gun muzzles below the screen edges; every shot aims at the sight.
constexpr float gun_y = 280;
constexpr float left_gun_x = -30;
constexpr float right_gun_x = 670;
constexpr float left_twin_x = -150;
constexpr float right_twin_x = 790;
constexpr float aim_x = 320;
constexpr float aim_y = 240;

}  // namespace

void CombatProgram::draw_gun_sight() {
    for (int i = 0; i <= 4; ++i) {
        const float f = static_cast<float>(i);
        const float c = 10 - f;
        screen.plot_pixel(310 + f, 240, c);
        screen.plot_pixel(330 - f, 240, c);
        screen.plot_pixel(320, 231 + f, c);
        screen.plot_pixel(320, 249 - f, c);
    }
    for (int i = 0; i <= 2; ++i) {
        const float f = static_cast<float>(i);
        const float c = 15 - f / 2;
        screen.draw_line(315, 225 - f, 320, 220 - f, c);
        screen.draw_line_to(325, 225 - f, c);
        screen.draw_line(315, 255 + f, 320, 260 + f, c);
        screen.draw_line_to(325, 255 + f, c);
        screen.draw_line(305 - f, 235, 300 - f, 240, c);
        screen.draw_line_to(305 - f, 245, c);
        screen.draw_line(335 + f, 235, 340 + f, 240, c);
        screen.draw_line_to(335 + f, 245, c);
    }
}

// Held trigger fires on its fourth frame and every fourth frame after.
void CombatProgram::fire_guns() {
    World& w = world;
    const bool held = w.mouse_button == 1 || w.joy_fire_frames > 0;
    if (!held) {
        w.fire_delay = 3;
        return;
    }
    w.fire_delay = w.fire_delay - 1;
    if (w.fire_delay >= 0) return;
    w.fire_delay = 3;

    play_effect(10);
    w.volleys_fired = w.volleys_fired + 1;
    add_player_shot_pair(left_gun_x, right_gun_x);
    if (w.twin_guns == 1) {
        w.shields = w.shields - 0.2f;
        if (w.shields < 0.1f) w.shields = 0.1f;
        add_player_shot_pair(left_twin_x, right_twin_x);
    }
}

void CombatProgram::add_player_shot_pair(float left_x, float right_x) {
    World& w = world;
    if (w.player_shots_active != 1 && w.player_shot_last == 0) {
        write_player_shot(0, left_x);
        write_player_shot(1, right_x);
        w.player_shot_last = 1;
        w.player_shots_active = 1;
        return;
    }
    for (const float x : {left_x, right_x}) {
        w.player_shot_last = w.player_shot_last + 1;
        if (w.player_shot_last > shot_limit) {
            w.player_shot_last = shot_limit;
            return;
        }
        w.player_shots_active = 1;
        write_player_shot(round_clamped(w.player_shot_last, 0, 40), x);
    }
}

void CombatProgram::write_player_shot(int i, float x) {
    World& w = world;
    w.shot_x[i] = x;
    w.shot_y[i] = gun_y;
    w.shot_scale[i] = 1;
    w.shot_aim_x[i] = aim_x;
    w.shot_aim_y[i] = aim_y;
    w.player_shots_fired = w.player_shots_fired + 1;
}

void CombatProgram::move_player_shots() {
    World& w = world;
    int i = 0;
    while (w.player_shots_active == 1 && static_cast<float>(i) <= w.player_shot_last && i <= 40) {
        float& x = w.shot_x[i];
        float& y = w.shot_y[i];
        float& s = w.shot_scale[i];
        screen.fill_box(x - 35 * s, y - 10 * s, x + 35 * s, y + 10 * s, 0);

        y = y - (y - w.shot_aim_y[i]) / 5;
        x = x + (w.shot_aim_x[i] - x) / 5;
        s = s * 0.88f;
        x = x + w.turn_x / 3;
        w.shot_aim_x[i] = w.shot_aim_x[i] + w.turn_x / 3;
        y = y + w.turn_y / 4;
        w.shot_aim_y[i] = w.shot_aim_y[i] + w.turn_y / 4;

        const bool hit_enemy = player_shot_hits_enemy(x, y, s);
        if (hit_enemy) w.player_shots_hit = w.player_shots_hit + 1;
        const bool hit = hit_enemy || player_shot_hits_wingman(x, y);
        if (hit || s < 0.01f) {
            screen.fill_box(x - 5, y - 2, x + 5, y + 2, 0);
            remove_player_shot(i);
            continue;
        }
        draw_player_shot(x, y, s, w.shot_aim_x[i]);
        ++i;
    }
}

// The size test lets a shot pass in front of a far craft: it hits only once
// it has shrunk below a hundredth of the craft's size.
bool CombatProgram::player_shot_hits_enemy(float x, float y, float s) {
    World& w = world;
    const int n = current_wave_size();
    for (int j = 1; j <= n; ++j) {
        const float half_height = std::abs(w.enemy_vy[j]) + 1;
        if (w.enemy_hp[j] != 0 && w.enemy_size[j] * 0.01f > s && w.combat_active == 1 &&
            w.enemy_y[j] - half_height < y && y < w.enemy_y[j] + half_height && w.enemy_x[j] - w.enemy_size[j] < x &&
            x < w.enemy_x[j] + w.enemy_size[j]) {
            w.enemy_hit = static_cast<float>(j);
            return true;
        }
    }
    return false;
}

// Friendly fire: a wingman is hit at any shot size, in combat or not.
bool CombatProgram::player_shot_hits_wingman(float x, float y) {
    World& w = world;
    const int n = round_clamped(w.wingman_count, 0, 10);
    for (int j = 1; j <= n; ++j) {
        const float half_height = std::abs(w.wingman_vy[j] / 2);
        if (w.wingman_hp[j] != 0 && w.wingman_y[j] - half_height < y && y < w.wingman_y[j] + half_height &&
            w.wingman_x[j] - w.wingman_size[j] < x && x < w.wingman_x[j] + w.wingman_size[j]) {
            w.wingman_hit = static_cast<float>(j);
            return true;
        }
    }
    return false;
}

void CombatProgram::remove_player_shot(int i) {
    World& w = world;
    const int last = round_clamped(w.player_shot_last, 0, 40);
    remove_entry(i, last, w.shot_x, w.shot_y, w.shot_scale, w.shot_aim_x, w.shot_aim_y);
    w.player_shot_last = w.player_shot_last - 1;
    if (w.player_shot_last < 0) {
        w.player_shot_last = 0;
        w.player_shots_active = 0;
    }
}

// A tapered streak of 14 lines, its back end away from the aim point.
void CombatProgram::draw_player_shot(float x, float y, float s, float shot_aim_x) {
    const float back = shot_aim_x < x ? x + 30 * s : x - 30 * s;
    const float front = shot_aim_x < x ? x - 30 * s : x + 30 * s;
    for (int k = 0; k <= 6; ++k) {
        const float f = static_cast<float>(k);
        const float c = 10 - f / 1.5f;
        screen.draw_line(back, y + 2 * s - f * s, front, y - 5 * s - f * s / 1.5f, c);
        screen.draw_line(back, y + 2 * s + f * s, front, y - 5 * s + f * s / 1.5f, c);
    }
}

void CombatProgram::damage_enemy() {
    World& w = world;
    if (w.enemy_hit == -1) return;
    const int j = round_clamped(w.enemy_hit, 0, 10);
    w.enemy_hp[j] = w.enemy_hp[j] - 2 * random_unit();
    // A craft whose hit points run out exactly is destroyed as well, so
    // every craft with no hit points left has counted as a kill.
    if (w.enemy_hp[j] <= 0) {
        w.exploding_index = static_cast<float>(j);
        w.enemy_hp[j] = 0;
        w.kills = w.kills + 1;
        w.explosion_state = 1;
    }
    if (is_ground_target(j)) w.enemy_vy[j] = 0;
    w.hits = w.hits + 1;
    add_sparks(w.enemy_x[j], w.enemy_y[j], w.enemy_size[j]);
    w.enemy_hit = -1;
}

void CombatProgram::damage_wingman() {
    World& w = world;
    if (w.wingman_hit == -1) return;
    const int j = round_clamped(w.wingman_hit, 0, 10);
    w.wingman_hp[j] = w.wingman_hp[j] - random_unit();
    if (w.wingman_hp[j] <= 0) {
        w.exploding_index = static_cast<float>(j);
        w.exploding_is_wingman = 1;
        w.wingman_hp[j] = 0;
        w.explosion_state = 1;
    }
    add_sparks(w.wingman_x[j], w.wingman_y[j], w.wingman_size[j]);
    w.wingman_hit = -1;
}

// Ten sparks around the point of impact, unless the list is nearly full.
void CombatProgram::add_sparks(float x, float y, float size) {
    World& w = world;
    w.sparks_active = 1;
    if (w.spark_last > 480) return;
    w.spark_last = w.spark_last + 10;
    const int last = round_clamped(w.spark_last, 10, 490);
    for (int i = last - 9; i <= last; ++i) {
        w.spark_origin_x[i] = x;
        w.spark_origin_y[i] = y;
        w.spark_x[i] = x - size / 10 + 2 * size * random_unit() / 10;
        w.spark_y[i] = y - size / 10 + 2 * size * random_unit() / 10;
        w.spark_life[i] = 10 - 0.5f * random_unit();
    }
}

// Sparks fly outward from their origin and fade through the cyan shades; a
// spark is drawn while its life is above 6 and then removed.
void CombatProgram::move_sparks() {
    World& w = world;
    int i = 1;
    while (w.sparks_active != 0 && static_cast<float>(i) <= w.spark_last && i <= 500) {
        float& x = w.spark_x[i];
        float& y = w.spark_y[i];
        screen.fill_box(x - 1, y - 1, x + 1, y + 1, 0);
        x = x + (x - w.spark_origin_x[i]) / 9;
        y = y + (y - w.spark_origin_y[i]) / 9;
        w.spark_life[i] = w.spark_life[i] - 0.1f;
        if (w.spark_life[i] > 6) {
            x = x + w.turn_x / 3;
            w.spark_origin_x[i] = w.spark_origin_x[i] + w.turn_x / 3;
            y = y + w.turn_y / 4;
            w.spark_origin_y[i] = w.spark_origin_y[i] + w.turn_y / 4;
            if (w.spark_life[i] > 7) screen.draw_box(x - 1, y - 1, x + 1, y + 1, 6);
            screen.plot_pixel(x, y, w.spark_life[i]);
            ++i;
            continue;
        }
        const int last = round_clamped(w.spark_last, 0, 500);
        remove_entry(i, last, w.spark_origin_x, w.spark_origin_y, w.spark_x, w.spark_y, w.spark_life);
        w.spark_last = w.spark_last - 1;
        if (w.spark_last < 1) {
            w.spark_last = 0;
            w.sparks_active = 0;
        }
    }
}

void CombatProgram::start_explosion() {
    World& w = world;
    if (w.sound == 2) play_sound("EXP.WAV", 11000);
    else if (w.sound == 1) play_effect(1);

    const int j = round_clamped(w.exploding_index, 0, 10);
    if (w.exploding_is_wingman == 1) {
        w.explosion_x = w.wingman_x[j];
        w.explosion_y = w.wingman_y[j];
        w.explosion_spread = w.wingman_size[j] / 2;
        w.explosion_dx = w.wingman_vx[j];
        w.explosion_dy = w.wingman_vy[j];
        w.exploding_is_wingman = 0;
    } else {
        w.explosion_x = w.enemy_x[j];
        w.explosion_y = w.enemy_y[j];
        w.explosion_spread = w.enemy_size[j] / 2;
        w.explosion_dx = w.enemy_vx[j];
        w.explosion_dy = w.enemy_vy[j];
    }

    for (int i = 0; i <= 250; ++i) {
        const float c = static_cast<float>(250 - i) * w.explosion_spread * 0.003f;
        w.debris_x[i] = w.explosion_x - c + 2 * c * random_unit();
        w.debris_y[i] = w.explosion_y - c / 4 + (c / 2) * random_unit();
        w.debris_colour[i] = 5 - 2 * random_unit();
    }

    screen.fill_box(0, 0, 639, 479, 0);
    w.explosion_frames = 0;
    w.explosion_state = 2;
}

void CombatProgram::advance_explosion() {
    World& w = world;
    // The craft's drift, the turn, and the drift away from the screen centre
    // of flying forward: the same three moves for the centre and each piece.
    const auto drift = [&w](float& x, float& y) {
        x = x + w.explosion_dx;
        y = y + w.explosion_dy;
        x = x + w.turn_x / 3;
        y = y + w.turn_y / 4;
        x = x + (x * 0.0005f - 0.16f) * w.explosion_spread;
        y = y + (y * 0.0005f - 0.12f) * w.explosion_spread;
    };
    drift(w.explosion_x, w.explosion_y);

    for (int i = 0; i <= 250; ++i) {
        float& x = w.debris_x[i];
        float& y = w.debris_y[i];
        screen.fill_box(x - 1, y - 1, x + 1, y + 1, 0);
        drift(x, y);
        x = x + (x - w.explosion_x) / 20;
        y = y + (y - w.explosion_y) / 20;
        float& c = w.debris_colour[i];
        c = c - 0.05f;
        if (c >= 1 && x >= 0 && x <= 639 && y >= 0 && y <= 479) {
            for (int p = 0; p < 3; ++p) {
                const float px = x - 1 + 2 * random_unit();
                const float py = y - 1 + 2 * random_unit();
                screen.plot_pixel(px, py, c - (c - 1) * random_unit());
            }
        }
    }

    w.explosion_frames = w.explosion_frames + 1;
    if (w.explosion_frames > 100) {
        w.explosion_state = 0;
        w.exploding_index = -1;
        for (int i = 0; i <= 400; ++i)
            screen.fill_box(w.debris_x[i] - 1, w.debris_y[i] - 1, w.debris_x[i] + 1, w.debris_y[i] + 1, 0);
    }
}

}  // namespace vx
