// Wingmen: each frame every live wingman flies back to its formation place or
// after an enemy of the current wave, is erased and drawn again with its
// overlays, and then the wingmen's shots are fired, moved and drawn. A shot
// that strikes an enemy leaves its index in enemy_hit for the damage step.
#include <algorithm>
#include <cmath>

#include "combat.h"
#include "rounding.h"

namespace vx {

namespace {

float clamp_step(float v, float limit) { return std::max(std::min(v, limit), -limit); }

}  // namespace

// Hit points of the craft in a slot; a slot beyond the enemy tables counts as
// a destroyed craft.
float CombatProgram::enemy_hp_at(float slot) const {
    const int k = round_even(slot);
    if (k < 0 || k > 10) return 0;
    return world.enemy_hp[k];
}

// Wingman j first goes for its own enemy, j - 1 places after the common
// target, and falls back to the common target when that one is destroyed.
float CombatProgram::wingman_target_offset_for(int j) const {
    const float own = static_cast<float>(j - 1);
    return enemy_hp_at(world.wingmen_target + own) == 0 ? 0.0f : own;
}

void CombatProgram::update_wingmen() {
    World& w = world;
    if (w.wingman_count == 0) return;
    const int count = round_clamped(w.wingman_count, 0, 10);
    for (int j = 1; j <= count; ++j) {
        if (w.wingman_hp[j] == 0) continue;
        move_wingman(j);
        draw_wingman(w.wingman_x[j], w.wingman_y[j], w.wingman_vx[j], w.wingman_vy[j], w.wingman_size[j]);
        if (w.hud_on != 0) draw_wingman_overlays(j);
    }
    fire_wingman_shots();
}

void CombatProgram::move_wingman(int j) {
    World& w = world;
    float& x = w.wingman_x[j];
    float& y = w.wingman_y[j];
    float& vx = w.wingman_vx[j];
    float& vy = w.wingman_vy[j];
    float& s = w.wingman_size[j];
    const float jf = static_cast<float>(j);

    w.wingman_hp[j] = w.wingman_hp[j] + 0.01f;
    if (w.wingman_hp[j] > 30) w.wingman_hp[j] = 30;

    w.wingmen_target_offset = wingman_target_offset_for(j);
    const int t = round_clamped(w.wingmen_target + w.wingmen_target_offset, 0, 10);

    const float h = std::abs(2 * vy) + 1 + s / 5;
    screen.fill_box(x - 1.4f * s, y - h, x + 1.4f * s, y + h, 0);

    const float vmax = s / 2;
    // Formation places (240, 340), (340, 360), (440, 380).
    const auto formation_velocity = [&] {
        vy = clamp_step((20 * jf + 320 - y) / 20, vmax);
        vx = clamp_step((100 * jf + 140 - x) / 20, vmax);
    };
    if (w.combat_active != 1) formation_velocity();

    x = x + vx;
    y = y + vy;

    if (w.combat_active != 0) {
        if (w.enemy_size[t] / 2.5f < s) s = s * 0.98f;
        else s = w.enemy_size[t] / 2.5f;

        bool wave_over = false;
        if (enemy_hp_at(w.wingmen_target) == 0) {
            w.wingmen_target = w.wingmen_target + 1;
            if (w.wingmen_target > w.enemies_at_waypoint[round_clamped(w.waypoint_index, 0, 10)]) {
                // The wingmen have passed the last enemy: the fight is over
                // for them; the dots of their shots stay on the screen.
                wave_over = true;
                w.wingmen_target = 1;
                w.combat_active = 0;
                w.wingman_shot_count = 0;
                formation_velocity();
                s = s * 1.04f;
            }
        }
        if (!wave_over) {
            float u = w.wingmen_target + w.wingmen_target_offset;
            if (u > 10) u = w.wingmen_target;
            const int k = round_clamped(u, 0, 10);
            vx = (w.enemy_x[k] - x) / 20;
            vy = (w.enemy_y[k] - y) / 20;
        }
        vy = clamp_step(vy, vmax);
        vx = clamp_step(vx, vmax);
    } else {
        s = s * 1.01f;
    }

    if (s < 12 - jf) s = 12 - jf;
    if (s > 40) s = 40;

    turn_and_wrap(x, y);
}

// Body (an enemy fighter's with a short bar for the nose), canopy boxes, then
// the exhaust fan; the colours fall as each layer grows.
void CombatProgram::draw_wingman(float x, float y, float vx, float vy, float s) {
    draw_craft_body(x, y, vx, vy, s, true);

    float c = 5;
    for (float k = 0; k <= s / 4; k += 1) {
        screen.draw_box(x - vx - k, y - vy - k / 2.5f, x - vx + k, y - vy + k / 2.5f, c);
        c = c - 16 / s;
        if (c < 0) c = 0;
    }

    draw_exhaust(x, y, vx, vy, s, 6);
}

void CombatProgram::draw_wingman_overlays(int j) {
    World& w = world;
    draw_target_bracket(w.wingman_bracket_x[j], w.wingman_bracket_y[j], w.wingman_bracket_half[j], 0);
    w.wingman_bracket_x[j] = std::clamp(w.wingman_x[j], 0.0f, 639.0f);
    w.wingman_bracket_y[j] = std::clamp(w.wingman_y[j], 0.0f, 479.0f);
    w.wingman_bracket_half[j] = w.wingman_size[j] / 2;
    draw_target_bracket(w.wingman_bracket_x[j], w.wingman_bracket_y[j], w.wingman_bracket_half[j], 11);

    screen.fill_box(w.wingman_blip_x[j] - 1, w.wingman_blip_y[j] - 1, w.wingman_blip_x[j] + 1, w.wingman_blip_y[j] + 1,
                    0);
    w.wingman_blip_x[j] = radar_blip_x(w.wingman_x[j]);
    w.wingman_blip_y[j] = radar_blip_y(w.wingman_y[j]);
    screen.fill_box(w.wingman_blip_x[j] - 1, w.wingman_blip_y[j] - 1, w.wingman_blip_x[j] + 1, w.wingman_blip_y[j] + 1,
                    11);
}

// While the wingmen fight a live target: maybe one new shot, then every shot
// moves, tests for hits and is drawn as a flickering dot.
void CombatProgram::fire_wingman_shots() {
    World& w = world;
    if (!(w.combat_active == 1 && enemy_hp_at(w.wingmen_target + w.wingmen_target_offset) > 0)) return;

    const float r = random_unit() * 1000;
    if (r < 900) {
        const int j = round_even((w.wingman_count - 1) * random_unit()) + 1;
        w.wingmen_target_offset = wingman_target_offset_for(j);
        const int t = round_clamped(w.wingmen_target + w.wingmen_target_offset, 0, 10);
        if (w.wingman_hp[j] != 0) {
            w.wingman_shot_count = w.wingman_shot_count + 1;
            if (w.wingman_shot_count > 99) {
                w.wingman_shot_count = 99;
            } else {
                const int k = round_clamped(w.wingman_shot_count, 0, 100);
                w.wingman_shot_x[k] = w.wingman_x[j];
                w.wingman_shot_y[k] = w.wingman_y[j];
                w.wingman_shot_dx[k] = std::clamp((w.enemy_x[t] - w.wingman_x[j]) / 10, -20.0f, 20.0f);
                w.wingman_shot_dy[k] = std::clamp((w.enemy_y[t] - w.wingman_y[j]) / 10, -20.0f, 20.0f);
                w.wingman_shot_life[k] = 100;
            }
        }
    }

    if (w.wingman_shot_count == 0) return;
    move_wingman_shots();
}

void CombatProgram::move_wingman_shots() {
    World& w = world;
    const int wave = current_wave_size();
    int i = 1;
    while (static_cast<float>(i) <= w.wingman_shot_count && i <= 100) {
        float& x = w.wingman_shot_x[i];
        float& y = w.wingman_shot_y[i];
        screen.plot_pixel(x, y, 0);
        x = x + w.turn_x / 3;
        y = y + w.turn_y / 4;
        for (int e = 1; e <= wave; ++e) {
            if (w.enemy_hp[e] == 0) continue;
            const float half_height = std::abs(w.enemy_vy[e] / 2);
            if (w.enemy_y[e] - half_height < y && y < w.enemy_y[e] + half_height &&
                w.enemy_x[e] - w.enemy_size[e] < x && x < w.enemy_x[e] + w.enemy_size[e])
                w.enemy_hit = static_cast<float>(e);
        }
        x = x + w.wingman_shot_dx[i];
        y = y + w.wingman_shot_dy[i];
        w.wingman_shot_life[i] = w.wingman_shot_life[i] - 1;
        if (w.wingman_shot_life[i] > 0) {
            screen.plot_pixel(x, y, random_unit() * 4 + 6);
            ++i;
            continue;
        }
        // Burnt out: the later shots move down one place and the one that
        // takes this place is processed next.
        const int last = round_clamped(w.wingman_shot_count, 0, 100);
        remove_entry(i, last, w.wingman_shot_x, w.wingman_shot_y, w.wingman_shot_dx, w.wingman_shot_dy,
                     w.wingman_shot_life);
        w.wingman_shot_count = std::max(w.wingman_shot_count - 1, 0.0f);
    }
}

}  // namespace vx
