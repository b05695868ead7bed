#include "world.h"

#include <ostream>

#include "number_text.h"
#include "rounding.h"

namespace vx {

void set_start_values(World& w) {
    w.speed = 0;
    w.target_speed = 1000;
    w.turn_x = 40;
    w.turn_y = -40;
    w.shields = 30;
    w.fuel = 30;
    w.hud_on = 1;
    w.twin_guns = 0;
    w.engine_sound_on = 1;
    w.fire_delay = 0;
    w.joy_fire_frames = 0;
    w.joy_x = 0;
    w.joy_y = 0;
    w.mouse_x = 0;
    w.mouse_y = 0;
    w.mouse_button = 0;
    w.mouse_steering = 0;
    w.pointer_drawn_x = 0;
    w.pointer_drawn_y = 0;
    w.joy_axis_toggle = 0;

    w.waypoint_index = 0;
    w.combat_active = 0;
    w.wingmen_target = 1;

    w.marker_arc_a = 3.2f;
    w.marker_arc_b = 0.1f;
    w.waypoint_label_x = 0;
    w.waypoint_label_y = 0;
    w.marker_blip_x = 0;
    w.marker_blip_y = 0;

    w.enemy_hit = -1;
    w.wingman_hit = -1;
    w.player_hit = 0;
    w.live_enemies = 0;
    w.enemy_behind = 0;

    w.kills = 0;
    w.hits = 0;
    w.volleys_fired = 0;
    w.player_shots_fired = 0;
    w.player_shots_hit = 0;

    w.player_shot_last = 0;
    w.player_shots_active = 1;
    w.enemy_shot_last = 0;
    w.enemy_shots_active = 0;
    w.spark_last = 0;
    w.sparks_active = 0;
    w.explosion_state = 0;
    w.explosion_frames = 0;
    w.exploding_index = -1;
    w.exploding_is_wingman = 0;
    w.hit_flash = 0;
}

namespace {

// The printed digits of a number without the sign position's blank.
std::string value_text(float v) {
    std::string text = number_digits(v);
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

// A key as readable text: printable characters as they are, others as <code>.
std::string key_text(const std::string& key) {
    std::string text;
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 32 && u < 127) text += c;
        else text.append("<").append(std::to_string(u)).append(">");
    }
    return text;
}

class Dump {
public:
    explicit Dump(std::ostream& out) : out_(out) {}
    void scalar(const char* name, float v) { out_ << name << ' ' << value_text(v) << '\n'; }
    void text(const char* name, const std::string& v) { out_ << name << ' ' << v << '\n'; }
    // Entries first..last of a table, limited to the table's size.
    template <std::size_t N>
    void table(const char* name, const World::Table<N>& t, float first, float last) {
        const int hi = round_clamped(last, -1, static_cast<int>(N) - 1);
        for (int i = round_clamped(first, 0, static_cast<int>(N)); i <= hi; ++i)
            out_ << name << '[' << i << "] " << value_text(t[static_cast<std::size_t>(i)]) << '\n';
    }

private:
    std::ostream& out_;
};

}  // namespace

void write_world(std::ostream& out, const World& w) {
    Dump d(out);
    d.scalar("detail", w.detail);
    d.scalar("sound", w.sound);
    d.scalar("frame_pacing", w.frame_pacing);
    d.scalar("joystick", w.joystick);
    d.scalar("saved_joystick", w.saved_joystick);
    d.text("frame_key", key_text(w.frame_key));

    d.scalar("wingman_count", w.wingman_count);
    d.scalar("waypoint_count", w.waypoint_count);
    d.table("enemies_at_waypoint", w.enemies_at_waypoint, 1, w.waypoint_count);
    d.scalar("ground_target", w.ground_target);
    d.text("mission_kind", w.mission_kind);
    d.scalar("enemy_total", w.enemy_total);

    d.scalar("speed", w.speed);
    d.scalar("target_speed", w.target_speed);
    d.scalar("turn_x", w.turn_x);
    d.scalar("turn_y", w.turn_y);
    d.scalar("shields", w.shields);
    d.scalar("fuel", w.fuel);
    d.scalar("hud_on", w.hud_on);
    d.scalar("twin_guns", w.twin_guns);
    d.scalar("engine_sound_on", w.engine_sound_on);
    d.scalar("fire_delay", w.fire_delay);
    d.scalar("joy_fire_frames", w.joy_fire_frames);
    d.scalar("joy_centre_x", w.joy_centre_x);
    d.scalar("joy_centre_y", w.joy_centre_y);
    d.scalar("joy_dead_zone", w.joy_dead_zone);
    d.scalar("joy_gain", w.joy_gain);
    d.scalar("joy_x", w.joy_x);
    d.scalar("joy_y", w.joy_y);
    d.scalar("mouse_x", w.mouse_x);
    d.scalar("mouse_y", w.mouse_y);
    d.scalar("mouse_button", w.mouse_button);
    d.scalar("mouse_steering", w.mouse_steering);
    d.scalar("pointer_drawn_x", w.pointer_drawn_x);
    d.scalar("pointer_drawn_y", w.pointer_drawn_y);
    d.scalar("joy_axis_toggle", w.joy_axis_toggle);

    d.scalar("waypoint_index", w.waypoint_index);
    d.scalar("waypoint_distance", w.waypoint_distance);
    d.scalar("marker_x", w.marker_x);
    d.scalar("marker_y", w.marker_y);
    d.scalar("combat_active", w.combat_active);
    d.scalar("wingmen_target", w.wingmen_target);

    d.scalar("marker_arc_a", w.marker_arc_a);
    d.scalar("marker_arc_b", w.marker_arc_b);
    d.scalar("waypoint_label_x", w.waypoint_label_x);
    d.scalar("waypoint_label_y", w.waypoint_label_y);
    d.scalar("marker_blip_x", w.marker_blip_x);
    d.scalar("marker_blip_y", w.marker_blip_y);

    const float wave = w.enemies_at_waypoint[static_cast<std::size_t>(round_clamped(w.waypoint_index, 0, 10))];
    const float wave_end = w.waypoint_index >= 1 && w.waypoint_index <= w.waypoint_count ? wave : 0;
    d.table("enemy_hp", w.enemy_hp, 1, wave_end);
    d.table("enemy_x", w.enemy_x, 1, wave_end);
    d.table("enemy_y", w.enemy_y, 1, wave_end);
    d.table("enemy_vx", w.enemy_vx, 1, wave_end);
    d.table("enemy_vy", w.enemy_vy, 1, wave_end);
    d.table("enemy_size", w.enemy_size, 1, wave_end);
    d.table("enemy_fire_delay", w.enemy_fire_delay, 1, wave_end);

    d.table("wingman_size", w.wingman_size, 1, w.wingman_count);
    d.table("wingman_x", w.wingman_x, 1, w.wingman_count);
    d.table("wingman_y", w.wingman_y, 1, w.wingman_count);
    d.table("wingman_vx", w.wingman_vx, 1, w.wingman_count);
    d.table("wingman_vy", w.wingman_vy, 1, w.wingman_count);
    d.table("wingman_hp", w.wingman_hp, 1, w.wingman_count);

    d.scalar("enemy_hit", w.enemy_hit);
    d.scalar("wingman_hit", w.wingman_hit);
    d.scalar("player_hit", w.player_hit);
    d.scalar("live_enemies", w.live_enemies);
    d.scalar("enemy_behind", w.enemy_behind);

    d.scalar("kills", w.kills);
    d.scalar("hits", w.hits);
    d.scalar("volleys_fired", w.volleys_fired);
    d.scalar("player_shots_fired", w.player_shots_fired);
    d.scalar("player_shots_hit", w.player_shots_hit);

    d.scalar("shot_limit", shot_limit);
    const float shots_end = w.player_shots_active == 1 ? w.player_shot_last : -1;
    d.table("shot_x", w.shot_x, 0, shots_end);
    d.table("shot_y", w.shot_y, 0, shots_end);
    d.table("shot_scale", w.shot_scale, 0, shots_end);
    d.table("shot_aim_x", w.shot_aim_x, 0, shots_end);
    d.table("shot_aim_y", w.shot_aim_y, 0, shots_end);
    d.scalar("player_shot_last", w.player_shot_last);
    d.scalar("player_shots_active", w.player_shots_active);

    const float eshots_end = w.enemy_shots_active == 1 ? w.enemy_shot_last : -1;
    d.table("eshot_x", w.eshot_x, 0, eshots_end);
    d.table("eshot_y", w.eshot_y, 0, eshots_end);
    d.table("eshot_scale", w.eshot_scale, 0, eshots_end);
    d.table("eshot_dx", w.eshot_dx, 0, eshots_end);
    d.scalar("enemy_shot_last", w.enemy_shot_last);
    d.scalar("enemy_shots_active", w.enemy_shots_active);

    const float sparks_end = w.sparks_active != 0 ? w.spark_last : -1;
    d.table("spark_origin_x", w.spark_origin_x, 1, sparks_end);
    d.table("spark_origin_y", w.spark_origin_y, 1, sparks_end);
    d.table("spark_x", w.spark_x, 1, sparks_end);
    d.table("spark_y", w.spark_y, 1, sparks_end);
    d.table("spark_life", w.spark_life, 1, sparks_end);
    d.scalar("spark_last", w.spark_last);
    d.scalar("sparks_active", w.sparks_active);

    const float debris_end = w.explosion_state != 0 ? 250 : -1;
    d.table("debris_x", w.debris_x, 0, debris_end);
    d.table("debris_y", w.debris_y, 0, debris_end);
    d.table("debris_colour", w.debris_colour, 0, debris_end);
    d.scalar("explosion_state", w.explosion_state);
    d.scalar("explosion_frames", w.explosion_frames);
    d.scalar("exploding_index", w.exploding_index);
    d.scalar("exploding_is_wingman", w.exploding_is_wingman);
    d.scalar("explosion_x", w.explosion_x);
    d.scalar("explosion_y", w.explosion_y);
    d.scalar("explosion_spread", w.explosion_spread);
    d.scalar("explosion_dx", w.explosion_dx);
    d.scalar("explosion_dy", w.explosion_dy);

    d.scalar("hit_flash", w.hit_flash);

    d.table("star_x", w.star_x, 0, w.detail);
    d.table("star_y", w.star_y, 0, w.detail);
    d.table("star_colour", w.star_colour, 0, w.detail);

    // --- enemy and wingman scratch
    d.table("enemy_lead_x", w.enemy_lead_x, 1, wave_end);
    d.table("enemy_lead_y", w.enemy_lead_y, 1, wave_end);
    d.table("enemy_bracket_x", w.enemy_bracket_x, 1, wave_end);
    d.table("enemy_bracket_y", w.enemy_bracket_y, 1, wave_end);
    d.table("enemy_bracket_half", w.enemy_bracket_half, 1, wave_end);
    d.table("enemy_blip_x", w.enemy_blip_x, 1, wave_end);
    d.table("enemy_blip_y", w.enemy_blip_y, 1, wave_end);
    d.table("enemy_tracker_x", w.enemy_tracker_x, 1, wave_end);
    d.table("enemy_tracker_y", w.enemy_tracker_y, 1, wave_end);
    d.table("wingman_bracket_x", w.wingman_bracket_x, 1, w.wingman_count);
    d.table("wingman_bracket_y", w.wingman_bracket_y, 1, w.wingman_count);
    d.table("wingman_bracket_half", w.wingman_bracket_half, 1, w.wingman_count);
    d.table("wingman_blip_x", w.wingman_blip_x, 1, w.wingman_count);
    d.table("wingman_blip_y", w.wingman_blip_y, 1, w.wingman_count);
    d.scalar("wingmen_target_offset", w.wingmen_target_offset);
    d.table("wingman_shot_x", w.wingman_shot_x, 1, w.wingman_shot_count);
    d.table("wingman_shot_y", w.wingman_shot_y, 1, w.wingman_shot_count);
    d.table("wingman_shot_dx", w.wingman_shot_dx, 1, w.wingman_shot_count);
    d.table("wingman_shot_dy", w.wingman_shot_dy, 1, w.wingman_shot_count);
    d.table("wingman_shot_life", w.wingman_shot_life, 1, w.wingman_shot_count);
    d.scalar("wingman_shot_count", w.wingman_shot_count);
}

}  // namespace vx
