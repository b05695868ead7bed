// Flight controls, the ship model and the star field.
#include <algorithm>
#include <cmath>

#include "combat.h"
#include "rounding.h"
#include "settings.h"

namespace vx {

namespace {

// True for a one-character key that is the letter in either case; an empty string or a longer key
// name never matches. The shift from upper to lower case holds only when upper is a letter A to Z.
bool key_is(const std::string& key, char upper) {
    return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

float clamp_rate(float rate) { return std::clamp(rate, -60.0f, 60.0f); }

// Holds a steering rate within +-limit.
float limit_rate(float rate, float limit) {
    // The limit must not be negative, or the two tests would contradict each other; callers build
    // it from an absolute distance.
    if (rate > limit) rate = limit;
    if (rate < -limit) rate = -limit;
    return rate;
}

void write_world_settings(const World& w) {
    Settings settings;
    settings.detail = w.detail;
    settings.sound = w.sound;
    settings.frame_pacing = w.frame_pacing;
    // The saved choice is written, not the joystick value in use, because calibrate_joystick may
    // have set that one to 0 for this run only.
    settings.joystick = w.saved_joystick;
    write_settings(settings);
}

// Last star index: detail, held to the tables' size.
int last_star(float detail) { return round_clamped(std::min(detail, max_detail), -1, 400); }

}  // namespace

// --- star field

bool CombatProgram::streaming_star(int i) const { return i <= 0.03f * world.detail; }
// The index alone decides a star's kind, so no flag is stored. With detail 50, stars 0 and 1
// stream, 43 to 50 are large and the rest are single points.
bool CombatProgram::large_star(int i) const { return i > 0.85f * world.detail; }

void CombatProgram::init_stars() {
    World& w = world;
    for (int i = 0; i <= last_star(w.detail); ++i) {
        const auto s = static_cast<std::size_t>(i);
        w.star_x[s] = 639 * random_unit();
        w.star_y[s] = 479 * random_unit();
        w.star_colour[s] = i > 0.97f * w.detail ? 3 + 2 * random_unit() : 2 + 3 * random_unit();
    }
}

// Colour of a star after it wrapped round an edge.
float CombatProgram::new_star_colour(int i) {
    return world.detail > 30 && large_star(i) ? 3 + 2 * random_unit() : 2 + 3 * random_unit();
}

// Each star is wiped at its old place, moved, wrapped or reborn, then drawn. The wipe must come
// before x and y change, since the old position is kept nowhere else.
void CombatProgram::move_stars() {
    World& w = world;
    for (int i = 0; i <= last_star(w.detail); ++i) {
        const auto s = static_cast<std::size_t>(i);
        float& x = w.star_x[s];
        float& y = w.star_y[s];
        float& colour = w.star_colour[s];
        const bool streaming = streaming_star(i);
        const bool large = large_star(i);

        screen.plot_pixel(x, y, 0);
        if (large) screen.fill_box(x - 1, y - 1, x + 1, y + 1, 0);

        // Streaming stars run away from the centre in proportion to their distance and to the
        // speed: at speed 5000 a star at x 400 moves by 80 / 4 = 20 pixels and its colour rises by
        // 1, up to 5.
        if (streaming) {
            colour = std::min(colour + w.speed / 5000, 5.0f);
            x += (x - 320) * w.speed / 20000;
            y += (y - 240) * w.speed / 20000;
        }
        // With these signs, the absolute distances below act as signed ones, so the added shift
        // changes direction from one screen quarter to the next.
        const float dir_y = y > 240 ? -1.0f : 1.0f;
        const float dir_x = x > 320 ? -1.0f : 1.0f;
        x += w.turn_x / 3;
        // Bends the sideways shift of a turn into a curve that is strongest in the corners and
        // zero on the centre lines. With turn_x 25, a star at x 40, y 0 gets 280 * 1 * 1 / 140 = 2
        // pixels downwards.
        y += (320 - x) * std::fabs(240 - y) * 0.00416667f * dir_y * (w.turn_x / 25) / 140;
        y += w.turn_y / 4;
        x += (240 - y) * std::fabs(320 - x) * 0.003125f * dir_x * (w.turn_y / 25) / 80;

        const auto reborn = [&] {
            x = 160 + 320 * random_unit();
            y = 140 + 160 * random_unit();
            colour = 1 + random_unit();
        };
        // A streaming star starts again, dim, in the middle part of the screen. Another star
        // enters at the opposite edge, 645 becoming 6, at a random height so that it does not
        // retrace its old row.
        if (x < 0 || x > 639) {
            if (streaming) {
                reborn();
            } else {
                y = 479 * random_unit();
                colour = new_star_colour(i);
                x += x >= 0 ? -639.0f : 639.0f;
            }
        }
        if (y < 0 || y > 479) {
            if (streaming) {
                reborn();
            } else {
                x = 639 * random_unit();
                colour = new_star_colour(i);
                y += y > 479 ? -479.0f : 479.0f;
            }
        }

        // The box goes first because the four side points lie on its outline and would be covered
        // by it. They are at least 2 shades below the centre, and the random part makes the star
        // twinkle.
        if (large) {
            screen.draw_box(x - 1, y - 1, x + 1, y + 1, 1);
            screen.plot_pixel(x, y - 1, colour - 2 - 0.5f * random_unit());
            screen.plot_pixel(x, y + 1, colour - 2 - 0.5f * random_unit());
            screen.plot_pixel(x - 1, y, colour - 2 - 0.5f * random_unit());
            screen.plot_pixel(x + 1, y, colour - 2 - 0.5f * random_unit());
        }
        screen.plot_pixel(x, y, colour - 0.5f * random_unit());
    }
    // steer_with_mouse drew the pointer box at this position earlier in the frame. It is kept
    // here, before run_frame takes the next mouse reading, so that the next frame can wipe the box
    // where it was drawn.
    w.pointer_drawn_x = w.mouse_x;
    w.pointer_drawn_y = w.mouse_y;
}

// --- steering and the key of the frame

void CombatProgram::steer_and_poll() {
    World& w = world;
    // The speed keys see the key polled in the previous frame.
    if (w.frame_key == "+" || w.frame_key == "=") w.target_speed = std::min(w.target_speed + 200, 5000.0f);
    if (w.frame_key == "-") w.target_speed = std::max(w.target_speed - 200, 200.0f);

    if (w.joystick != 0) steer_with_joystick();
    else steer_with_mouse();

    // This key serves the rest of the frame: the Escape test, option_keys, speed_keys and
    // toggle_keys all read it, so polling again in between would lose key presses for them.
    w.frame_key = poll_key();
    if (key_is(w.frame_key, 'H')) {
        play_effect(7);
        if (w.hud_on == 0) {
            w.hud_on = 1;
        } else if (w.hud_on == 1) {
            w.hud_on = 0;
            screen.fill_box(0, 0, 639, 479, 0);
        }
    }
}

// Each axis builds up its rate by a fifth of the deflection times the gain per frame, and the
// deflection times the gain is also its ceiling. With centre 70 and gain 1, a stick at 40 adds 6 a
// frame up to 30, reached in five frames from rest.
void CombatProgram::steer_with_joystick() {
    World& w = world;
    bool centred = false;
    if (w.joy_centre_x - w.joy_dead_zone > w.joy_x) {
        w.turn_x += (w.joy_centre_x - w.joy_x) * w.joy_gain / 5;
    } else if (w.joy_x <= w.joy_centre_x + w.joy_dead_zone) {
        // Inside the dead zone the turn dies away by a fifth per frame. The deflection limit is
        // skipped then, as it would be near zero and stop the turn at once.
        w.turn_x *= 0.8f;
        centred = true;
    } else {
        w.turn_x -= w.joy_gain * (w.joy_x - w.joy_centre_x) / 5;
    }
    if (!centred) w.turn_x = limit_rate(w.turn_x, std::fabs(w.joy_centre_x - w.joy_x) * w.joy_gain);

    centred = false;
    if (w.joy_centre_y - w.joy_dead_zone > w.joy_y) {
        w.turn_y -= (w.joy_centre_y - w.joy_y) * w.joy_gain / 5;
    } else if (w.joy_y <= w.joy_centre_y + w.joy_dead_zone) {
        w.turn_y *= 0.8f;
        centred = true;
    } else {
        w.turn_y += w.joy_gain * (w.joy_y - w.joy_centre_y) / 5;
    }
    if (!centred) w.turn_y = limit_rate(w.turn_y, std::fabs(w.joy_centre_y - w.joy_y) * w.joy_gain);

    w.turn_x = clamp_rate(w.turn_x);
    w.turn_y = clamp_rate(w.turn_y);
}

void CombatProgram::steer_with_mouse() {
    World& w = world;
    const float mx = w.mouse_x;
    const float my = w.mouse_y;
    const bool outside_box = mx < 316 || mx > 324 || my < 236 || my > 244;
    // Until the pointer first leaves the small centre box, the mouse does not touch the rates.
    // After that mouse_steering stays 1 and the box no longer matters.
    if (!outside_box && w.mouse_steering != 1) return;  // the start rates stay in force

    w.mouse_steering = 1;
    // The rate gains an eighth of its target per frame: with the pointer at x 160 the target is 30
    // and the step 3.75, so it takes eight frames from rest. Both factors give 60 at the screen
    // edge.
    w.turn_x += (320 - mx) * 0.1875f / 8;
    w.turn_y += (my - 240) * 0.25f / 8;
    // Also cuts a rate left from a wider deflection, so moving the pointer back to the centre
    // stops the turn at once.
    w.turn_x = limit_rate(w.turn_x, 0.1875f * std::fabs(320 - mx));
    w.turn_y = limit_rate(w.turn_y, 0.25f * std::fabs(my - 240));
    w.turn_x = clamp_rate(w.turn_x);
    w.turn_y = clamp_rate(w.turn_y);

    const float px = w.pointer_drawn_x;
    const float py = w.pointer_drawn_y;
    screen.draw_box(px - 4, py - 3, px + 4, py + 3, 0);
    screen.draw_box(mx - 4, my - 3, mx + 4, my + 3, 14);
}

// --- joystick

void CombatProgram::calibrate_joystick() {
    World& w = world;
    // A very low first reading counts as no stick and turns the joystick off, leaving the centre,
    // dead zone and gain untouched.
    if (joystick_axis(0) < 10) w.joystick = 0;
    if (w.joystick == 0) return;
    float sum_x = 0;
    float sum_y = 0;
    for (int reading = 0; reading < 11; ++reading) {
        sum_x += static_cast<float>(joystick_axis(0));
        sum_y += static_cast<float>(joystick_axis(1));
    }
    w.joy_centre_x = sum_x / 11;
    w.joy_centre_y = sum_y / 11;
    // A tenth of the sum of both centres is a fifth of their mean, used for both axes; the gain
    // comes from the x centre alone.
    w.joy_dead_zone = (w.joy_centre_x + w.joy_centre_y) / 10;
    // A stick that read 0 while sampled would give an infinite gain.
    w.joy_gain = w.joy_centre_x != 0 ? 70 / w.joy_centre_x : 0;
}

void CombatProgram::read_joystick() {
    World& w = world;
    if (w.joystick != 0) {
        // After the countdown below, one pressed reading counts as a held trigger for three
        // frames, this one included.
        if (joystick_button(0) != 0) w.joy_fire_frames = 4;
        // The axes take turns, so each is read every second frame, and averaging with the old
        // value smooths jitter.
        if (w.joy_axis_toggle == 0) {
            w.joy_x = (static_cast<float>(joystick_axis(0)) + w.joy_x) / 2;
            w.joy_axis_toggle = 1;
        } else {
            w.joy_y = (static_cast<float>(joystick_axis(1)) + w.joy_y) / 2;
            w.joy_axis_toggle = 0;
        }
    }
    w.joy_fire_frames = std::max(w.joy_fire_frames - 1, 0.0f);
}

// --- ship

void CombatProgram::ship_upkeep() {
    World& w = world;
    w.shields = std::min(w.shields + 0.02f, 30.0f);
    // At speed 5000 a frame burns 0.005 of fuel.
    w.fuel -= w.speed * 0.000001f;
    if (w.fuel < 0) {
        w.fuel = 0;
        w.speed -= 10;
    }
}

// Both keys rewrite VX.CFG; its joystick value is the saved choice, which a
// calibration that found no stick leaves as it was.
void CombatProgram::option_keys() {
    World& w = world;
    if (key_is(w.frame_key, 'C')) {
        w.frame_pacing = toggled(w.frame_pacing);
        write_world_settings(w);
    }
    if (key_is(w.frame_key, 'J')) {
        w.joystick = toggled(w.joystick);
        // The saved value must be set before the write, which takes the joystick entry from it.
        w.saved_joystick = w.joystick;
        write_world_settings(w);
        tell_host_the_steering();
    }
}

void CombatProgram::speed_keys() {
    World& w = world;
    if (w.frame_key == "\t") {
        play_sound("AFT.WAV", 11000);
        w.target_speed = 5000;
    }
    if (w.frame_key == "`") {
        play_sound("REV.WAV", 11000);
        w.target_speed = 1000;
    }
    // Speed follows the target by 50 a frame. When the gap is under 50 the second test undoes the
    // first: 990 towards 1000 goes to 1040 and back to 990.
    if (w.speed < w.target_speed) w.speed += 50;
    if (w.speed > w.target_speed) w.speed -= 50;
}

void CombatProgram::toggle_keys() {
    World& w = world;
    if (key_is(w.frame_key, 'E') && w.sound != 0) {
        if (w.engine_sound_on == 0) {
            w.engine_sound_on = 1;
            play_effect(9);
        } else if (w.engine_sound_on == 1) {
            w.engine_sound_on = 0;
            play_effect(25);
        }
    }
    if (key_is(w.frame_key, 'G')) {
        play_effect(7);
        w.twin_guns += 1;
        if (w.twin_guns > 1) {
            w.twin_guns = 0;
            screen.fill_box(50, 400, 110, 440, 0);
        }
    }
}

}  // namespace vx
