#pragma once
// ZEK2, the combat program: flies one mission from MISSION.DAT, frame by
// frame, and hands over to VX_M (mission finished or abandoned) or ZEK_D
// (pilot killed). All state is the world model; each step below reads and
// writes it in the order of the frame.
#include <iosfwd>
#include <string>

#include "digital_sound.h"
#include "fm_effects.h"
#include "mouse.h"
#include "program.h"
#include "world.h"

namespace vx {

class CombatProgram : public Program {
public:
    explicit CombatProgram(Host& host) : Program(host) {}

    void run() override;
    void dump_world(std::ostream& out) const override;

    // Steps and state are public so that tests can set a state, run one step
    // and look at the result.

    // --- start-up and the frame (main_loop.cpp)
    void start_up();
    void set_combat_palette();
    // One frame: flight, the craft, the cockpit, the pace, then the exit
    // dialog or the guns, the hits and the keys. Returns false when the
    // pilot was killed.
    bool run_frame();
    void pace_frame();
    void take_mouse_reading();
    void exit_dialog();
    void tell_host_the_steering();
    [[noreturn]] void death_sequence();
    // Sounds, obeying the sound setting: FM effects when sound > 0,
    // digitised sounds when sound = 2.
    void play_effect(int effect);
    void play_sound(const std::string& name, int rate);

    // --- mission file and navigation (navigation.cpp)
    void read_mission();
    void start_route();
    void navigate();
    void update_marker_blip();
    void spawn_wave();

    // --- flight controls, ship and stars (flight.cpp)
    void init_stars();
    void calibrate_joystick();
    void steer_and_poll();
    void steer_with_joystick();
    void steer_with_mouse();
    void move_stars();
    float new_star_colour(int i);
    void ship_upkeep();
    void option_keys();
    void read_joystick();
    void speed_keys();
    void toggle_keys();
    // Star classes by index.
    bool streaming_star(int i) const;
    bool large_star(int i) const;

    // --- cockpit (cockpit.cpp)
    void update_cockpit();
    // Before navigation: the panel (icons, gauges, readouts, frames) and the
    // waypoint marker, its number and radar point erased where they were.
    void draw_panel_and_erase_marker();
    // After navigation: the marker and its radar point at their new places,
    // and the boresight ticks.
    void draw_marker_and_boresight();
    void draw_sight_ring();
    void draw_marker(float colour);

    // --- mission end (mission_end.cpp)
    [[noreturn]] void end_mission();
    float mission_accuracy() const;

    // --- wingmen (wingmen.cpp)
    void update_wingmen();
    void move_wingman(int j);
    void draw_wingman(float x, float y, float vx, float vy, float s);
    void draw_wingman_overlays(int j);
    void fire_wingman_shots();
    void move_wingman_shots();
    float enemy_hp_at(float slot) const;
    float wingman_target_offset_for(int j) const;

    // --- enemy craft (enemies.cpp)
    void update_enemies();
    void enemy_attack_roll();
    void move_enemy(int i, bool ground);
    void turn_and_wrap(float& x, float& y) const;
    void draw_enemy_overlays(int i, bool ground);
    void draw_enemy_fighter(float x, float y, float vx, float vy, float s);
    void draw_exhaust(float x, float y, float vx, float vy, float s, float dimmest);
    void draw_craft_body(float x, float y, float vx, float vy, float s, bool nose_bar);
    void draw_ground_target(float x, float y, float s);
    void draw_target_bracket(float bx, float by, float h, float colour);
    bool is_ground_target(int i) const;
    // Craft in the current wave, as a table bound.
    int current_wave_size() const;
    static float radar_blip_x(float x);
    static float radar_blip_y(float y);

    // --- guns, hits, sparks, explosions (guns.cpp)
    void draw_gun_sight();
    void fire_guns();
    void move_player_shots();
    void damage_enemy();
    void damage_wingman();
    void add_sparks(float x, float y, float size);
    void move_sparks();
    void start_explosion();
    void advance_explosion();
    void add_player_shot_pair(float left_x, float right_x);
    void write_player_shot(int i, float x);
    bool player_shot_hits_enemy(float x, float y, float s);
    bool player_shot_hits_wingman(float x, float y);
    void remove_player_shot(int i);
    void draw_player_shot(float x, float y, float s, float shot_aim_x);

    // --- enemy fire and damage to the player (enemy_fire.cpp)
    void enemy_fire();
    void move_enemy_shots();
    void hit_from_behind();
    // Applies a hit on the player; true when the shields fell below zero.
    bool damage_player();
    void fade_hit_flash();
    void add_enemy_shot_pair(float x, float y);
    void write_enemy_shot(int i, float x, float y, float dx);
    void draw_enemy_shot(float x, float y, float s);
    void remove_enemy_shot(int i);

    World world;
    Mouse mouse{host};
    FmEffects fm{host};
    DigitalSound card{host};

    using Program::joystick_axis;
    using Program::joystick_button;
    using Program::poll_key;
    using Program::random_unit;
};

}  // namespace vx
