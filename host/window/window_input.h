#pragma once
// Translation of the window's input events into what the programs read:
// poll_key texts, game-port joystick counts, and the few keys the window
// itself answers.
#include <SDL.h>

#include <string>
#include <vector>

namespace vx {

// What the window does with a key of its own.
enum class WindowCommand { none, toggle_fullscreen, release_mouse, screenshot, pause, volume_up, volume_down, help };

struct KeyTranslation {
    // The poll_key text the key gives, empty for none.
    std::string key;
    WindowCommand command = WindowCommand::none;
};

// A key pressed (or repeated by the keyboard). Characters come as text
// input instead (typed_keys); this gives the keys that have codes of their
// own: Enter 13, Escape 27, Backspace 8, Tab 9, back-quote, the arrows and
// F1..F10 as extended keys; and Alt+Enter (full screen), Ctrl+F10 (let the
// mouse go), F11 (the controls' help), F12 (screenshot), Pause, and Page Up
// and Page Down (the volume) for the window.
KeyTranslation translate_key(const SDL_Keysym& key);

// Text input as typed (UTF-8): one key for each character of Latin-1 that
// is printable, the back-quote excepted (it comes as a key).
std::vector<std::string> typed_keys(const char* utf8);

// The poll_key texts an event gives: a key's (translate_key) or typed
// text's (typed_keys); none for any other event.
std::vector<std::string> event_keys(const SDL_Event& event);

// The key of an SDL key name ("Up", "Keypad +", "Page Down", in any case),
// or of a keypad key's short name (KP_0..KP_9, KP_Plus, KP_Minus,
// KP_Multiply, KP_Divide, KP_Period, KP_Enter); SDLK_UNKNOWN for none.
SDL_Keycode key_named(const std::string& name);

// A game-port count of an SDL axis value (-32768..32767): 10..190, 100 at
// rest.
int game_port_count(int axis_value);

}  // namespace vx
