// Start-up, title frame, main menu, pointer and the closing animation.
#include <algorithm>

#include "command_center.h"
#include "pilot_files.h"
#include "rounding.h"

namespace vx {

CommandCenterProgram::Panel CommandCenterProgram::command_center_start() {
    screen.set_mode(ScreenMode::low);
    screen.clear_surface();
    host.set_pointer_mode(PointerMode::absolute);
    fm.load_fm_effects();

    // Blue ramp turning white above 30, and a grey ramp.
    for (int c = 0; c <= 60; ++c) {
        const int g = std::max(0, 2 * c - 60);
        screen.set_palette_rgb(100 + c, g, g, c);
        screen.set_palette_rgb(170 + c, c, c, c);
    }

    // Side bars.
    for (int i = 0; i <= 10; ++i) {
        screen.draw_line(10 - i, 0, 10 - i, 199, 230 - 6 * i);
        screen.draw_line(309 + i, 0, 309 + i, 199, 230 - 6 * i);
    }

    // Panel glow.
    for (int i = 0; i <= 30; ++i) {
        const float f = static_cast<float>(i);
        screen.draw_box(70 - f, 40 - f, 249 + f, 160 + f, 160 - 2 * f);
        const float k = std::max(100.0f, 155 - 2 * f);
        screen.draw_line(70 - f, 80 + f / 2, 70 - f, 120 - f / 2, k);
        screen.draw_line(249 + f, 80 + f / 2, 249 + f, 120 - f / 2, k);
        screen.draw_line(130 + f / 1.5f, 40 - f, 190 - f / 1.5f, 40 - f, k);
        screen.draw_line(130 + f / 1.5f, 160 + f, 190 - f / 1.5f, 160 + f, k);
    }

    // Outer band.
    for (int i = 0; i <= 30; ++i) {
        screen.draw_box(40 - i, 10 - i, 279 + i, 190 + i, 170 + 2 * i);
        const int k = std::max(170, 165 + 2 * i);
        screen.draw_line(40 - i, 90 - i, 40 - i, 110 + i, k);
        screen.draw_line(279 + i, 90 - i, 279 + i, 110 + i, k);
    }

    // Panel bevel.
    for (int i = 0; i <= 5; ++i) screen.draw_box(71 + i, 41 + i, 248 - i, 159 - i, 160 - 11 * i);

    settings = read_settings();

    // Blue-grey ramp for text and tab shading.
    for (int k = 0; k <= 15; ++k) screen.set_palette_rgb(k, 4 * k, 4 * k, std::min(60, 8 * k));

    // Corner tabs, bright at the screen edge and black towards the panel.
    for (int k = 0; k <= 15; ++k) {
        const float colour = static_cast<float>(15 - k);
        screen.draw_line(0, k, 90, k, colour);
        screen.draw_line_to(110, 0, colour);
        screen.draw_line(319, k, 230, k, colour);
        screen.draw_line_to(210, 0, colour);
        screen.draw_line(319, 199 - k, 230, 199 - k, colour);
        screen.draw_line_to(210, 199, colour);
        screen.draw_line(0, 199 - k, 90, 199 - k, colour);
        screen.draw_line_to(110, 199, colour);
    }

    // Tab labels, each drawn four times one pixel apart for bold strokes.
    for (int k = 0; k <= 3; ++k) {
        screen.plot_pixel(10 + k, 1, 0);
        screen.draw_path("R10L10D5R5L5D5R10BR5E10G5H5F10BR5U10BR5R10L5D10");
        screen.plot_pixel(250 + k, 1, 0);
        screen.draw_path("D10R10U5L10R10U5L10BR15R10L10D5R5L5D5R10BR5U10R10BD5L5R5D5L10BR15U10BR5D10U10F10U10");
        screen.plot_pixel(5 + k, 188, 0);
        screen.draw_path("D10R10U10L10BR15D10U10R10D5L10BR15BU5R10L5D10BR10U10BR5R10D10L10U10BR15D10U10F10U10");
        screen.plot_pixel(240 + k, 188, 0);
        screen.draw_path("D10R10BR5U10R10D10L10BR15E10F5L10R10F5BR5U10R9F1D8G1L9");
    }

    // Label shading: the letters shade opposite to their tab.
    for (int y = 0; y <= 14; ++y) {
        for (int x = 0; x <= 85; ++x) {
            if (screen.read_pixel(x, y) == 0) screen.plot_pixel(x, y, y);
            if (screen.read_pixel(x + 235, y) == 0) screen.plot_pixel(x + 235, y, y);
            if (screen.read_pixel(x, y + 185) == 0) screen.plot_pixel(x, y + 185, 15 - y);
            if (screen.read_pixel(x + 235, y + 185) == 0) screen.plot_pixel(x + 235, y + 185, 15 - y);
        }
    }

    mouse.mouse_init(false);
    poll_pointer();

    callsign = read_active_callsign();
    check_callsign(callsign);
    return callsign == no_pilot ? Panel::callsign_entry : Panel::main_menu;
}

CommandCenterProgram::Panel CommandCenterProgram::main_menu() {
    wait_seconds(0.3f);
    callsign = read_active_callsign();
    check_callsign(callsign);

    screen.set_text_cursor(7, 14);
    screen.print_text("COMMAND CENTER", true);
    screen.set_text_cursor(10, 14);
    screen.print_text("MISSION EDITOR", true);
    screen.set_text_cursor(12, 15);
    screen.print_text("FIGHTER INFO", true);
    screen.set_text_cursor(14, 13);
    screen.print_text("PILOT STATISTICS", true);
    screen.set_text_cursor(16, 17);
    screen.print_text("CREDITS", true);
    screen.set_text_cursor(19, 11);
    screen.print_text("ACTIVE PILOT: " + callsign, true);
    shade_text(77, 243, {48, 72, 88, 104, 120, 144});

    for (;;) {
        do pointer_cycle();
        while (button != 1);
        if (const auto next = menu_click()) return *next;
    }
}

std::optional<CommandCenterProgram::Panel> CommandCenterProgram::menu_click() {
    if (settings.sound > 0) fm.play_fm_effect(2);
    if (pointer_y < 15) {
        if (pointer_x < 160) exit_effect();
        start_program("VX_M");
    }
    if (pointer_y > 185) return pointer_x < 160 ? Panel::options : Panel::callsign_entry;
    if (pointer_y >= 104 && pointer_y <= 112) return Panel::pilot_statistics;
    return std::nullopt;  // MISSION EDITOR, FIGHTER INFO, CREDITS and the rest only click
}

void CommandCenterProgram::pointer_cycle() {
    const float x = pointer_x;
    const float y = pointer_y;
    pointer_buffer = screen.copy_block(x, y, x + 5, y + 5);
    for (int i = 0; i <= 5; ++i) {
        screen.draw_line(x, y, x + 5, y + 5 - i, 15 - 3 * i);
        screen.draw_line(x, y, x + 5 - i, y + 5, 15 - 3 * i);
    }
    wait_tick();
    screen.paste_block(x, y, pointer_buffer);
    poll_pointer();
}

void CommandCenterProgram::poll_pointer() {
    mouse.mouse_poll();
    pointer_x = static_cast<float>(std::clamp(round_even(mouse.mouse_x / 2.0), 0, 310));
    pointer_y = static_cast<float>(std::clamp<int>(mouse.mouse_y, 0, 190));
    button = mouse.mouse_button;
}

void CommandCenterProgram::exit_effect() {
    for (int i = 0; i <= 15; ++i) {
        screen.draw_line(0, i, 319, i, 15 - i);
        screen.draw_line(0, 199 - i, 319, 199 - i, 15 - i);
    }
    screen.fill_box(0, 16, 14, 183, 0);
    screen.fill_box(304, 16, 319, 183, 0);

    // Even rows slide left, odd rows slide right, 15 pixels a step.
    for (int step = 0; step < 26; ++step) {
        for (int y = 0; y <= 198; y += 2) {
            pointer_buffer = screen.copy_block(15, y, 319, y);
            screen.paste_block(0, y, pointer_buffer);
        }
        for (int y = 1; y <= 199; y += 2) {
            pointer_buffer = screen.copy_block(0, y, 304, y);
            screen.paste_block(15, y, pointer_buffer);
        }
        wait_tick();
    }
    throw SystemEnd{0};
}

void CommandCenterProgram::shade_text(int x_first, int x_last, std::initializer_list<int> row_tops) {
    for (const int y0 : row_tops)
        for (int i = 0; i <= 8; ++i)
            for (int x = x_first; x <= x_last; ++x)
                if (screen.read_pixel(x, y0 + i) == 15) screen.plot_pixel(x, y0 + i, 15 - 2 * i);
}

}  // namespace vx
