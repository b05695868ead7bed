#pragma once
// VX_M, mission preparation: the main screen with its PILOT, WING and MISSION
// panels, the combat roster and wingman slots, the mission-type menu, the
// random mission with its briefing and waypoint transit preview, the campaign
// briefing, and the launch that writes MISSION.DAT and starts ZEK2.
#include <array>
#include <string>

#include "digital_sound.h"
#include "fm_effects.h"
#include "mission_file.h"
#include "mouse.h"
#include "program.h"
#include "settings.h"

namespace vx {

class MissionPrepProgram : public Program {
public:
    explicit MissionPrepProgram(Host& host) : Program(host) {}

    void run() override;

    // ---------------------------------------------------------- screen flow
    void start_up();
    void set_mission_palette();
    void init_star_field();
    void init_tunnel();
    // Draws the main screen and runs its pointer loop until a sub-screen has
    // been shown (then the caller draws the main screen again).
    void main_screen();
    void draw_main_screen();
    // Repaints colour-15 text pixels of the rows y0 - 4 .. y0 + 4 (x from x1
    // to x2) in the fading colours 50 - 2j.
    void shade_text(int x1, int x2, int y0);
    // The path from (x1, y) and again from (x2, y), in colour: drawn for
    // i = 0..5 with the starts moving towards each other, a bold figure.
    void draw_path_pair(float x1, float x2, float y, float colour, const char* path);
    // Acts on an accepted click on the main screen; true when a sub-screen
    // was shown.
    bool main_screen_click();
    void mission_type_menu();
    // Acts on an accepted click on the menu; true when a choice was made.
    bool menu_click();
    [[noreturn]] void launch();

    // Where the pointer loop runs: limits, hover marks and what is done with
    // the spare time of each tick differ.
    enum class PointerScreen { main, menu, roster };
    // One step of the pointer loop: draws the pointer ship, waits for the
    // tick, restores the background, reads and limits the pointer, draws the
    // hover marks. True on a click (button state 1), after the click delay
    // and effect 2.
    bool pointer_step(PointerScreen where);
    void draw_pointer();
    void draw_hover_marks();
    void limit_pointer(int x1, int x2, int y1, int y2);
    void save_screen();
    void restore_screen();
    // FM effect n when sound is on.
    void play_effect(int n);
    // Polls the mouse once a tick until the button state is exactly 1.
    void wait_for_click();

    // --------------------------------------------------------------- roster
    void roster_of_the_day();
    void set_roster_names();
    void roster_screen();
    void roster_enter();
    void roster_refresh();
    enum class RosterAction { stay, refresh, close };
    RosterAction roster_click();
    void print_roster_number();
    // Shows the arrow's block inverted for one tick; left = true for the left one.
    void flash_arrow(bool left);
    void toggle_slot(int s);
    void draw_slot_number(int s);
    void draw_slot_picture(int s);

    // ------------------------------------------------------- random mission
    void random_mission();
    // The seed-count passes; the last one gives waypoint_count and craft.
    void generate_waypoints();
    void reset_tunnel();
    void draw_briefing_frame();
    void draw_briefing_panel();
    void draw_bulging_outline(float left, float top, float right, float bottom);
    // Kind 1..4 of the value v = 1000 * random_unit().
    static int mission_kind(float v);
    // Prints the order for the kind and applies its mission data.
    void order_mission(int kind);
    void print_mission_stats();

    // -------------------------------------------------------------- transit
    void transit_frame();
    void move_stars();
    void move_rings();
    void follow_camera();
    // One axis of the camera follow: centre is ring 18's, low..high the band.
    void follow_axis(float& drift, float centre, float low, float high);
    void bend_tunnel(float& bend, float& growth, float& jitter, float limit);
    void run_transit();
    // Speed change at frame f of a leg of `frames` frames.
    void change_speed(float f);
    void draw_craft(float x, float y, float s);
    void draw_ground_target(float x, float y);
    // Waits up to `seconds`, polling the mouse each tick; true on a click.
    bool wait_or_click(float seconds);
    void end_transit();

    // ---------------------------------------------------- campaign briefing
    void load_campaign_mission();
    void set_campaign_palette();
    void draw_campaign_bevels();
    // Scans CAMP1.VTX to mission m, reads its waypoints and craft, and
    // handles its text: markers set ground_target, other lines are shown
    // from row 3 on. Malformed records are fatal, naming the file.
    void read_campaign_mission(float m);
    void draw_route_diagram();
    void print_route_counts();

    // ---------------------------------------------------------------- state
    Mouse mouse{host};
    FmEffects fm{host};
    DigitalSound card{host};
    Settings settings;

    std::string callsign;
    MissionRecord mission;

    // Pointer as reported by mouse_poll, limited per screen.
    int pointer_x = 0;
    int pointer_y = 0;
    int pointer_button = 0;
    // The flickering engine of the pointer ship.
    std::array<float, 10> engine_colour{};
    std::array<float, 10> engine_step{};
    // Redrawn every pointer frame on the main screen and the menu.
    float launch_seed_count = 0;
    PixelBlock screen_copy;

    // Roster of the day and the wingman slots (entries 1..3).
    static constexpr int roster_size = 10;
    std::array<std::string, roster_size> name;
    std::array<float, roster_size> accuracy{};
    std::array<float, roster_size> kills{};
    std::array<std::string, roster_size> skill;
    std::array<float, roster_size> assigned{};
    std::array<float, 4> slot_member{-1, -1, -1, -1};
    std::array<float, 4> slot_filled{};
    float roster_cursor = 0;

    // Star field and tunnel of the transit preview.
    struct Star {
        float x = 0, y = 0, colour = 0;
    };
    struct Ring {
        float x = 0, y = 0, size = 0;
    };
    static constexpr int star_count = 401;
    static constexpr int ring_count = 21;
    std::array<Star, star_count> stars{};
    std::array<Ring, ring_count> rings{};
    float speed = 0;
    float drift_x = 0, drift_y = 0;
    float bend_x = 0, bend_y = 0;
    float bend_growth_x = 0, bend_growth_y = 0;
    float bend_jitter_x = 0, bend_jitter_y = 0;
    float current_waypoint = 1;
    float frames = 200;

private:
    void draw_ring(int j, float colour);
    void draw_connectors(int j, int k, float colour);
};

}  // namespace vx
