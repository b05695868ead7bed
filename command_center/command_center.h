#pragma once
// VT_M, the command center: the title frame with its four corner tabs and the
// central panel in which the main menu, the options screen, the callsign
// entry and the pilot statistics appear one at a time.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "fm_effects.h"
#include "mouse.h"
#include "program.h"
#include "settings.h"

namespace vx {

class CommandCenterProgram : public Program {
public:
    explicit CommandCenterProgram(Host& host) : Program(host) {}

    // The screens of the central panel.
    enum class Panel { main_menu, options, callsign_entry, pilot_statistics };

    void run() override;

    // --- title frame and main menu
    // Draws the title frame, reads the settings and the active pilot; returns
    // the first screen: the callsign entry when there is no pilot yet.
    Panel command_center_start();
    // Shows the menu and waits for a click that leads somewhere.
    Panel main_menu();
    // What a click on the menu does: another screen, or nothing. EXIT and
    // BEGIN do not return.
    std::optional<Panel> menu_click();
    // One step of the pointer: draw it, wait one tick, erase it, read the mouse.
    void pointer_cycle();
    // Reads the mouse into the pointer state (x halved to pixels).
    void poll_pointer();
    // The closing animation; ends the system.
    [[noreturn]] void exit_effect();
    // Every pixel of colour 15 in the nine rows from each row top, x_first to
    // x_last, becomes 15 - 2i on row i: text bright at the top, dark below.
    void shade_text(int x_first, int x_last, std::initializer_list<int> row_tops);

    // --- options screen
    void options_screen();
    // Clears the panel, reads the settings, writes the texts, sets the markers.
    void start_options();
    void set_markers();
    void draw_markers();
    enum class OptionsClick { stay, back_to_main, restart };
    OptionsClick options_click();
    // True when a joystick answered and the setting was saved.
    bool joystick_test();

    // --- callsign entry
    void callsign_entry();
    // Moves each cursor line's colour one step and draws the cursor.
    void animate_cursor();
    // Whether the entry field holds a callsign that can name pilot files,
    // which Enter then takes.
    bool field_names_pilot() const;
    // The six text cells of the entry field.
    std::string entry_field() const;

    // --- pilot statistics
    void pilot_statistics();
    // Clears the panel and shows the active pilot's totals and rank.
    void draw_pilot_statistics();

    // --- state
    Mouse mouse{host};
    FmEffects fm{host};
    Settings settings;
    std::string callsign;

    float pointer_x = 0;
    float pointer_y = 0;
    std::int16_t button = 0;
    PixelBlock pointer_buffer;

    float detail_marker_x = 0;
    float sound_marker_x = 0;

    static constexpr int cursor_lines = 9;
    float cursor_x = 136;
    std::array<float, cursor_lines> cursor_colour{};
    std::array<float, cursor_lines> cursor_direction{};
    PixelBlock cursor_background;  // what the cursor covers
};

// The rank that a number of total kills earns.
const char* rank_text(float kills);

}  // namespace vx
