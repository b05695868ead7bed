// The options screen: graphics detail, sound level, joystick activation.
#include "command_center.h"

namespace vx {

void CommandCenterProgram::options_screen() {
    start_options();
    draw_markers();
    for (;;) {
        do pointer_cycle();
        while (button != 1);
        switch (options_click()) {
        case OptionsClick::stay: break;
        case OptionsClick::back_to_main: return;
        case OptionsClick::restart:
            start_options();
            draw_markers();
            break;
        }
    }
}

void CommandCenterProgram::start_options() {
    screen.fill_box(80, 47, 240, 153, 0);
    wait_seconds(0.3f);
    // Every visit starts from the saved file, so a toggle made in combat shows.
    settings = read_settings();

    screen.set_text_cursor(8, 13);
    screen.print_text("GRAPHICS DETAIL:", true);
    screen.set_text_cursor(10, 13);
    screen.print_text("LOW MED HIGH HIFI", true);
    screen.set_text_cursor(12, 14);
    screen.print_text("SOUND EFFECTS:", true);
    screen.set_text_cursor(14, 14);
    screen.print_text("OFF   FM   FULL", true);
    screen.set_text_cursor(16, 12);
    screen.print_text("ACTIVATE JOYSTICK", true);
    screen.set_text_cursor(18, 15);
    screen.print_text("BACK TO MAIN", true);
    shade_text(85, 230, {56, 72, 88, 104, 120, 136});

    set_markers();
}

// A value outside a table leaves its marker where it was.
void CommandCenterProgram::set_markers() {
    if (settings.detail == 50) detail_marker_x = 100;
    if (settings.detail == 100) detail_marker_x = 140;
    if (settings.detail == 200) detail_marker_x = 180;
    if (settings.detail == 400) detail_marker_x = 220;
    if (settings.sound == 0) sound_marker_x = 110;
    if (settings.sound == 1) sound_marker_x = 160;
    if (settings.sound == 2) sound_marker_x = 210;
}

// Small shaded triangles pointing up at the chosen words.
void CommandCenterProgram::draw_markers() {
    screen.fill_box(95, 81, 230, 86, 0);
    screen.fill_box(95, 113, 230, 118, 0);
    const float m = detail_marker_x;
    const float s = sound_marker_x;
    for (int i = 0; i <= 5; ++i) {
        const float f = static_cast<float>(i);
        screen.draw_line(m, 81, m - f, 86, 15 - 3 * f);
        screen.draw_line(m, 81, m + f, 86, 15 - 3 * f);
        screen.draw_line(s, 113, s - f, 118, 15 - 3 * f);
        screen.draw_line(s, 113, s + f, 118, 15 - 3 * f);
    }
}

CommandCenterProgram::OptionsClick CommandCenterProgram::options_click() {
    if (settings.sound > 0) fm.play_fm_effect(2);
    const float x = pointer_x;
    const float y = pointer_y;
    if (y >= 72 && y <= 80) {
        // The gaps between the words (x 120, 160, 200) change nothing.
        if (x < 120) settings.detail = 50;
        if (x > 120 && x < 160) settings.detail = 100;
        if (x > 160 && x < 200) settings.detail = 200;
        if (x > 200) settings.detail = 400;
        set_markers();
        draw_markers();
        return OptionsClick::stay;
    }
    if (y >= 104 && y <= 112) {
        if (x < 140) settings.sound = 0;
        if (x > 140 && x < 180) settings.sound = 1;
        if (x > 180) settings.sound = 2;
        set_markers();
        draw_markers();
        return OptionsClick::stay;
    }
    if (y >= 136 && y <= 144) {
        write_settings(settings);
        screen.fill_box(80, 47, 240, 153, 0);
        return OptionsClick::back_to_main;
    }
    if (y >= 120 && y <= 128) return joystick_test() ? OptionsClick::stay : OptionsClick::restart;
    return OptionsClick::stay;
}

bool CommandCenterProgram::joystick_test() {
    const int axis_x = joystick_axis(0);
    const int axis_y = joystick_axis(1);
    if (!(axis_x > 10 && axis_y > 10)) {
        screen.set_text_cursor(16, 12);
        screen.print_text("Joystick not found", true);
        wait_seconds(2);
        return false;
    }
    settings.joystick = 1;
    write_settings_joystick_on(settings);
    // Every other pixel row of ACTIVATE JOYSTICK struck out: done.
    for (int m = 0; m <= 8; m += 2) screen.draw_line(85, 120 + m, 230, 120 + m, 0);
    return true;
}

}  // namespace vx
