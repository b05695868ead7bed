// Enemy craft: each frame every live craft of the current wave is moved, may
// attack a wingman, is erased and drawn again, and gets its overlays (lead
// marker, target bracket, radar blip, status bar and tracker line). The
// combat phase ends here when every craft of the wave is destroyed.
#include <algorithm>
#include <cmath>

#include "combat.h"
#include "craft_pictures.h"
#include "rounding.h"

namespace vx {

namespace {

// The near region: inside it fighters may approach and ground targets drift;
// outside it a craft falls behind.
bool in_near_region(float x, float y) { return y <= 580 && x >= -200 && x <= 840 && y >= -100; }

// The region where a fighter is drawn; outside it the craft lies behind.
bool in_drawing_region(float x, float y) { return y <= 580 && x >= -100 && x <= 740 && y >= -100; }

}  // namespace

bool CombatProgram::is_ground_target(int i) const {
    return world.ground_target == 2 ||
           (world.ground_target == 1 && static_cast<float>(i) == world.enemies_at_waypoint[1]);
}

int CombatProgram::current_wave_size() const {
    const int wave = round_clamped(world.waypoint_index, 0, 10);
    return round_clamped(world.enemies_at_waypoint[wave], 0, 10);
}

void CombatProgram::update_enemies() {
    World& w = world;
    float dead = 0;
    if (w.combat_active == 0) return;
    w.enemy_behind = 0;
    w.live_enemies = 0;
    const int n = current_wave_size();
    for (int i = 1; i <= n; ++i) {
        if (w.enemy_hp[i] == 0) {
            dead += 1;
            continue;
        }
        w.live_enemies += 1;
        enemy_attack_roll();
        const bool ground = is_ground_target(i);
        move_enemy(i, ground);

        float& x = w.enemy_x[i];
        float& y = w.enemy_y[i];
        float& s = w.enemy_size[i];
        if (!ground) {
            if (in_drawing_region(x, y)) draw_enemy_fighter(x, y, w.enemy_vx[i], w.enemy_vy[i], s);
            else w.enemy_behind = 1;
        } else {
            s = s * (w.speed * 0.00001f + 1.002f);
            if (s > 107) w.player_hit = 1;
            w.enemy_vy[i] = s / 3;
            w.enemy_vx[i] = 0;
            draw_ground_target(x, y, s);
        }

        if (w.hud_on != 0) draw_enemy_overlays(i, ground);
    }
    if (dead == w.enemies_at_waypoint[round_clamped(w.waypoint_index, 0, 10)]) w.combat_active = 0;
}

// Every live craft attacks a random wingman in 4 % of the frames. The roll
// draws its number even when there are no wingmen.
void CombatProgram::enemy_attack_roll() {
    World& w = world;
    const float r = random_unit() * 1000;
    if (r < 40 && w.wingman_count > 0) {
        int j = 0;
        do {
            j = round_even(random_unit() * w.wingman_count * 2);
        } while (!(j >= 1 && static_cast<float>(j) <= w.wingman_count));
        if (w.wingman_hp[j] != 0) w.wingman_hit = static_cast<float>(j);
    }
}

void CombatProgram::move_enemy(int i, bool ground) {
    World& w = world;
    float& x = w.enemy_x[i];
    float& y = w.enemy_y[i];
    float& vx = w.enemy_vx[i];
    float& vy = w.enemy_vy[i];
    float& s = w.enemy_size[i];

    if (!ground) {
        const float h = std::abs(2 * vy) + 1;
        screen.fill_box(x - 1.4f * s, y - h, x + 1.4f * s, y + h, 0);
        vy = vy - 0.5f + static_cast<float>(round_even(random_unit()));
        vx = vx - 0.5f + static_cast<float>(round_even(random_unit()));
        const float limit = s / 2;
        vy = std::max(std::min(vy, limit), -limit);
        vx = std::max(std::min(vx, limit), -limit);
        x = x + vx;
        y = y + vy;
        if (-limit < vx && vx < limit && -limit < vy && vy < limit) s = s * (w.speed * 0.00001f + 1.005f);
    } else {
        screen.fill_box(x - s / 2, y - s / 3, x + s / 2, y + s / 3, 0);
    }

    if (in_near_region(x, y)) {
        if (ground) {
            x = x + (x * 0.0005f - 0.16f) * s;
            y = y + (y * 0.0005f - 0.12f) * s;
        }
        if (s > 50) {
            vy = vy * 1.2f;
            vx = vx * 1.05f;
        }
    } else {
        s = s * (0.95f - w.speed * 0.00001f);
        vx = vx * 0.9f;
        vy = vy * 0.9f;
        if (s < 10) s = 10;
    }
    if (s > 110) s = 110;

    turn_and_wrap(x, y);
}

// The turn shifts a craft; past the edge of its field it comes back at the
// opposite edge (x first, then y).
void CombatProgram::turn_and_wrap(float& x, float& y) const {
    x = x + world.turn_x / 3;
    y = y + world.turn_y / 4;
    if (x < -700) x = 1340;
    if (x > 1340) x = -700;
    if (y < -700) y = 1180;
    if (y > 1180) y = -700;
}

void CombatProgram::draw_enemy_overlays(int i, bool ground) {
    World& w = world;
    const float x = w.enemy_x[i];
    const float y = w.enemy_y[i];

    if (!ground) {
        screen.draw_arc(w.enemy_lead_x[i], w.enemy_lead_y[i], 4, 0);
        w.enemy_lead_x[i] = x + 9 * w.enemy_vx[i];
        w.enemy_lead_y[i] = y + 9 * w.enemy_vy[i];
        screen.draw_arc(w.enemy_lead_x[i], w.enemy_lead_y[i], 4, 12);
    }

    draw_target_bracket(w.enemy_bracket_x[i], w.enemy_bracket_y[i], w.enemy_bracket_half[i], 0);
    w.enemy_bracket_x[i] = std::clamp(x, 0.0f, 639.0f);
    w.enemy_bracket_y[i] = std::clamp(y, 0.0f, 479.0f);
    w.enemy_bracket_half[i] = w.enemy_size[i] / 2;
    draw_target_bracket(w.enemy_bracket_x[i], w.enemy_bracket_y[i], w.enemy_bracket_half[i], 13);

    screen.fill_box(w.enemy_blip_x[i] - 1, w.enemy_blip_y[i] - 1, w.enemy_blip_x[i] + 1, w.enemy_blip_y[i] + 1, 0);
    w.enemy_blip_x[i] = radar_blip_x(x);
    w.enemy_blip_y[i] = radar_blip_y(y);
    screen.fill_box(w.enemy_blip_x[i] - 1, w.enemy_blip_y[i] - 1, w.enemy_blip_x[i] + 1, w.enemy_blip_y[i] + 1, 13);

    // The whole column up to this craft: a bar or tracker line cut by this
    // craft's erase box comes back in the same frame.
    for (int m = 1; m <= i; ++m) {
        if (w.enemy_hp[m] == 0) continue;
        const float left = 120 + 9 * static_cast<float>(m);
        screen.fill_box(left, 400, left + 3, 430, 12);
        screen.fill_box(left + 1, 430, left + 2, 430 - 2 * w.enemy_hp[m], 13);
        screen.draw_line(left + 1, 399, w.enemy_tracker_x[m], w.enemy_tracker_y[m], 0);
        w.enemy_tracker_x[m] = w.enemy_x[m];
        w.enemy_tracker_y[m] = w.enemy_y[m];
        screen.draw_line(left + 1, 399, w.enemy_tracker_x[m], w.enemy_tracker_y[m], 12);
    }
}

float CombatProgram::radar_blip_x(float x) { return std::clamp(x / 10.7f + 290, 290.0f, 350.0f); }

float CombatProgram::radar_blip_y(float y) { return std::clamp(y / 11.7f + 400, 400.0f, 440.0f); }

void CombatProgram::draw_enemy_fighter(float x, float y, float vx, float vy, float s) {
    draw_exhaust(x, y, vx, vy, s, 0);
    draw_craft_body(x, y, vx, vy, s, false);
}

void CombatProgram::draw_exhaust(float x, float y, float vx, float vy, float s, float dimmest) {
    exhaust_lines(x, y, vx, vy, s, dimmest,
                  [&](float x1, float y1, float x2, float y2, float c) { screen.draw_line(x1, y1, x2, y2, c); });
}

void CombatProgram::draw_craft_body(float x, float y, float vx, float vy, float s, bool nose_bar) {
    craft_body_lines(x, y, vx, vy, s, nose_bar,
                     [&](float x1, float y1, float x2, float y2, float c) { screen.draw_line(x1, y1, x2, y2, c); });
}

// Nested diamonds, brightest at the centre.
void CombatProgram::draw_ground_target(float x, float y, float s) {
    float c = 5;
    for (float k = 0; k <= s / 2; k += 1) {
        screen.draw_line(x - k, y, x, y - k / 2, c);
        screen.draw_line_to(x + k, y, c);
        screen.draw_line_to(x, y + k / 2, c);
        screen.draw_line_to(x - k, y, c);
        c = c - 10 / s;
    }
}

// Four corner marks around (bx, by) at half-size h.
void CombatProgram::draw_target_bracket(float bx, float by, float h, float colour) {
    for (const float sy : {-1.0f, 1.0f}) {
        for (const float sx : {-1.0f, 1.0f}) {
            screen.draw_line(bx + sx * h, by + sy * h / 2, bx + sx * h, by + sy * h, colour);
            screen.draw_line_to(bx + sx * h / 2, by + sy * h, colour);
        }
    }
}

}  // namespace vx
