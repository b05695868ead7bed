// Start-up, the frame, frame pacing, the exit dialog and the death sequence.
#include <ostream>

#include "combat.h"
#include "craft_pictures.h"
#include "mission_file.h"
#include "settings.h"
#include "text_file.h"

namespace vx {

namespace {

const char* const escape_key = "\x1b";

}  // namespace

// The loop has no exit of its own. A false from run_frame means the player died; the program is
// otherwise left through the exit dialog.
void CombatProgram::run() {
    start_up();
    for (;;)
        if (!run_frame()) death_sequence();
}

void CombatProgram::dump_world(std::ostream& out) const { write_world(out, world); }

// The order matters: the stars need the detail setting, and calibration may switch the joystick
// off, so the host is told the steering device only afterwards.
void CombatProgram::start_up() {
    card.read_blaster_settings(audio_failed_message);
    screen.set_mode(ScreenMode::high);
    host.set_pointer_mode(PointerMode::relative);

    const Settings settings = read_settings();
    check_star_detail(settings);
    world.detail = settings.detail;
    world.sound = settings.sound;
    world.frame_pacing = settings.frame_pacing;
    world.joystick = settings.joystick;
    world.saved_joystick = settings.joystick;

    init_stars();
    calibrate_joystick();
    tell_host_the_steering();
    fm.load_fm_effects();
    world.speed = 0;
    world.target_speed = 1000;
    set_combat_palette();
    read_mission();
    set_start_values(world);
    start_route();
    mouse.mouse_init(false);
    // Gives the first frame a pointer position, since run_frame steers before it polls the mouse.
    take_mouse_reading();

    world.engine_sound_on = 1;
    play_effect(9);
    play_sound("S.WAV", 11025);
}

void CombatProgram::set_combat_palette() {
    for (int entry = 0; entry < 16; ++entry) {
        const Rgb6& c = combat_palette[static_cast<std::size_t>(entry)];
        screen.set_palette_rgb(entry, c.r, c.g, c.b);
    }
}

// Returns false only when damage_player reports death. Hits are noted first and settled later: the
// shot moves and hit_from_behind set the hit marks, and the damage calls that follow consume and
// reset them.
bool CombatProgram::run_frame() {
    steer_and_poll();
    move_stars();
    update_wingmen();
    update_enemies();
    update_cockpit();
    move_sparks();
    fade_hit_flash();

    mouse.mouse_poll();
    take_mouse_reading();

    // A kill is settled further down, so its explosion starts in the next frame. State 1 prepares
    // the debris and sets state 2, which moves it from the frame after that.
    if (world.explosion_state == 1) start_explosion();
    else if (world.explosion_state == 2) advance_explosion();

    pace_frame();

    if (world.frame_key == escape_key) {
        exit_dialog();
        // The rest of this frame is skipped, so no shot moves and no damage falls in the frame of
        // the dialog.
        return true;
    }
    if (world.hud_on != 0) draw_gun_sight();
    ship_upkeep();
    option_keys();
    read_joystick();
    fire_guns();
    move_player_shots();
    enemy_fire();
    hit_from_behind();
    damage_enemy();
    if (damage_player()) return false;
    damage_wingman();
    speed_keys();
    toggle_keys();
    return true;
}

// One frame boundary per frame: a paced frame waits for the next clock tick.
void CombatProgram::pace_frame() {
    if (world.frame_pacing != 0) wait_tick();
    else host.frame_boundary();
}

void CombatProgram::exit_dialog() {
    play_effect(25);
    play_effect(2);

    // Every pixel with x + y even goes to colour 0.
    for (int x = 0; x <= 638; x += 2) screen.draw_line(x, 0, x, 479, 0, 0xAAAA);
    for (int x = 1; x <= 639; x += 2) screen.draw_line(x, 1, x, 479, 0, 0xAAAA);

    screen.fill_box(220, 180, 420, 220, 0);
    for (int i = 0; i <= 10; ++i) screen.draw_box(220 - i, 180 - i, 420 + i, 220 + i, 5 - i / 2.0f);
    for (int i = 0; i <= 5; ++i) screen.draw_box(221 + i, 181 + i, 419 - i, 219 - i, 5 - i);
    screen.set_text_cursor(13, 34);
    screen.print_text("EXIT  Y/N?", false);

    host.expect_input(PlayerInput::yes_no);
    for (;;) {
        const std::string key = poll_key();
        if (key == "Y" || key == "y") {
            screen.clear_surface();
            // Confirming the exit drops the mission file before the next program is started.
            delete_file(mission_file);
            start_program("VX_M");
        }
        if (key == "N" || key == "n" || key == escape_key) break;
        // Waits only when no key was there, so other keys already queued are passed over without
        // delay.
        if (key.empty()) wait_tick();
    }

    // The dialog asked the host for yes or no input; flight needs its own input mode back.
    tell_host_the_steering();
    screen.fill_box(200, 170, 450, 250, 0);
    // Effect 25 at the start of the dialog is the one that toggle_keys uses to switch the engine
    // sound off, so it is started again if it was on.
    if (world.engine_sound_on == 1) play_effect(9);
}

void CombatProgram::death_sequence() {
    // Raises the red of the background in 31 steps of one tick each, ending at 60, within the
    // 6-bit palette range.
    for (int level = 0; level <= 60; level += 2) {
        screen.set_palette_rgb(0, level, 0, 0);
        wait_tick();
    }
    play_sound("EXP.WAV", 11000);
    wait_seconds_or_key(2);
    play_effect(25);
    start_program("ZEK_D");
}

// Whether the joystick or the pointer steers, for the host's controller.
void CombatProgram::tell_host_the_steering() {
    host.expect_input(world.joystick != 0 ? PlayerInput::joystick_flight : PlayerInput::pointer);
}

// The mouse module's last reading into the world.
void CombatProgram::take_mouse_reading() {
    world.mouse_x = mouse.mouse_x;
    world.mouse_y = mouse.mouse_y;
    world.mouse_button = mouse.mouse_button;
}

void CombatProgram::play_effect(int effect) {
    if (world.sound > 0) fm.play_fm_effect(effect);
}

// Sound files need setting 2, while play_effect works at any setting above 0; at setting 1 the
// effects are heard alone.
void CombatProgram::play_sound(const std::string& name, int rate) {
    if (world.sound == 2) card.play_sound_file(name, rate);
}

}  // namespace vx
