// Enemy fire and damage to the player: steady far craft fire pairs of shots
// that grow as they come; a grown shot inside the central window hits. A slow
// fighter can also be hit from behind. Every hit knocks the fighter about,
// flashes the background blue and drains the shields.
#include <cmath>

#include "combat.h"
#include "rounding.h"

namespace vx {

void CombatProgram::enemy_fire() {
    World& w = world;
    const int n = current_wave_size();
    for (int j = 1; j <= n; ++j) {
        // Only a steady craft, still far away and alive, fires.
        const float s = w.enemy_size[j];
        if (!(std::abs(w.enemy_vy[j]) < s / 5 && std::abs(w.enemy_vx[j]) < s / 2 && s < 40 && w.enemy_hp[j] > 0))
            continue;
        w.enemy_fire_delay[j] = w.enemy_fire_delay[j] - 1;
        if (w.enemy_fire_delay[j] < 0) {
            w.enemy_fire_delay[j] = 2;
            add_enemy_shot_pair(w.enemy_x[j], w.enemy_y[j]);
        }
    }
    move_enemy_shots();
}

void CombatProgram::add_enemy_shot_pair(float x, float y) {
    World& w = world;
    if (w.enemy_shot_last == 0 && w.enemy_shots_active != 1) {
        write_enemy_shot(0, x - 5, y, -0.1f);
        write_enemy_shot(1, x + 5, y, 0.1f);
        w.enemy_shot_last = 1;
        w.enemy_shots_active = 1;
        return;
    }
    w.enemy_shot_last = w.enemy_shot_last + 1;
    if (w.enemy_shot_last > shot_limit) {
        w.enemy_shot_last = shot_limit;
        return;
    }
    play_effect(5);
    play_effect(11);
    w.enemy_shots_active = 1;
    write_enemy_shot(round_clamped(w.enemy_shot_last, 0, 40), x - 5, y, -0.1f);
    w.enemy_shot_last = w.enemy_shot_last + 1;
    if (w.enemy_shot_last > shot_limit) {
        w.enemy_shot_last = shot_limit;
        return;
    }
    write_enemy_shot(round_clamped(w.enemy_shot_last, 0, 40), x + 5, y, 0.1f);
}

void CombatProgram::write_enemy_shot(int i, float x, float y, float dx) {
    World& w = world;
    w.eshot_x[i] = x;
    w.eshot_y[i] = y;
    w.eshot_scale[i] = 0.1f;
    w.eshot_dx[i] = dx;
}

void CombatProgram::move_enemy_shots() {
    World& w = world;
    int i = 0;
    while (w.enemy_shots_active == 1 && static_cast<float>(i) <= w.enemy_shot_last && i <= 40) {
        float& x = w.eshot_x[i];
        float& y = w.eshot_y[i];
        float& s = w.eshot_scale[i];
        screen.fill_box(x - 5 * s, y - 5 * s, x + 5 * s, y + 5 * s, 0);

        y = y + (y - 240) / 40;
        x = x + w.eshot_dx[i];
        w.eshot_dx[i] = w.eshot_dx[i] * 1.075f;
        x = x + (x - 320) / 40;
        s = s * 1.05f;
        x = x + w.turn_x / 3;
        y = y + w.turn_y / 4;

        const bool in_window = 100 < x && x < 540 && 60 < y && y < 420;
        if (s > 2 && in_window) {
            w.player_hit = 1;
        } else if (s <= 2) {
            draw_enemy_shot(x, y, s);
            ++i;
            continue;
        }
        // The shot hit, or it has grown past the player outside the window.
        screen.fill_box(x - 10, y - 5, x + 10, y + 5, 0);
        remove_enemy_shot(i);
    }
}

// A glowing diamond, bright at its rim.
void CombatProgram::draw_enemy_shot(float x, float y, float s) {
    float width = 4 * s;
    if (width < 0.2f) width = 0.2f;
    float c = 10;
    for (float k = 0; k <= width; k += 1) {
        screen.draw_line(x - k, y, x, y - k, c);
        screen.draw_line(x, y - k, x + k, y, c);
        screen.draw_line(x - k, y, x, y + k, c);
        screen.draw_line(x, y + k, x + k, y, c);
        c = c - 4 / width;
    }
}

void CombatProgram::remove_enemy_shot(int i) {
    World& w = world;
    const int last = round_clamped(w.enemy_shot_last, 0, 40);
    if (i >= last) {
        const float s = w.eshot_scale[i];
        screen.fill_box(w.eshot_x[i] - 5 * s, w.eshot_y[i] - 5 * s, w.eshot_x[i] + 5 * s, w.eshot_y[i] + 5 * s, 0);
    }
    remove_entry(i, last, w.eshot_x, w.eshot_y, w.eshot_scale, w.eshot_dx);
    w.enemy_shot_last = w.enemy_shot_last - 1;
    if (w.enemy_shot_last < 0) {
        w.enemy_shot_last = 0;
        w.enemy_shots_active = 0;
        // Only the upper-left quarter is cleared when the list runs empty.
        screen.fill_box(0, 0, 319, 199, 0);
    }
}

// A slow fighter with enemies off screen is hit in about one frame of 57.
void CombatProgram::hit_from_behind() {
    World& w = world;
    if (w.speed > 2500) return;
    const float roll = 1000 * random_unit() + 35 * random_unit();
    if (w.enemy_behind == 1 && roll > 1000 && w.combat_active == 1 && w.live_enemies > 1) w.player_hit = 1;
}

bool CombatProgram::damage_player() {
    World& w = world;
    bool dead = false;
    if (w.player_hit == 1) {
        play_effect(13);
        play_effect(1);
        w.turn_x = 100 * random_unit() - 50;
        w.turn_y = 100 * random_unit() - 50;
        w.hit_flash = 30;
        w.shields = w.shields - 3 * random_unit();
        dead = w.shields < 0;
    }
    w.player_hit = 0;
    return dead;
}

void CombatProgram::fade_hit_flash() {
    World& w = world;
    if (w.hit_flash <= 0) return;
    screen.set_palette_rgb(0, 0, 0, round_even(w.hit_flash));
    w.hit_flash = w.hit_flash - 2;
    if (w.hit_flash < 0) w.hit_flash = 0;
}

}  // namespace vx
