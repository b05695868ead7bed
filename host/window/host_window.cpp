#include "host_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>

#include "control.h"
#include "fatal_screen.h"
#include "folder_lock.h"
#include "overlay.h"
#include "platform.h"
#include "rounding.h"
#include "session_record.h"
#include "window_input.h"

namespace vx {

namespace {

// Without a system box (no helper program, no fonts on the X server) the
// message is drawn in the window, on `surface`, until a key, a click or the
// window's close button.
void show_fatal_on_display(WindowDisplay& display, Surface& surface, const std::string& message) {
    draw_fatal_screen(surface, message);
    SDL_ShowCursor(SDL_ENABLE);
    display.show(surface, std::nullopt);
    // Only input that comes after the message is shown ends it.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_CONTROLLERDEVICEREMAPPED);
    for (;;) {
        SDL_Event event;
        if (!display.next_event(event, 100)) continue;
        switch (event.type) {
        case SDL_QUIT:
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_JOYBUTTONDOWN: return;
        default: break;
        }
        display.show(surface, std::nullopt);
    }
}

}  // namespace

int show_fatal_without_game(const WindowOptions& options, const std::string& first_program,
                            const std::string& message) {
    std::cerr << message << '\n' << std::flush;
    platform::end_with_status_1_on_signals();
    if (options.fatal_in_box &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, fatal_title, message.c_str(), nullptr) == 0)
        return 1;
    WindowOptions silent = options;
    silent.sound = false;
    try {
        WindowDisplay display(silent);
        Surface surface;
        show_fatal_on_display(display, surface, message);
    } catch (const std::runtime_error& error) {
        std::cerr << first_program << ": " << error.what() << '\n';
    }
    return 1;
}

std::string screen_name(const std::string& program) {
    static const std::array<std::pair<const char*, const char*>, 4> screens = {{{"VT_M", "Command Center"},
                                                                                {"VX_M", "Mission Preparation"},
                                                                                {"ZEK2", "Combat"},
                                                                                {"ZEK_D", "Killed in Action"}}};
    for (const auto& [name, screen] : screens)
        if (program == name) return screen;
    return {};
}

std::string window_title(const std::string& program) {
    const std::string screen = screen_name(program);
    return screen.empty() ? "VX" : "VX \u2014 " + screen;
}

WindowHost::WindowHost(WindowOptions options)
    : SessionHost({options.seed, options.record, options.frame_hashes}),
      options_(std::move(options)),
      display_(options_),
      pad_(options_.controller_pointer_speed),
      pacer_(system_pacing_clock(), options_.fps) {
    // The screens draw their own pointer; the driver's is drawn by the
    // display.
    capture_mouse(false);
    for (const KeyBinding& binding : options_.key_bindings) {
        const SDL_Keycode key = key_named(binding.window_key);
        if (key == SDLK_UNKNOWN)
            std::cerr << binding.where << ": no key is named \"" << printable_text(binding.window_key)
                      << "\" (SDL's names, such as Up, Keypad + or Page Down); it is left out\n";
        else bindings_[key] = binding.game_key;
    }
    // Without a joystick subsystem the game reads no joystick. The stick
    // is read also without focus, for a game that runs on with --no-pause.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) open_joystick();

    pad_moved_ = std::chrono::steady_clock::now();
    pacer_.anchor();
    clock_ = pacer_.game_ticks();
    if (options_.hires) {
        const HiresFactors factors = display_.hires_factors();
        mirror_hires(factors.low, factors.high);
    }
    try {
        start_session();
    } catch (const FolderTooLarge& error) {
        close_joystick();
        throw std::runtime_error(std::string("cannot record: ") + error.what());
    }
}

WindowHost::~WindowHost() { close_joystick(); }

// --- time

// The programs read the clock as it was at the last boundary, so that what
// they see depends only on the boundaries (and a recording can give it back).
std::int64_t WindowHost::clock_ticks() { return clock_; }

void WindowHost::reach_boundary(BoundaryKind kind) {
    if (kind == BoundaryKind::tick) pacer_.wait_tick();
    else pacer_.wait_frame();
    show_surface();
    pump_events();
    if (held() && !display_.close_requested()) hold();
    clock_ = pacer_.game_ticks();
    if (display_.close_requested()) throw SystemEnd{0};
    // The grid of unpaced frames starts afresh after a tick.
    if (kind == BoundaryKind::tick) pacer_.anchor();
}

bool WindowHost::held() const { return paused_ || help_shown_ || (!has_focus_ && options_.pause_without_focus); }

// The program stands at this boundary while the player has paused it or
// reads the help, or while the window has no focus (unless --no-pause),
// with "PAUSED" or the help over the picture; the time spent here is taken
// off the game's clock, and the sound is paused with it. Meanwhile only the
// window's events and the keys that end the hold count: keys, clicks and
// buttons for the game are not kept for later.
void WindowHost::hold() {
    const FramePacer::TimePoint start = pacer_.now();
    display_.pause_sound(true);
    capture_mouse(false);
    // What was held down is let go: its release may come during the hold,
    // where the game's buttons are not taken.
    buttons_held_ = 0;
    pad_stick_held_ = {};
    pad_.release_all();
    while (held() && !display_.close_requested()) {
        display_.set_overlay(help_shown_ ? controls_help(program_name(), pad_.expected())
                                         : std::vector<std::string>{paused_cue});
        // Keeps the picture whole when the window is uncovered or resized.
        show_surface();
        SDL_Event event;
        if (!display_.next_event(event, 100)) continue;
        switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.repeat) break;
            switch (translate_key(event.key.keysym).command) {
            case WindowCommand::pause: paused_ = false; break;
            case WindowCommand::help: help_shown_ = false; break;
            default: break;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) paused_ = false;
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_Y) help_shown_ = false;
            break;
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_JOYBUTTONDOWN: break;
        default: handle_event(event);
        }
    }
    display_.set_overlay({});
    show_surface();
    if (has_focus_ && !mouse_let_go_) capture_mouse(true);
    display_.pause_sound(false);
    pacer_.held_since(start);
}

// --- picture

void WindowHost::show_surface() {
    if (options_.hires && display_.needs_present()) {
        const HiresFactors factors = display_.hires_factors();
        mirror_hires(factors.low, factors.high);
    }
    display_.show(surface_, shown_pointer());
}

std::optional<PlanePoint> WindowHost::shown_pointer() const {
    if (!pointer_shown_) return std::nullopt;
    return pointer_;
}

// --- events

void WindowHost::pump_events() {
    buttons_pressed_ = 0;
    pad_.buttons_taken();
    SDL_Event event;
    while (display_.next_event(event)) handle_event(event);
    move_pointer_by_controller();
    buttons_reported_ = buttons_held_ | buttons_pressed_ | pad_.mouse_buttons();
}

void WindowHost::handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            has_focus_ = true;
            // Back from Alt+Tab, combat has the mouse again, unless the
            // player let it go or paused the game.
            if (!mouse_let_go_ && !paused_) capture_mouse(true);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            has_focus_ = false;
            capture_mouse(false);
        }
        break;
    case SDL_TEXTINPUT:
    case SDL_KEYDOWN: handle_key(event); break;
    case SDL_MOUSEMOTION: handle_motion(event); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: handle_button(event); break;
    case SDL_JOYDEVICEADDED:
        if (!joystick_) open_joystick();
        break;
    case SDL_JOYDEVICEREMOVED:
        if (joystick_ && event.jdevice.which == SDL_JoystickInstanceID(joystick_)) {
            close_joystick();
            open_joystick();
        }
        break;
    case SDL_JOYBUTTONDOWN:
        // A game controller's buttons come by name instead.
        if (!controller_ && joystick_ && event.jbutton.which == SDL_JoystickInstanceID(joystick_) &&
            event.jbutton.button < 2) {
            joystick_pressed(event.jbutton.button);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (controller_ && event.cbutton.which == SDL_JoystickInstanceID(joystick_)) handle_controller_button(event);
        break;
    default: break;
    }
}

// The keys the event gives go to the programs; Ctrl+F10 lets the mouse go,
// Pause holds the game at the next boundary (the display answers the
// window's other keys).
void WindowHost::handle_key(const SDL_Event& event) {
    // A bound key gives its game key instead, and not the text it types.
    if (event.type == SDL_KEYDOWN) {
        const auto bound = bindings_.find(event.key.keysym.sym);
        bound_key_down_ = bound != bindings_.end();
        if (bound_key_down_) {
            keys_.push(bound->second);
            return;
        }
    } else if (bound_key_down_) {
        bound_key_down_ = false;
        return;
    }
    for (const std::string& key : event_keys(event)) keys_.push(key);
    if (event.type != SDL_KEYDOWN || event.key.repeat) return;
    switch (translate_key(event.key.keysym).command) {
    case WindowCommand::release_mouse:
        capture_mouse(false);
        mouse_let_go_ = true;
        break;
    case WindowCommand::pause: paused_ = true; break;
    case WindowCommand::help: help_shown_ = true; break;
    default: break;
    }
}

void WindowHost::handle_motion(const SDL_Event& event) {
    if (pointer_mode_ == PointerMode::absolute) {
        move_pointer(display_.window_to_plane(surface_, event.motion.x, event.motion.y));
        return;
    }
    // A released mouse leaves the virtual pointer where it is.
    if (!mouse_captured_) return;
    motion_left_x_ += event.motion.xrel * static_cast<double>(options_.mouse_speed);
    motion_left_y_ += event.motion.yrel * static_cast<double>(options_.mouse_speed);
    const int dx = round_even(motion_left_x_), dy = round_even(motion_left_y_);
    motion_left_x_ -= dx;
    motion_left_y_ -= dy;
    move_pointer({std::clamp(pointer_.x + dx, 0, plane_width - 1), std::clamp(pointer_.y + dy, 0, plane_height - 1)});
}

// A pointer that moves leaves the driver's reset behind; one that stays
// where the reset put it does not (a recording sees no move either).
void WindowHost::move_pointer(PlanePoint to) {
    if (to.x != pointer_.x || to.y != pointer_.y) pointer_at_reset_ = false;
    pointer_ = to;
}

void WindowHost::handle_button(const SDL_Event& event) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (pointer_mode_ == PointerMode::relative && !mouse_captured_) {
        // The click that takes the mouse back is not the game's.
        if (down) {
            capture_mouse(true);
            mouse_let_go_ = false;
        }
        return;
    }
    const int bit = event.button.button == SDL_BUTTON_LEFT     ? 1
                    : event.button.button == SDL_BUTTON_RIGHT  ? 2
                    : event.button.button == SDL_BUTTON_MIDDLE ? 4
                                                               : 0;
    if (down) {
        buttons_held_ |= bit;
        buttons_pressed_ |= bit;
    } else {
        buttons_held_ &= ~bit;
    }
}

// In flight by joystick A and B are the game-port stick's two buttons,
// latched until asked for and held until released; elsewhere a press is no
// stick's, so that the A that launched a mission does not fire in it. With
// the d-pad and Start they are also keys and the left mouse button
// (controller_input.h).
void WindowHost::handle_controller_button(const SDL_Event& event) {
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    const int button = event.cbutton.button;
    // Back pauses the game, as the Pause key does; Y shows the help, as F11.
    if (button == SDL_CONTROLLER_BUTTON_BACK || button == SDL_CONTROLLER_BUTTON_Y) {
        if (down) (button == SDL_CONTROLLER_BUTTON_BACK ? paused_ : help_shown_) = true;
        return;
    }
    if (button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B) {
        const int stick_button = button == SDL_CONTROLLER_BUTTON_A ? 0 : 1;
        const bool as_stick = down && pad_.expected() == PlayerInput::joystick_flight;
        pad_stick_held_[static_cast<std::size_t>(stick_button)] = as_stick;
        if (as_stick) joystick_pressed(stick_button);
    }
    std::optional<PadButton> pad;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: pad = PadButton::a; break;
    case SDL_CONTROLLER_BUTTON_B: pad = PadButton::b; break;
    case SDL_CONTROLLER_BUTTON_START: pad = PadButton::start; break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: pad = PadButton::up; break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad = PadButton::down; break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad = PadButton::left; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad = PadButton::right; break;
    default: return;
    }
    if (!down) {
        pad_.release(*pad);
        return;
    }
    for (const std::string& key : pad_.press(*pad)) keys_.push(key);
}

void WindowHost::move_pointer_by_controller() {
    const auto now = std::chrono::steady_clock::now();
    // A long stop (a hold without focus, a stalled machine) counts as a
    // tenth of a second, so the pointer never leaps.
    const double seconds = std::min(std::chrono::duration<double>(now - pad_moved_).count(), 0.1);
    pad_moved_ = now;
    if (!controller_) return;
    const PointerStep step =
        pad_.pointer_motion(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY), seconds);
    if (step == PointerStep{}) return;
    move_pointer(
        {std::clamp(pointer_.x + step.dx, 0, plane_width - 1), std::clamp(pointer_.y + step.dy, 0, plane_height - 1)});
}

// --- mouse

void WindowHost::set_pointer_mode(PointerMode mode) {
    pointer_mode_ = mode;
    mouse_let_go_ = false;
    capture_mouse(mode == PointerMode::relative && has_focus_);
}

void WindowHost::capture_mouse(bool captured) {
    captured = captured && pointer_mode_ == PointerMode::relative;
    mouse_captured_ = captured;
    motion_left_x_ = motion_left_y_ = 0;
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    // The screens draw their own pointer; a mouse let go in combat shows the
    // system's, to click back with.
    SDL_ShowCursor(pointer_mode_ == PointerMode::relative && !captured ? SDL_ENABLE : SDL_DISABLE);
}

// --- joystick

void WindowHost::open_joystick() {
    for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i) {
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
            if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
        } else {
            joystick_ = SDL_JoystickOpen(i);
        }
    }
    forget_joystick_presses();
}

void WindowHost::close_joystick() {
    pad_.release_all();
    pad_stick_held_ = {};
    if (controller_) SDL_GameControllerClose(controller_);
    else if (joystick_) SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
}

int WindowHost::stick_axis(int n) const {
    if (!joystick_) return 0;
    if (controller_) {
        constexpr SDL_GameControllerAxis axes[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
        return game_port_count(SDL_GameControllerGetAxis(controller_, axes[n]));
    }
    if (n >= SDL_JoystickNumAxes(joystick_)) return 0;
    return game_port_count(SDL_JoystickGetAxis(joystick_, n));
}

bool WindowHost::stick_button_held(int button) const {
    if (controller_) return pad_stick_held_[static_cast<std::size_t>(button)];
    return joystick_ && SDL_JoystickGetButton(joystick_, button) != 0;
}

// --- sound

void WindowHost::opl_write(int reg, int value) { display_.opl_write(reg, value); }

void WindowHost::play_samples(const std::string&, int, double playback_rate, std::vector<std::uint8_t> samples) {
    display_.play_samples(std::move(samples), playback_rate);
}

void WindowHost::stop_samples() { display_.stop_samples(); }

// --- environment and lifecycle

std::uint32_t WindowHost::seed_from_clock() {
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void WindowHost::program_starting(const std::string& name) {
    display_.set_title(window_title(name));
    expect_input(PlayerInput::pointer);
    pointer_mode_ = PointerMode::absolute;
    capture_mouse(false);
    pointer_shown_ = false;
}

void WindowHost::expect_input(PlayerInput input) {
    pad_.expect(input);
    // The game's rule stands (the steering waits for the stick); the player
    // is told why.
    if (input == PlayerInput::joystick_flight && !joystick_) display_.show_note(no_joystick_note);
    if (!SDL_HasScreenKeyboardSupport()) return;
    if (input == PlayerInput::name_entry) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void WindowHost::show_fatal(const std::string& message) {
    std::cerr << message << '\n' << std::flush;
    // What the session wrote so far is kept, also when a signal ends it.
    flush_session();
    platform::end_with_status_1_on_signals();
    pointer_mode_ = PointerMode::absolute;
    capture_mouse(false);
    // The game goes silent, and its sound's thread with it: SDL shows the box
    // from a forked child, which is the safer the fewer threads are at work
    // when it forks.
    display_.close_sound();
    if (options_.fatal_in_box &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, fatal_title, message.c_str(), display_.window()) == 0)
        return;
    show_fatal_in_window(message);
}

void WindowHost::show_fatal_in_window(const std::string& message) {
    pointer_shown_ = false;
    show_fatal_on_display(display_, surface_, message);
}

// What the programs read of the input until the next boundary: the pointer
// on the plane, whatever the mode, with the buttons pressed since the last
// boundary, and the stick.
InputState WindowHost::input() {
    InputState now;
    now.pointer_on_plane = true;
    now.pointer_x = pointer_.x;
    now.pointer_y = pointer_.y;
    now.buttons = buttons_reported_;
    for (int n = 0; n < 4; ++n) now.axes[static_cast<std::size_t>(n)] = stick_axis(n);
    now.joystick_held = {stick_button_held(0), stick_button_held(1)};
    return now;
}

std::unique_ptr<WindowHost> open_window_host(const WindowOptions& options, const std::string& first_program) {
    try {
        return std::make_unique<WindowHost>(options);
    } catch (const std::runtime_error& error) {
        std::cerr << first_program << ": " << error.what() << '\n';
        return nullptr;
    }
}

int run_window(const WindowOptions& options, const std::string& first_program, const ProgramFactory& factory,
               std::optional<WindowPlacement>* end) {
    // The folder is locked before any window opens, so that a second copy
    // of the game shows nothing but its message.
    std::optional<FolderLock> lock;
    try {
        lock.emplace();
    } catch (const FatalError& error) {
        return show_fatal_without_game(options, first_program, error.what());
    }
    const std::unique_ptr<WindowHost> host = open_window_host(options, first_program);
    if (!host) return 1;
    const int status = run_system(*host, first_program, factory);
    if (end) *end = host->display().placement();
    return status;
}

}  // namespace vx
