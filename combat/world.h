#pragma once
// The combat world model: every value and table the frame steps share.
// Single precision throughout, also for counters, indices and flags; 16-bit
// integers only for the mouse values. Tables are indexed from 0; where a
// table uses entries 1..n, entry 0 exists but stays unused.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace vx {

// Highest index of either shot list.
inline constexpr float shot_limit = 40;

struct World {
    template <std::size_t N>
    using Table = std::array<float, N>;

    // --- settings (VX.CFG), held for the whole run; C and J flip the last two
    float detail = 0;
    float sound = 0;
    float frame_pacing = 0;
    float joystick = 0;
    // The joystick value VX.CFG holds: as read, or as J last set it. The
    // calibration turns `joystick` off for this mission only.
    float saved_joystick = 0;

    // --- the key of this frame: empty, one character, or 0 + scan code
    std::string frame_key;

    // --- mission (MISSION.DAT)
    float wingman_count = 0;
    float waypoint_count = 0;
    Table<11> enemies_at_waypoint{};  // entries 1..waypoint_count
    float ground_target = 0;
    std::string mission_kind;
    float enemy_total = 0;

    // --- player and flight
    float speed = 0;
    float target_speed = 1000;
    float turn_x = 40;
    float turn_y = -40;
    float shields = 30;
    float fuel = 30;
    float hud_on = 1;
    float twin_guns = 0;
    float engine_sound_on = 1;
    float fire_delay = 0;
    float joy_fire_frames = 0;
    float joy_centre_x = 0;
    float joy_centre_y = 0;
    float joy_dead_zone = 0;
    float joy_gain = 0;
    float joy_x = 0;
    float joy_y = 0;
    std::int16_t mouse_x = 0;
    std::int16_t mouse_y = 0;
    std::int16_t mouse_button = 0;
    float mouse_steering = 0;
    // Flight scratch kept between frames: where the steering pointer was
    // drawn last frame, and which joystick axis is read next (0 x, 1 y).
    std::int16_t pointer_drawn_x = 0;
    std::int16_t pointer_drawn_y = 0;
    float joy_axis_toggle = 0;

    // --- navigation
    float waypoint_index = 0;
    float waypoint_distance = 0;
    float marker_x = 0;
    float marker_y = 0;
    float combat_active = 0;
    float wingmen_target = 1;  // the enemy the wingmen chase; 1 at every arrival

    // --- cockpit
    float marker_arc_a = 3.2f;
    float marker_arc_b = 0.1f;
    float waypoint_label_x = 0;
    float waypoint_label_y = 0;
    float marker_blip_x = 0;
    float marker_blip_y = 0;

    // --- enemy craft, entries 1..enemies_at_waypoint[waypoint_index]
    Table<11> enemy_hp{};
    Table<11> enemy_x{};
    Table<11> enemy_y{};
    Table<11> enemy_vx{};
    Table<11> enemy_vy{};
    Table<11> enemy_size{};
    Table<11> enemy_fire_delay{};

    // --- wingmen, entries 1..wingman_count
    Table<11> wingman_size{};
    Table<11> wingman_x{};
    Table<11> wingman_y{};
    Table<11> wingman_vx{};
    Table<11> wingman_vy{};
    Table<11> wingman_hp{};

    // --- hits of the frame
    float enemy_hit = -1;
    float wingman_hit = -1;
    float player_hit = 0;
    float live_enemies = 0;
    float enemy_behind = 0;

    // --- scores
    float kills = 0;
    float hits = 0;  // shots of the player or a wingman that struck an enemy craft
    float volleys_fired = 0;  // the player's trigger volleys
    // The pilot's own gunnery, for the mission accuracy: shots that left the
    // player's guns, and those of them that struck an enemy craft.
    float player_shots_fired = 0;
    float player_shots_hit = 0;

    // --- player shots
    Table<41> shot_x{};
    Table<41> shot_y{};
    Table<41> shot_scale{};
    Table<41> shot_aim_x{};
    Table<41> shot_aim_y{};
    float player_shot_last = 0;
    float player_shots_active = 1;

    // --- enemy shots
    Table<41> eshot_x{};
    Table<41> eshot_y{};
    Table<41> eshot_scale{};
    Table<101> eshot_dx{};
    float enemy_shot_last = 0;
    float enemy_shots_active = 0;

    // --- hit sparks
    Table<501> spark_origin_x{};
    Table<501> spark_origin_y{};
    Table<501> spark_x{};
    Table<501> spark_y{};
    Table<501> spark_life{};
    float spark_last = 0;
    float sparks_active = 0;

    // --- explosion and its debris (entries 0..250 used)
    Table<401> debris_x{};
    Table<401> debris_y{};
    Table<401> debris_colour{};
    float explosion_state = 0;
    float explosion_frames = 0;
    float exploding_index = -1;
    float exploding_is_wingman = 0;
    float explosion_x = 0;
    float explosion_y = 0;
    float explosion_spread = 0;
    float explosion_dx = 0;
    float explosion_dy = 0;

    // --- hit flash: the blue of palette entry 0
    float hit_flash = 0;

    // --- stars, entries 0..detail
    Table<401> star_x{};
    Table<401> star_y{};
    Table<401> star_colour{};

    // --- enemy and wingman scratch kept between frames
    // What each craft's overlays were last drawn with, so that the next frame
    // erases exactly that.
    Table<11> enemy_lead_x{};
    Table<11> enemy_lead_y{};
    Table<11> enemy_bracket_x{};
    Table<11> enemy_bracket_y{};
    Table<11> enemy_bracket_half{};
    Table<11> enemy_blip_x{};
    Table<11> enemy_blip_y{};
    Table<11> enemy_tracker_x{};
    Table<11> enemy_tracker_y{};
    Table<11> wingman_bracket_x{};
    Table<11> wingman_bracket_y{};
    Table<11> wingman_bracket_half{};
    Table<11> wingman_blip_x{};
    Table<11> wingman_blip_y{};
    // Wingman j first tries enemy wingmen_target + offset, offset 0..2.
    float wingmen_target_offset = 0;
    // The wingmen's shots, entries 1..wingman_shot_count (at most 99).
    Table<101> wingman_shot_x{};
    Table<101> wingman_shot_y{};
    Table<101> wingman_shot_dx{};
    Table<101> wingman_shot_dy{};
    Table<101> wingman_shot_life{};
    float wingman_shot_count = 0;
};

// Removes entry i from parallel tables whose entries run up to `last`: each
// later entry moves down one place.
template <typename... Tables>
void remove_entry(int i, int last, Tables&... tables) {
    for (int k = i; k < last; ++k) ((tables[k] = tables[k + 1]), ...);
}

// Gives every scalar with a start value that value (mission values, settings,
// joystick calibration and the tables stay as they are).
void set_start_values(World& world);

// Every scalar as `name value`, every used table entry as `name[i] value`,
// one per line, numbers in their printed form without the trailing blank.
void write_world(std::ostream& out, const World& world);

}  // namespace vx
