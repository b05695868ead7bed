#include "casualty.h"

#include <algorithm>
#include <cmath>

#include "rounding.h"
#include "text_file.h"

namespace vx {

namespace {

constexpr const char* mission_file_name = "MISSION.DAT";

}  // namespace

void CasualtyProgram::run() {
    start_up();
    explosion();
    coasting();
    draw_frame_and_prompt();
    carry_out_choice(wait_for_choice());
}

// --- start-up

void CasualtyProgram::start_up() {
    card.read_blaster_settings(sound_disabled_message);

    screen.set_mode(ScreenMode::low);
    screen.clear_surface();

    settings = read_settings();

    // The screens follow the system pointer; the pointer itself is shown
    // only once the prompt is up.
    host.set_pointer_mode(PointerMode::absolute);
    host.show_pointer(false);

    set_casualty_palette();
    place_stars();
    if (settings.sound == 2) card.play_sound_file("EXP.WAV", 11025);
    place_particles();
}

void CasualtyProgram::set_casualty_palette() {
    // Explosion: dark red through orange and yellow to white (190..242).
    for (int k = 0; k <= 20; ++k) screen.set_palette_rgb(190 + k, 3 * k, k, 1);
    for (int k = 0; k <= 10; ++k) screen.set_palette_rgb(211 + k, 60, 20 + 4 * k, 1);
    for (int k = 0; k <= 20; ++k) screen.set_palette_rgb(222 + k, 60, 60, 3 * k);
    // The glow around the prompt: black to blue (100..160).
    for (int k = 0; k <= 60; ++k) screen.set_palette_rgb(100 + k, 0, 0, k);
}

void CasualtyProgram::place_stars() {
    for (int s = 0; s < star_count; ++s) {
        star_x[s] = random_unit() * 319;
        star_y[s] = random_unit() * 199;
        star_z[s] = s > 150 ? random_unit() * 3 + 27 : random_unit() * 11 + 17;
    }
}

void CasualtyProgram::place_particles() {
    // Later particles start closer to the centre and brighter.
    for (int i = 0; i < particle_count; ++i) {
        const float w = static_cast<float>(300 - i) * 50 * 0.003f;
        particle_x[i] = 300 - w + random_unit() * w * 2;
        particle_y[i] = 190 - w / 4 + random_unit() * (w / 4) * 2;
        particle_c[i] = 242 - static_cast<float>(300 - i) * 0.15f;
    }
}

// --- animation

void CasualtyProgram::explosion() {
    for (int frame = 0; frame < explosion_frames; ++frame) {
        explosion_frame();
        if (frame < explosion_frames - 1) {
            update_stars();
            wait_tick();
        }
    }
}

void CasualtyProgram::explosion_frame() {
    screen.fill_box(cx - 100, cy - 50, cx + 100, cy + 50, 0);
    cx -= 4;
    cy -= 2;
    for (int i = 0; i < particle_count; ++i) {
        if (particle_c[i] < 190) continue;
        // The cloud drifts with its centre, spreads and cools.
        particle_x[i] -= 4;
        particle_y[i] -= 2;
        particle_c[i] -= 0.9f;
        particle_x[i] += (particle_x[i] - cx) / 20;
        particle_y[i] += (particle_y[i] - cy) / 20;
        if (particle_c[i] < 190) continue;
        for (int n = 0; n < 5; ++n) {
            const float x = particle_x[i] - 1 + random_unit() * 2;
            const float y = particle_y[i] - 1 + random_unit() * 2;
            screen.plot_pixel(x, y, static_cast<float>(round_even(random_unit() * 2 + particle_c[i])));
        }
    }
}

int CasualtyProgram::coasting() {
    int frames = 0;
    do {
        drift_speed *= 0.9f;
        spin_x *= 0.95f;
        spin_y *= 0.95f;
        update_stars();
        wait_tick();
        ++frames;
    } while (drift_speed >= 20);
    return frames;
}

void CasualtyProgram::restart_near_star(int s) {
    star_x[s] = random_unit() * 159 + 80;
    star_y[s] = 60 + 60 * random_unit();
    star_z[s] = random_unit() * 2 + 18;
}

void CasualtyProgram::new_star_colour(int s) {
    star_z[s] = random_unit() * 8 + 20;
    if (is_big_star(s)) star_z[s] = random_unit() * 2 + 27;
}

void CasualtyProgram::update_stars() {
    for (int s = 0; s < star_count; ++s) {
        float& x = star_x[s];
        float& y = star_y[s];
        float& z = star_z[s];
        const bool near = is_near_star(s);
        const bool big = is_big_star(s);

        screen.plot_pixel(x, y, 0);
        if (big) screen.fill_box(x - 1, y - 1, x + 1, y + 1, 0);

        // Near stars brighten and stream away from the top-left corner.
        if (near) {
            z = std::min(z + drift_speed / 2000, 30.0f);
            x += (x - 20) * drift_speed / 25000;
            y += (y - 20) * drift_speed / 25000;
        }

        // The spinning ship turns the field: horizontal spin bends the rows,
        // vertical spin bends the columns.
        const float sy = y > 100 ? -1.0f : 1.0f;
        const float sx = x > 160 ? -1.0f : 1.0f;
        x += spin_x / 3;
        y += (160 - x) * std::fabs(100 - y) * 0.01f * sy * (spin_x / 25) / 70;
        y += spin_y / 4;
        x += (100 - y) * std::fabs(160 - x) * 0.00625f * sx * (spin_y / 25) / 30;

        // A star that leaves one side comes back in at the opposite one.
        if (x < 0 || x > 319) {
            if (near) {
                restart_near_star(s);
            } else {
                const bool left_on_right = x > 319;
                y = random_unit() * 199;
                new_star_colour(s);
                x = left_on_right ? random_unit() * 5 : 319 - random_unit() * 5;
            }
        }
        if (y < 0 || y > 199) {
            if (near) {
                restart_near_star(s);
            } else {
                const bool left_at_bottom = y > 199;
                x = random_unit() * 319;
                new_star_colour(s);
                y = left_at_bottom ? random_unit() * 5 : 199 - random_unit() * 5;
            }
        }

        if (big) {
            screen.draw_box(x - 1, y - 1, x + 1, y + 1, static_cast<float>(round_even(std::max(z - 10, 16.0f))));
            const float arm = static_cast<float>(round_even(std::max(z - 7, 16.0f)));
            screen.plot_pixel(x, y - 1, arm);
            screen.plot_pixel(x, y + 1, arm);
            screen.plot_pixel(x - 1, y, arm);
            screen.plot_pixel(x + 1, y, arm);
        }
        screen.plot_pixel(x, y, static_cast<float>(round_even(z)));
    }
}

// --- prompt and choice

void CasualtyProgram::draw_frame_and_prompt() {
    // A blue glow fading outwards from the prompt's frame.
    for (int h = 0; h <= 60; ++h) {
        const float d = static_cast<float>(h);
        screen.draw_box(80 - d, 80 - d, 240 + d, 120 + d, 160 - d);
    }

    // The field stops; stars over the glow are drawn again where they are.
    drift_speed = 0;
    spin_x = 0;
    spin_y = 0;
    update_stars();

    screen.fill_box(81, 81, 239, 119, 0);
    for (int m = 0; m <= 5; ++m) {
        const float d = static_cast<float>(m);
        screen.draw_box(81 + d, 81 + d, 239 - d, 119 - d, 20 + 2 * d);
    }

    screen.set_palette_rgb(15, 0, 60, 60);
    screen.set_text_cursor(12, 16);
    screen.print_text("YOU'RE KIA", false);
    screen.set_text_cursor(14, 12);
    screen.print_text("(R)EPLAY    (E)XIT", false);

    mouse.mouse_init(true);
}

bool CasualtyProgram::is_choice_click() const {
    return mouse.mouse_button == 1 && mouse.mouse_y >= 81 && mouse.mouse_y <= 119;
}

bool CasualtyProgram::wait_for_choice() {
    for (;;) {
        mouse.mouse_poll();
        if (is_choice_click()) break;
        wait_tick();
    }
    // The driver counts two units per pixel in this mode.
    return round_even(mouse.mouse_x / 2.0) < 160;
}

void CasualtyProgram::carry_out_choice(bool replay) {
    if (replay) start_program("ZEK2");
    // The mission file may already be gone; the player still gets back to
    // the command center.
    delete_file(mission_file_name);
    start_program("VT_M");
}

}  // namespace vx
