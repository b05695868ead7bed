// The callsign entry: the typed callsign is taken back from the text cells
// of the field and becomes the active pilot.
#include <algorithm>

#include "command_center.h"
#include "pilot_files.h"
#include "rounding.h"

namespace vx {

namespace {

constexpr char backspace = 8;
constexpr char enter = 13;
constexpr int field_row = 13;
constexpr int field_first_column = 18;
constexpr int field_length = 6;
constexpr float field_left = 136;
constexpr float field_right = 184;  // one cell past the field
constexpr float cursor_top = 96;

char upper_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void CommandCenterProgram::callsign_entry() {
    screen.fill_box(80, 47, 240, 153, 0);

    cursor_x = field_left;
    cursor_background = screen.copy_block(cursor_x, cursor_top, cursor_x + 8, cursor_top + 8);
    for (int i = 0; i < cursor_lines; ++i) {
        cursor_colour[i] = static_cast<float>(3 + i);
        cursor_direction[i] = 1;
        screen.draw_line(cursor_x, cursor_top + i, cursor_x + 8, cursor_top + i, cursor_colour[i]);
    }

    screen.set_text_cursor(7, 14);
    screen.print_text("ENTER CALLSIGN", true);
    shade_text(90, 230, {48});

    host.expect_input(PlayerInput::name_entry);
    for (;;) {
        animate_cursor();
        wait_tick();
        const std::string key = poll_key();
        if (key.empty()) continue;

        // Every key sounds. The cursor is erased by putting back what it
        // covered, so a character it rested on after Backspace stays in its
        // cell, and Enter judges the field as it will be read. A key that
        // is not taken leaves the cursor to be drawn again by the next step.
        if (settings.sound > 0) fm.play_fm_effect(7);
        screen.paste_block(cursor_x, cursor_top, cursor_background);
        if (key == std::string(1, enter)) {
            if (field_names_pilot()) break;
            continue;
        }
        if (key == std::string(1, backspace)) {
            cursor_x = std::max(field_left, cursor_x - 8);
        } else if (key.size() == 1 && callsign_character(key[0])) {
            screen.set_text_cursor(field_row, round_even(cursor_x / 8) + 1);
            screen.print_text(std::string(1, upper_case(key[0])), true);
            cursor_x = std::min(field_right, cursor_x + 8);
        } else {
            // An extended key, or a character no callsign may hold: the
            // field always names the pilot's files.
            continue;
        }
        cursor_background = screen.copy_block(cursor_x, cursor_top, cursor_x + 8, cursor_top + 8);
    }

    host.expect_input(PlayerInput::pointer);
    callsign = entry_field();
    screen.fill_box(79, 47, 241, 153, 0);
    select_pilot(callsign);
}

// Each line's colour bounces between 2 and 15, out of step with its neighbours.
void CommandCenterProgram::animate_cursor() {
    for (int i = 0; i < cursor_lines; ++i) {
        cursor_colour[i] += cursor_direction[i];
        if (cursor_colour[i] > 14 || cursor_colour[i] < 3) cursor_direction[i] = -cursor_direction[i];
        screen.draw_line(cursor_x, cursor_top + i, cursor_x + 8, cursor_top + i, cursor_colour[i]);
    }
}

// A blank field, or one that cannot name files (a device name, ".."), is
// not taken: Enter then leaves the entry open.
bool CommandCenterProgram::field_names_pilot() const { return callsign_fault(entry_field()).empty(); }

std::string CommandCenterProgram::entry_field() const {
    std::string field;
    for (int column = field_first_column; column < field_first_column + field_length; ++column)
        field += static_cast<char>(screen.read_text_cell(field_row, column));
    return field;
}

}  // namespace vx
