// The combat roster: ten pilots with the figures of the day and three
// wingman slots. A pilot sits in at most one slot, and wingmen_ready always
// counts the filled slots.
#include "mission_prep.h"
#include "rounding.h"

namespace vx {

namespace {

constexpr const char* portrait_ship = "G3D10G10D3F5R16E5U3H10U10H3";
constexpr const char* wingman_ship = "G3D20G20D5F5R36E5U5H20U20H3";
constexpr const char* left_arrow = "E10D5R20D10L20D5H10";
constexpr const char* right_arrow = "H10D5L20D10R20D5E10";
constexpr const char* close_mark = "F20H10E10G20";

// Left edge of slot s's inside and of its wingman picture; text column of its
// number.
constexpr float slot_left[4] = {0, 25, 125, 225};
constexpr float picture_left[4] = {0, 55, 155, 255};
constexpr int number_column[4] = {0, 7, 20, 32};

std::size_t at(float index) { return static_cast<std::size_t>(round_clamped(index, 0, 9)); }

}  // namespace

void MissionPrepProgram::roster_of_the_day() {
    for (int i = 0; i < roster_size; ++i) {
        const auto p = static_cast<std::size_t>(i);
        accuracy[p] = static_cast<float>(round_even(10 * random_unit() + 4));
        kills[p] = static_cast<float>(round_even(50 * random_unit() + 3));
        const int k = round_even(2 * random_unit() + 1);
        skill[p] = k == 1 ? "FAIR " : k == 2 ? "GOOD " : "EXCELLENT";
    }
    slot_member = {-1, -1, -1, -1};
    slot_filled.fill(0);
    assigned.fill(0);
    mission.wingmen_ready = 0;
}

void MissionPrepProgram::set_roster_names() {
    name = {"MAVEN    ", "TALON    ", "VIPER    ", "COBRA    ", "RAZOR    ",
            "FERRET   ", "PYTHON   ", "FROST    ", "STARMAN  ", "WOLVERINE"};
}

void MissionPrepProgram::roster_screen() {
    roster_enter();
    for (;;) {
        roster_refresh();
        RosterAction action = RosterAction::stay;
        while (action == RosterAction::stay)
            if (pointer_step(PointerScreen::roster)) action = roster_click();
        if (action == RosterAction::close) return;
    }
}

void MissionPrepProgram::roster_enter() {
    roster_cursor = 0;
    screen.fill_box(11, 11, 315, 195, 0);
    for (int ii = 0; ii <= 4; ++ii) {
        const float i = static_cast<float>(ii);
        screen.draw_box(10 + i, 10 + i, 319 - i, 199 - i, 120 + 10 * i);
    }
    for (int ii = 0; ii <= 4; ++ii) {
        const float i = static_cast<float>(ii);
        const float colour = 242 + 2 * i;
        screen.draw_box(21 + i, 21 + i, 99 - i, 99 - i, colour);
        screen.draw_box(121 + i, 21 + i, 199 - i, 99 - i, colour);
        screen.draw_box(221 + i, 21 + i, 299 - i, 99 - i, colour);
        screen.draw_box(130 - i, 150 - i, 190 + i, 185 + i, 250 - 2 * i);
    }
    for (int ii = 0; ii <= 5; ++ii) {
        const float i = static_cast<float>(ii);
        draw_path_pair(155 + i, 165 - i, 152, 110 + 10 * i, portrait_ship);
    }
}

void MissionPrepProgram::roster_refresh() {
    const std::size_t c = at(roster_cursor);
    screen.set_text_cursor(14, 11);
    screen.print_text("TODAY'S COMBAT ROSTER", false);
    screen.set_text_cursor(16, 20);
    screen.print_text("ACCURACY: ", false);
    screen.print_number(accuracy[c], false);
    screen.print_text("%   ", false);
    screen.set_text_cursor(17, 20);
    screen.print_text("KILLS: ", false);
    screen.print_number(kills[c], false);
    screen.print_text("  ", false);
    screen.set_text_cursor(18, 20);
    screen.print_text("SKILL: ", false);
    screen.print_text(skill[c], false);
    screen.print_text("    ", false);
    screen.set_text_cursor(22, 7);
    screen.print_text("LEAD:", false);
    screen.set_text_cursor(23, 7);
    screen.print_text(callsign, false);

    // Position gauge: one line per pilot.
    screen.fill_box(30, 180, 40, 191, 150);
    screen.draw_line(30, 180 + roster_cursor, 40, 180 + roster_cursor, 250);

    for (int ii = 0; ii <= 5; ++ii) {
        const float i = static_cast<float>(ii);
        const float colour = 85 + 2 * i;
        screen.plot_pixel(20 + i, 150, colour);
        screen.draw_path(left_arrow);
        screen.plot_pixel(300 - i, 150, colour);
        screen.draw_path(right_arrow);
        draw_path_pair(250 + i, 260 - i, 170, colour, close_mark);
    }

    for (int s = 1; s <= 3; ++s)
        if (slot_filled[static_cast<std::size_t>(s)] == 1) draw_slot_number(s);
    for (int s = 1; s <= 3; ++s)
        if (slot_filled[static_cast<std::size_t>(s)] == 1) draw_slot_picture(s);

    screen.set_text_cursor(16, 4);
    screen.print_text("NAME:", false);
    screen.print_text(name[c], false);
    print_roster_number();

    limit_pointer(31, 270, 11, 180);
    save_screen();
}

void MissionPrepProgram::print_roster_number() {
    screen.set_text_cursor(17, 7);
    screen.print_text("#:", false);
    screen.print_number(roster_cursor + 1, false);
}

MissionPrepProgram::RosterAction MissionPrepProgram::roster_click() {
    const int x = pointer_x;
    const int y = pointer_y;
    if (x > 25 && x < 55 && y > 140 && y < 160) {
        roster_cursor -= 1;
        if (roster_cursor < 0) roster_cursor = 9;
        print_roster_number();
        flash_arrow(true);
        return RosterAction::refresh;
    }
    if (x > 265 && x < 295 && y > 140 && y < 160) {
        roster_cursor += 1;
        if (roster_cursor > 9) roster_cursor = 0;
        print_roster_number();
        flash_arrow(false);
        return RosterAction::refresh;
    }
    if (x > 250 && x < 280 && y > 170 && y < 185) {
        restore_screen();
        return RosterAction::close;
    }
    if (y > 25 && y < 95) {
        if (x > 25 && x < 95) toggle_slot(1);
        if (x > 125 && x < 195) toggle_slot(2);
        if (x > 225 && x < 295) toggle_slot(3);
    }
    return RosterAction::stay;
}

void MissionPrepProgram::flash_arrow(bool left) {
    const float x1 = left ? 25 : 265;
    const PixelBlock block = screen.copy_block(x1, 140, x1 + 30, 160);
    screen.paste_block(x1, 140, block, PasteMode::inverted);
    wait_tick();
    screen.paste_block(x1, 140, block);
    save_screen();
}

void MissionPrepProgram::toggle_slot(int s) {
    const auto slot = static_cast<std::size_t>(s);
    if (slot_filled[slot] == 1) {
        assigned[at(slot_member[slot])] = 0;
        slot_member[slot] = -1;
        slot_filled[slot] = 0;
        screen.fill_box(slot_left[slot] + 1, 26, slot_left[slot] + 69, 94, 0);
        mission.wingmen_ready -= 1;
    } else if (assigned[at(roster_cursor)] != 1) {
        slot_filled[slot] = 1;
        slot_member[slot] = roster_cursor;
        mission.wingmen_ready += 1;
        assigned[at(roster_cursor)] = 1;
        draw_slot_number(s);
        draw_slot_picture(s);
    }
    save_screen();
}

void MissionPrepProgram::draw_slot_number(int s) {
    const auto slot = static_cast<std::size_t>(s);
    screen.set_text_cursor(9, number_column[slot]);
    screen.print_number(slot_member[slot] + 1, false);
}

void MissionPrepProgram::draw_slot_picture(int s) {
    const float x0 = picture_left[static_cast<std::size_t>(s)];
    for (int ii = 0; ii <= 5; ++ii) {
        const float i = static_cast<float>(ii);
        draw_path_pair(x0 + i, x0 + 10 - i, 30, 110 + 10 * i, wingman_ship);
    }
}

}  // namespace vx
