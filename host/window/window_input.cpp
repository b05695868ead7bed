/*
 * Turns SDL key and text events into the key texts the programs read, or into commands for the
 * window. Pressing a character key can raise both a key-down and a text event, so the two paths
 * divide the keys between them: translate_key leaves ordinary characters empty and typed_keys
 * drops control characters and the back-quote. Otherwise one press could count twice.
 */
#include "window_input.h"

#include <algorithm>
#include <array>

#include "key_buffer.h"

namespace vx {

// At most one of key and command is set. Both stay empty for a key that is expected to arrive as
// text.
KeyTranslation translate_key(const SDL_Keysym& key) {
    KeyTranslation t;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (alt) t.command = WindowCommand::toggle_fullscreen;
        else t.key.assign(1, '\r');
        return t;
    case SDLK_ESCAPE: t.key.assign(1, '\x1b'); return t;
    case SDLK_BACKSPACE: t.key.assign(1, '\b'); return t;
    case SDLK_TAB: t.key.assign(1, '\t'); return t;
    case SDLK_UP: t.key = extended_key(72); return t;
    case SDLK_DOWN: t.key = extended_key(80); return t;
    case SDLK_LEFT: t.key = extended_key(75); return t;
    case SDLK_RIGHT: t.key = extended_key(77); return t;
    case SDLK_F10:
        if (ctrl) t.command = WindowCommand::release_mouse;
        else t.key = extended_key(68);
        return t;
    case SDLK_F11: t.command = WindowCommand::help; return t;
    case SDLK_F12: t.command = WindowCommand::screenshot; return t;
    case SDLK_PAUSE: t.command = WindowCommand::pause; return t;
    case SDLK_PAGEUP: t.command = WindowCommand::volume_up; return t;
    case SDLK_PAGEDOWN: t.command = WindowCommand::volume_down; return t;
    default: break;
    }
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F9) {
        // SDL numbers F1 to F9 consecutively, giving 59 to 67; F10 continues at 68 in its own case
        // because Ctrl changes its meaning.
        t.key = extended_key(59 + static_cast<int>(key.sym - SDLK_F1));
        return t;
    }
    // The key left of 1, whatever the layout prints on it, is the
    // back-quote of a PC keyboard; shifted it types its character.
    if (key.scancode == SDL_SCANCODE_GRAVE && !shift && !alt && !ctrl) t.key.assign(1, '`');
    return t;
}

std::vector<std::string> typed_keys(const char* utf8) {
    std::vector<std::string> keys;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(utf8);
    for (std::size_t i = 0; t[i];) {
        if (t[i] < 0x80) {
            if (t[i] >= 32 && t[i] != 127 && t[i] != '`') keys.push_back(std::string(1, static_cast<char>(t[i])));
            ++i;
        } else if ((t[i] == 0xC2 || t[i] == 0xC3) && (t[i + 1] & 0xC0) == 0x80) {
            // The lead byte gives the top two bits: C3 A9 becomes 0xC0 | 0x29 = 0xE9. A text cut
            // off after the lead byte fails the continuation test above, since its terminator is
            // zero.
            const int code = ((t[i] & 0x03) << 6) | (t[i + 1] & 0x3F);
            // 0x80 to 0x9F are control codes, not printable characters.
            if (code >= 0xA0) keys.push_back(std::string(1, static_cast<char>(code)));
            i += 2;
        } else {
            // Beyond Latin-1: skip the whole character.
            ++i;
            while ((t[i] & 0xC0) == 0x80) ++i;
        }
    }
    return keys;
}

std::vector<std::string> event_keys(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) return typed_keys(event.text.text);
    if (event.type != SDL_KEYDOWN) return {};
    // A window command is dropped here; a caller that needs it has to use translate_key itself.
    std::string key = translate_key(event.key.keysym).key;
    if (key.empty()) return {};
    return {std::move(key)};
}

SDL_Keycode key_named(const std::string& name) {
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key != SDLK_UNKNOWN || !name.starts_with("KP_")) return key;
    static const std::array<std::pair<const char*, const char*>, 6> keypad = {
        {{"Plus", "+"}, {"Minus", "-"}, {"Multiply", "*"}, {"Divide", "/"}, {"Period", "."}, {"Enter", "Enter"}}};
    // Digits match no short name and pass unchanged, so KP_7 is looked up as "Keypad 7".
    std::string rest = name.substr(3);
    for (const auto& [short_name, sdl_name] : keypad)
        if (rest == short_name) rest = sdl_name;
    return SDL_GetKeyFromName(("Keypad " + rest).c_str());
}

// The division truncates toward zero, so values up to 364 either side of rest still read 100;
// 16384 gives 145.
int game_port_count(int axis_value) { return std::clamp(100 + axis_value * 90 / 32767, 10, 190); }

}  // namespace vx
