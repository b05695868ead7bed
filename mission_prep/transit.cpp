// The waypoint transit preview: a star field and a curving tunnel of
// rectangles rush towards the viewer, leg by leg, and each waypoint shows its
// enemy craft and ground target. Every frame erases what it drew the frame
// before, so the panel around the picture stays intact. A click ends it.
#include <algorithm>

#include "clock.h"
#include "mission_prep.h"
#include "rounding.h"

namespace vx {

void MissionPrepProgram::transit_frame() {
    screen.set_viewport(11, 11, 308, 188);
    screen.set_world_window(0, 0, 319, 199);
    move_stars();
    move_rings();
    follow_camera();
    bend_tunnel(bend_x, bend_growth_x, bend_jitter_x, 70);
    bend_tunnel(bend_y, bend_growth_y, bend_jitter_y, 40);
    wait_tick();
    screen.reset_viewport();
    screen.reset_world_window();
}

void MissionPrepProgram::move_stars() {
    for (Star& star : stars) {
        screen.plot_pixel(star.x, star.y, 0);
        star.x += drift_x / 2;
        star.y += drift_y / 2;
        if (star.x < 0) star.x += 319;
        if (star.x > 319) star.x -= 319;
        if (star.y < 0) star.y += 199;
        if (star.y > 199) star.y -= 199;
        screen.plot_pixel(star.x, star.y, star.colour);
    }
}

void MissionPrepProgram::draw_ring(int j, float colour) {
    const Ring& r = rings[static_cast<std::size_t>(j)];
    screen.draw_box(r.x - 2 * r.size, r.y - r.size, r.x + 2 * r.size, r.y + r.size, colour);
}

void MissionPrepProgram::draw_connectors(int j, int k, float colour) {
    const Ring& a = rings[static_cast<std::size_t>(j)];
    const Ring& b = rings[static_cast<std::size_t>(k)];
    for (const float sx : {-2.0f, 2.0f})
        for (const float sy : {-1.0f, 1.0f})
            screen.draw_line(a.x + sx * a.size, a.y + sy * a.size, b.x + sx * b.size, b.y + sy * b.size, colour);
}

void MissionPrepProgram::move_rings() {
    for (int j = 0; j < ring_count; ++j) {
        draw_ring(j, 0);
        if (j != 0) draw_connectors(j, j - 1, 0);
        if (j != ring_count - 1) draw_connectors(j, j + 1, 0);

        Ring& ring = rings[static_cast<std::size_t>(j)];
        ring.x += drift_x / 2;
        ring.y += drift_y / 2;
        ring.size *= 1 + speed * 0.0001f;

        // A ring that has passed the viewer makes room for a new far one.
        if (ring.size > 180) {
            draw_ring(j, 0);
            for (int k = ring_count - 1; k >= 1; --k)
                rings[static_cast<std::size_t>(k)] = rings[static_cast<std::size_t>(k - 1)];
            rings[0] = {rings[1].x + bend_x, rings[1].y + bend_y, rings[1].size / 2};
        }

        if (j != 0) {
            const float colour = std::min(rings[static_cast<std::size_t>(j)].size / 11 + 242, 250.0f);
            draw_connectors(j, j - 1, colour);
            draw_ring(j, colour);
        }
    }
}

// The camera steers towards ring 18 when it leaves the band around the
// middle, and settles while it is inside.
void MissionPrepProgram::follow_camera() {
    if (rings[20].size <= 80) return;
    follow_axis(drift_x, rings[18].x, 150, 170);
    follow_axis(drift_y, rings[18].y, 90, 110);
}

void MissionPrepProgram::follow_axis(float& drift, float centre, float low, float high) {
    if (centre < low) drift += (low - centre) / 50;
    else if (centre > high) drift += (high - centre) / 50;
    else drift *= 0.3f;
}

void MissionPrepProgram::bend_tunnel(float& bend, float& growth, float& jitter, float limit) {
    if (bend == 0) {
        const float v = 1000 * random_unit();
        if (v < 20) {
            bend = v < 10 ? 1.0f : -1.0f;
            jitter = 0.05f * random_unit();
            growth = 1.05f + jitter;
        }
    }
    bend *= growth;
    // Past the limit the bend starts to die away; below 1 it is over.
    if (bend > limit || bend < -limit) growth = 0.95f - jitter;
    if (bend > -1 && bend < 1) {
        bend = 0;
        growth = 0;
    }
}

void MissionPrepProgram::run_transit() {
    const int n = round_clamped(mission.waypoint_count, 0, max_waypoints);
    for (;;) {
        for (float f = 0; f <= frames; ++f) {
            transit_frame();
            mouse.mouse_poll();
            if (mouse.mouse_button == 1) return end_transit();
            change_speed(f);
        }

        const float craft =
            mission.craft_at_waypoint[static_cast<std::size_t>(round_clamped(current_waypoint, 0, max_waypoints))];
        screen.set_text_cursor(22, 5);
        screen.print_text("WAY:", false);
        screen.print_number(current_waypoint, false);
        screen.print_text("    ENEMY:", false);
        screen.print_number(craft, false);

        for (float c = 1; c <= craft; ++c) {
            const float x = 120 * random_unit() + 100;
            const float y = 100 * random_unit() + 50;
            const float s = 20 * random_unit() + 10;
            draw_craft(x, y, s);
        }
        if (mission.ground_target != 0) {
            const float x = 120 * random_unit() + 100;
            const float y = 100 * random_unit() + 50;
            draw_ground_target(x, y);
        }

        if (wait_or_click(3)) return end_transit();

        current_waypoint += 1;
        if (current_waypoint > static_cast<float>(n)) break;
        screen.fill_box(11, 11, 308, 188, 0);
        frames = static_cast<float>(100 + round_even(200 * random_unit()));
    }
    screen.set_text_cursor(22, 5);
    screen.print_text("RETURN TO VODODEVID", false);
    wait_for_click();
    end_transit();
}

void MissionPrepProgram::change_speed(float f) {
    if (f <= static_cast<float>(round_even(0.75 * frames))) speed = std::min(speed + 40, 2000.0f);
    else speed -= 40;
    speed = std::max(speed, 500.0f);
}

void MissionPrepProgram::draw_craft(float x, float y, float s) {
    const float h = s / 2;
    const float d = 10 / s;
    const float xr = static_cast<float>(round_even(x));
    float a = 92;
    float b = 95;
    for (float k = 0; k <= s; ++k) {
        screen.draw_line(x, y + h, x - k / 4, y, a);
        screen.draw_line_to(xr - k, y - h / 1.5f, b);
        screen.draw_line_to(xr - k / 4, y - h - 1, b);
        screen.draw_line(x, y + h, x + k / 4, y, a);
        screen.draw_line_to(xr + k, y - h / 1.5f, b);
        screen.draw_line_to(xr + k / 4, y - h - 1, b);
        b -= d;
        a -= 0.67f * d;
    }
}

void MissionPrepProgram::draw_ground_target(float x, float y) {
    for (int ii = 0; ii <= 5; ++ii) {
        const float i = static_cast<float>(ii);
        const float colour = 95 - 2 * i;
        screen.draw_line(x - i, y, x, y - i, colour);
        screen.draw_line_to(x + i, y, colour);
        screen.draw_line_to(x, y + i, colour);
        screen.draw_line_to(x - i, y, colour);
    }
}

bool MissionPrepProgram::wait_or_click(float seconds) {
    return wait_seconds_or(host, seconds, [this] {
        mouse.mouse_poll();
        return mouse.mouse_button == 1;
    });
}

void MissionPrepProgram::end_transit() {
    wait_seconds(0.3f);
    screen.clear_surface();
}

}  // namespace vx
