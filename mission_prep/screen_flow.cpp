// Start-up, the main screen, the pointer loop, the mission-type menu and the
// launch.
#include <algorithm>

#include "mission_prep.h"
#include "pilot_files.h"
#include "rounding.h"

namespace vx {

namespace {

// Button captions and panel titles, drawn as turtle paths.
constexpr const char* main_caption = "D5U5F3E3D5BR5U3E2F2L4R4D3BR5U5BR5D5U5F5U5";
constexpr const char* launch_caption = "D5R5BR5U3E2F2L4R4D3BR5U5D5R5U5BR5D5U5F5U5BR5R5L5D5R5BR5U5D2R5U2D5";
constexpr const char* pilot_title = "D10U10R10D5L10BR15BU5D10BR5R10L10U10BR15R10D10L10U10BR15R10L5D10";
constexpr const char* wing_title = "D10R5U5D5R5U10BR5D10BR5U10F10U10BR5R10L10D10R10U5L5";
constexpr const char* mission_title =
    "D10U10F5E5D10BR5U10BR5R10L10D5R10D5L10BR15R10U5L10U5R10BR5D10BR5U10R10D10L10BR15U10F10U10";

}  // namespace

void MissionPrepProgram::run() {
    start_up();
    for (;;) main_screen();
}

// ------------------------------------------------------------------ start-up

void MissionPrepProgram::start_up() {
    card.read_blaster_settings(audio_failed_message);
    fm.load_fm_effects();
    settings = read_settings();

    screen.set_mode(ScreenMode::low);
    screen.clear_surface();
    host.set_pointer_mode(PointerMode::absolute);
    // The screens draw their pointer ship at the driver's x taken as a pixel.
    host.set_pointer_reading(PointerReading::pixels);
    mouse.mouse_init(false);
    set_mission_palette();

    mission.wingmen_ready = 0;
    mission.mission_mode = 0;
    mission.waypoint_count = 0;
    mission.craft_at_waypoint.fill(0);
    mission.ground_target = 0;

    roster_of_the_day();
    init_star_field();
    init_tunnel();
    set_roster_names();
}

void MissionPrepProgram::set_mission_palette() {
    for (int i = 0; i <= 60; ++i) screen.set_palette_rgb(100 + i, 0, 0, i);
    for (int i = 0; i <= 10; ++i) screen.set_palette_rgb(240 + i, 0, 6 * i, 1);
    screen.set_palette_rgb(15, 0, 50, 50);
    for (int i = 0; i <= 10; ++i) screen.set_palette_rgb(40 + i, 0, 6 * i, 6 * i);
    for (int i = 0; i <= 10; ++i) screen.set_palette_rgb(70 + i, 6 * i, 6 * i, 3 * i + 30);
    for (int i = 0; i <= 10; ++i) screen.set_palette_rgb(85 + i, 6 * i, 0, 0);
}

void MissionPrepProgram::init_star_field() {
    for (Star& star : stars) {
        star.x = 319 * random_unit();
        star.y = 199 * random_unit();
        star.colour = 9 * random_unit() + 20;
    }
}

void MissionPrepProgram::init_tunnel() {
    float size = 1;
    for (Ring& ring : rings) {
        size *= 1.2f;
        ring = {160, 100, size};
    }
    speed = 0;
}

// --------------------------------------------------------------- main screen

void MissionPrepProgram::main_screen() {
    draw_main_screen();
    for (;;)
        if (pointer_step(PointerScreen::main) && main_screen_click()) return;
}

void MissionPrepProgram::draw_main_screen() {
    screen.clear_surface();
    // The left column: a darkening blue with bands behind the buttons.
    for (int xi = 0; xi <= 120; ++xi) {
        const float x = static_cast<float>(xi);
        screen.draw_line(x, 0, x, 199, 160 - x / 2);
        const float band = std::max(160 - x / 2 - 10, 100.0f);
        screen.draw_line(x, 20, x, 50, band);
        screen.draw_line(x, 85, x, 115, band);
        screen.draw_line(x, 150, x, 180, band);
        const float stroke = std::min(170 - x / 2, 160.0f);
        screen.draw_line(x, 5, x, 10, stroke);
        screen.draw_line(x, 65, x, 70, stroke);
        screen.draw_line(x, 130, x, 135, stroke);
        screen.draw_line(x, 190, x, 195, stroke);
    }
    // Three fading rules leading to the panels.
    for (int i = 0; i <= 60; ++i) {
        const float x = static_cast<float>(120 + i);
        const float colour = static_cast<float>(100 + i);
        screen.plot_pixel(x, 35, colour);
        screen.plot_pixel(x, 100, colour);
        screen.plot_pixel(x, 165, colour);
    }
    // Display panels with their display windows and rims.
    for (const float top : {10.0f, 75.0f, 140.0f}) {
        const float bottom = top + 50;
        for (int ii = 0; ii <= 10; ++ii) {
            const float i = static_cast<float>(ii);
            screen.draw_box(170 + i, top + i, 300 - i, bottom - i, 17 + i);
        }
    }
    for (int i = 0; i <= 2; ++i)
        screen.fill_box(180, static_cast<float>(65 * i + 20), 290, static_cast<float>(65 * i + 50), 40);
    for (int ii = 0; ii <= 5; ++ii) {
        const float i = static_cast<float>(ii);
        screen.draw_box(180 + i, 20 + i, 290 - i, 50 - i, 27 - 2 * i);
        screen.draw_box(180 + i, 85 + i, 290 - i, 115 - i, 27 - 2 * i);
        screen.draw_box(180 + i, 150 + i, 290 - i, 180 - i, 27 - 2 * i);
        screen.draw_box(169 - i, 9 - i, 301 + i, 61 + i, 160 - 10 * i);
        screen.draw_box(169 - i, 74 - i, 301 + i, 126 + i, 160 - 10 * i);
        screen.draw_box(169 - i, 139 - i, 301 + i, 191 + i, 160 - 10 * i);
    }

    callsign = read_active_callsign();

    screen.plot_pixel(5, 5, 50);
    screen.draw_path(main_caption);
    screen.plot_pixel(5, 190, 50);
    screen.draw_path(launch_caption);

    play_effect(15);

    // Panel titles, each drawn twelve times for a raised look.
    for (int ii = 0; ii <= 5; ++ii) {
        const float i = static_cast<float>(ii);
        draw_path_pair(10 + i, 20 - i, 30, 40 + 2 * i, pilot_title);
        draw_path_pair(10 + i, 20 - i, 95, 40 + 2 * i, wing_title);
        draw_path_pair(5 + i, 15 - i, 160, 40 + 2 * i, mission_title);
    }

    screen.set_text_cursor(5, 25);
    screen.print_text(callsign, false);
    screen.set_text_cursor(13, 25);
    if (mission.wingmen_ready != 0) {
        screen.print_number(mission.wingmen_ready, false);
        screen.print_text(" READY", false);
    } else {
        screen.print_text("NONE READY", false);
    }
    if (mission.mission_mode == 0) {
        screen.set_text_cursor(21, 25);
        screen.print_text("INSTNT/ACTN", false);
    } else if (mission.mission_mode == 1) {
        screen.set_text_cursor(21, 26);
        screen.print_text("-RANDOM- ", false);
    } else if (mission.mission_mode == 2) {
        screen.set_text_cursor(21, 25);
        screen.print_text("-CAMPAIGN- ", false);
    }

    shade_text(169, 319, 35);
    shade_text(169, 319, 99);
    shade_text(169, 319, 163);

    limit_pointer(31, 270, 11, 180);
    save_screen();
    for (int i = 0; i <= 9; ++i) {
        engine_colour[static_cast<std::size_t>(i)] = static_cast<float>(70 + i);
        engine_step[static_cast<std::size_t>(i)] = 1;
    }
}

void MissionPrepProgram::shade_text(int x1, int x2, int y0) {
    for (int j = 0; j <= 4; ++j) {
        const float colour = static_cast<float>(50 - 2 * j);
        for (int xi = x1; xi <= x2; ++xi) {
            const float x = static_cast<float>(xi);
            for (const int y : {y0 - j, y0 + j})
                if (screen.read_pixel(x, static_cast<float>(y)) == 15)
                    screen.plot_pixel(x, static_cast<float>(y), colour);
        }
    }
}

void MissionPrepProgram::draw_path_pair(float x1, float x2, float y, float colour, const char* path) {
    screen.plot_pixel(x1, y, colour);
    screen.draw_path(path);
    screen.plot_pixel(x2, y, colour);
    screen.draw_path(path);
}

bool MissionPrepProgram::main_screen_click() {
    if (pointer_x >= 100) return false;
    if (pointer_y > 80 && pointer_y < 110) {
        roster_screen();
        return true;
    }
    if (pointer_y > 190) launch();
    if (pointer_y < 10) {
        play_effect(25);
        start_program("VT_M");
    }
    if (pointer_y > 150 && pointer_y < 180) {
        mission_type_menu();
        return true;
    }
    return false;
}

// -------------------------------------------------------- mission-type menu

void MissionPrepProgram::mission_type_menu() {
    screen.fill_box(0, 140, 319, 190, 0);
    for (int ii = 0; ii <= 10; ++ii) {
        const float i = static_cast<float>(ii);
        screen.draw_box(i, 140 + i, 319 - i, 190 - i, 160 - 6 * i);
        screen.draw_box(-1, 140 - i, 320, 190 + i, 160 - 6 * i);
    }
    screen.set_text_cursor(21, 3);
    screen.print_text("INSTANT ACTION   RANDOM   CAMPAIGN", false);
    for (int ii = 0; ii <= 10; ++ii) {
        const float i = static_cast<float>(ii);
        const float colour = 100 + 6 * i;
        for (const float x : {150 - i, 130 + i, 220 - i, 200 + i}) screen.draw_line(x, 150 - i, x, 180 + i, colour);
    }
    shade_text(0, 319, 163);

    save_screen();
    for (;;)
        if (pointer_step(PointerScreen::menu) && menu_click()) return;
}

bool MissionPrepProgram::menu_click() {
    if (pointer_y < 140) return false;
    screen.clear_surface();
    if (pointer_x < 140) {
        // Instant action: no ground target, whatever was chosen before.
        mission.mission_mode = 0;
        mission.ground_target = 0;
    } else if (pointer_x > 210) {
        load_campaign_mission();
    } else {
        random_mission();
    }
    return true;
}

// -------------------------------------------------------------------- launch

void MissionPrepProgram::launch() {
    if (mission.mission_mode == 0) {
        mission.waypoint_count = 1;
        mission.craft_at_waypoint[1] = static_cast<float>(round_even(2 + 2 * random_unit()));
    }
    write_mission_file(mission);
    play_effect(25);

    // The opening doors: each half slides 8 pixels outwards per tick.
    screen.fill_box(120, 0, 164, 199, 0);
    for (int k = 0; k <= 154; k += 7) {
        const PixelBlock left = screen.copy_block(8, 0, 127, 199);
        screen.paste_block(0, 0, left);
        const PixelBlock right = screen.copy_block(155, 0, 311, 199);
        screen.paste_block(163, 0, right);
        wait_tick();
    }
    start_program("ZEK2");
}

// -------------------------------------------------------------- pointer loop

bool MissionPrepProgram::pointer_step(PointerScreen where) {
    draw_pointer();

    // The spare time of the tick draws random values: on the main screen and
    // the menu they become the launch seed count.
    if (where == PointerScreen::roster) random_unit();
    else launch_seed_count = static_cast<float>(round_even(20000 * random_unit() + 100));
    wait_tick();

    restore_screen();
    mouse.mouse_poll();
    pointer_x = mouse.mouse_x;
    pointer_y = mouse.mouse_y;
    pointer_button = mouse.mouse_button;
    if (where == PointerScreen::roster) {
        limit_pointer(31, 290, 11, 180);
    } else {
        pointer_x = std::max(pointer_x, 11);
        pointer_y = std::max(pointer_y, 5);
        if (where == PointerScreen::main) draw_hover_marks();
        pointer_x = std::min(pointer_x, 290);
        pointer_y = std::min(pointer_y, 195);
    }

    if (pointer_button != 1) return false;
    wait_seconds(0.2f);
    play_effect(2);
    return true;
}

void MissionPrepProgram::draw_pointer() {
    const float mx = static_cast<float>(pointer_x);
    const float my = static_cast<float>(pointer_y);
    const float a = (mx - 160) / 10;
    const float b = (my - 100) / 90;
    for (int ii = 0; ii <= 10; ++ii) {
        const float i = static_cast<float>(ii);
        screen.draw_line(i * a / 3 + mx - 2 - 2 * i, i * b + my, i * a / 3 + mx + 2 + 2 * i, i * b + my, 20 + i);
    }
    for (int ii = 0; ii <= 9; ++ii) {
        const auto k = static_cast<std::size_t>(ii);
        engine_colour[k] += engine_step[k];
        if (engine_colour[k] > 79 || engine_colour[k] < 71) engine_step[k] = -engine_step[k];
        const float i = static_cast<float>(ii);
        screen.draw_line(i * a / 3 + mx - i, i * b + my, i * a / 3 + mx + i, i * b + my, engine_colour[k]);
    }
}

void MissionPrepProgram::draw_hover_marks() {
    if (pointer_x >= 101) return;
    for (int ii = 0; ii <= 3; ++ii) {
        const float i = static_cast<float>(ii);
        const float colour = 50 - 2 * i;
        if (pointer_y > 150 && pointer_y < 180) screen.draw_box(3 - i, 155 - i, 100 + i, 175 + i, colour);
        if (pointer_y > 80 && pointer_y < 110) screen.draw_box(3 - i, 90 - i, 100 + i, 110 + i, colour);
        if (pointer_y > 190) screen.draw_box(3 - i, 188 - i, 80 + i, 197 + i, colour);
        if (pointer_y < 10) screen.draw_box(3 - i, 3 - i, 80 + i, 12 + i, colour);
    }
}

void MissionPrepProgram::limit_pointer(int x1, int x2, int y1, int y2) {
    pointer_x = std::clamp(pointer_x, x1, x2);
    pointer_y = std::clamp(pointer_y, y1, y2);
}

void MissionPrepProgram::save_screen() { screen_copy = screen.copy_block(0, 0, 319, 199); }

void MissionPrepProgram::restore_screen() { screen.paste_block(0, 0, screen_copy); }

void MissionPrepProgram::play_effect(int n) {
    if (settings.sound > 0) fm.play_fm_effect(n);
}

void MissionPrepProgram::wait_for_click() {
    for (;;) {
        mouse.mouse_poll();
        if (mouse.mouse_button == 1) return;
        wait_tick();
    }
}

}  // namespace vx
