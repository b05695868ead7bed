// The campaign loader: the mission that CURRENT.VTX names is looked up in
// CAMP1.VTX, its waypoints and craft fill the mission record, and its
// briefing is shown on the 640 x 480 screen with the route diagram.
#include "campaign_progress.h"
#include "control.h"
#include "mission_prep.h"
#include "number_text.h"
#include "rounding.h"
#include "text_file.h"

namespace vx {

namespace {

constexpr const char* campaign_file = "CAMP1.VTX";

bool whole_in(float v, float lo, float hi) { return v >= lo && v <= hi && static_cast<float>(round_even(v)) == v; }

}  // namespace

void MissionPrepProgram::load_campaign_mission() {
    screen.set_mode(ScreenMode::high);
    screen.clear_surface();
    set_campaign_palette();
    draw_campaign_bevels();

    read_campaign_mission(read_current_mission());
    draw_route_diagram();
    print_route_counts();

    for (;;) {
        mouse.mouse_poll();
        if (mouse.mouse_button == 1 || !poll_key().empty()) break;
        wait_tick();
    }

    mission.mission_mode = 2;
    screen.set_mode(ScreenMode::low);
    screen.clear_surface();
    set_mission_palette();
}

void MissionPrepProgram::set_campaign_palette() {
    for (int i = 0; i <= 10; ++i) screen.set_palette_rgb(i, 6 * i, 6 * i, 6 * i);
    screen.set_palette_rgb(11, 0, 0, 60);
    screen.set_palette_rgb(12, 60, 0, 0);
    screen.set_palette_rgb(13, 0, 40, 1);
    screen.set_palette_rgb(15, 0, 60, 60);
}

void MissionPrepProgram::draw_campaign_bevels() {
    for (int ii = 0; ii <= 10; ++ii) {
        const float i = static_cast<float>(ii);
        screen.draw_box(i, i, 639 - i, 479 - i, i);
        screen.draw_box(20 - i, 20 - i, 619 + i, 459 + i, i);
        screen.draw_line(20 - i, 400 + i, 619 + i, 400 + i, i);
        screen.fill_box(10, 411, 629, 468, 10);
    }
    for (int ii = 0; ii <= 10; ++ii) {
        const float i = static_cast<float>(ii);
        screen.fill_box(30 + i, 410 + i, 300 - i, 469 - i, 10 - i);
        screen.fill_box(340 + i, 410 + i, 610 - i, 469 - i, 10 - i);
        screen.draw_line(320 - i, 400 + i, 320 - i, 479 - i, i);
        screen.draw_line(320 + i, 400 + i, 320 + i, 479 - i, i);
        screen.fill_box(15 + i / 2, 420 + i, 25 - i / 2, 460 - i, 10 - i);
        screen.fill_box(614 + i / 2, 420 + i, 624 - i / 2, 460 - i, 10 - i);
    }
}

void MissionPrepProgram::read_campaign_mission(float m) {
    TextReader file(campaign_file);
    const std::string mission_name = std::string(campaign_file) + ", mission" + number_digits(m);
    const auto more = [&](const char* what) {
        if (file.at_end()) fatal(mission_name + ": the file ends before " + what);
    };

    // Every item up to the mission's number is read as a 16-bit integer:
    // words of earlier briefings count as 0.
    for (;;) {
        if (file.at_end()) fatal(mission_name + " is not in the file");
        const float item = file.read_number_lenient();
        if (item <= -32768.5f || item >= 32767.5f)
            fatal(std::string(campaign_file) + ", line " + std::to_string(file.line()) + ": the number" +
                  number_text(item) + "does not fit a 16-bit integer");
        if (static_cast<float>(round_even(item)) == m) break;
    }

    more("its waypoint count");
    const float n = file.read_number();
    if (!whole_in(n, 1, max_waypoints))
        fatal(mission_name + ": " + number_digits(n) + " waypoints, where 1 to 10 fit a mission");
    mission.waypoint_count = n;
    for (int i = 1; i <= round_even(n); ++i) {
        more("its craft counts");
        const float craft = file.read_number();
        if (!whole_in(craft, 0, max_wave))
            fatal(mission_name + ": " + number_digits(craft) + " craft at waypoint " + std::to_string(i) +
                  ", where 0 to 10 fit a wave");
        mission.craft_at_waypoint[static_cast<std::size_t>(i)] = craft;
    }

    // Markers and briefing lines, up to the next mission's number. Lines past
    // the bottom of the screen are not shown. The ground target is the
    // record's own: none unless a marker asks for one.
    mission.ground_target = 0;
    int row = 3;
    for (;;) {
        more("the number that closes it");
        const std::string item = file.read_text();
        if (item == "zip1") {
            mission.ground_target = 1;
        } else if (item == "zip2") {
            mission.ground_target = 2;
        } else if (leading_number(item) <= 999) {
            if (row <= screen.text_rows()) {
                screen.set_text_cursor(row, 4);
                screen.print_text(item, false);
            }
            ++row;
        } else {
            break;
        }
    }
    // A ground target joins the first wave: that wave must still fit
    // combat's tables.
    if (mission.ground_target == 1 && mission.craft_at_waypoint[1] + 1 > max_wave)
        fatal(mission_name + ": " + number_digits(mission.craft_at_waypoint[1]) +
              " craft and a ground target at waypoint 1, where 0 to 10 fit a wave");
}

void MissionPrepProgram::draw_route_diagram() {
    const float n = mission.waypoint_count;
    screen.draw_box(40, 250, 140 * n + 40, 320, 13);
    screen.fill_box(35, 245, 45, 255, 13);  // the carrier
    for (int i = 1; i <= round_clamped(n, 0, max_waypoints); ++i) {
        const float x = static_cast<float>(140 * i);
        const float craft = mission.craft_at_waypoint[static_cast<std::size_t>(i)];
        float y = static_cast<float>(250 - round_even(5 * craft));
        for (float c = 1; c <= craft; ++c) {
            screen.fill_box(x + 35, y, x + 45, y + 5, 12);
            y += 10;
        }
    }
}

void MissionPrepProgram::print_route_counts() {
    screen.set_text_cursor(28, 7);
    screen.print_text("WAYPOINTS:", false);
    screen.print_number(mission.waypoint_count, false);
    screen.set_text_cursor(28, 47);
    screen.print_text("CRAFT:", false);
    for (int i = 1; i <= round_clamped(mission.waypoint_count, 0, max_waypoints); ++i) {
        screen.set_text_cursor(28, 3 * i + 50);
        screen.print_number(mission.craft_at_waypoint[static_cast<std::size_t>(i)], false);
    }
}

}  // namespace vx
