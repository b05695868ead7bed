// Keys, text and joystick values of the window as the programs read them.
#include <gtest/gtest.h>

#include "key_buffer.h"
#include "window_input.h"

namespace vx {
namespace {

// Builds the key events that are fed to translate_key, while typed characters go to typed_keys as
// UTF-8 strings and axis positions to game_port_count as plain numbers. The tests share no state,
// so they can run in any order. A key that yields text in one of the first two paths is expected
// to yield nothing in the other, so that one press is not read twice.
SDL_Keysym keysym(SDL_Keycode sym, Uint16 mod = KMOD_NONE, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    SDL_Keysym k{};
    k.sym = sym;
    k.mod = mod;
    // SDL_SCANCODE_UNKNOWN means "look it up from the key code". Rows that depend on the place of
    // a key pass the scancode themselves, because the lookup follows the current layout.
    k.scancode = scancode == SDL_SCANCODE_UNKNOWN ? SDL_GetScancodeFromKey(sym) : scancode;
    return k;
}

TEST(WindowInput, KeysWithCodesOfTheirOwnAndTheWindowsKeys) {
    // A row expects key text, a window command, or neither; no row expects both. Modifiers decide
    // some cases: plain F10 gives extended_key(68), but with left Ctrl it gives only
    // release_mouse.
    const struct {
        SDL_Keysym key;
        std::string text;
        WindowCommand command;
    } cases[] = {
        {keysym(SDLK_RETURN), "\r", WindowCommand::none},
        {keysym(SDLK_KP_ENTER), "\r", WindowCommand::none},
        {keysym(SDLK_RETURN, KMOD_LALT), "", WindowCommand::toggle_fullscreen},
        {keysym(SDLK_RETURN, KMOD_RALT), "", WindowCommand::toggle_fullscreen},
        {keysym(SDLK_ESCAPE), "\x1b", WindowCommand::none},
        {keysym(SDLK_BACKSPACE), "\b", WindowCommand::none},
        {keysym(SDLK_TAB), "\t", WindowCommand::none},
        {keysym(SDLK_UP), extended_key(72), WindowCommand::none},
        {keysym(SDLK_DOWN), extended_key(80), WindowCommand::none},
        {keysym(SDLK_LEFT), extended_key(75), WindowCommand::none},
        {keysym(SDLK_RIGHT), extended_key(77), WindowCommand::none},
        {keysym(SDLK_F1), extended_key(59), WindowCommand::none},
        {keysym(SDLK_F5), extended_key(63), WindowCommand::none},
        {keysym(SDLK_F9), extended_key(67), WindowCommand::none},
        {keysym(SDLK_F10), extended_key(68), WindowCommand::none},
        {keysym(SDLK_F10, KMOD_LCTRL), "", WindowCommand::release_mouse},
        {keysym(SDLK_F11), "", WindowCommand::help},
        {keysym(SDLK_PAUSE), "", WindowCommand::pause},
        {keysym(SDLK_PAGEUP), "", WindowCommand::volume_up},
        {keysym(SDLK_PAGEDOWN), "", WindowCommand::volume_down},
        {keysym(SDLK_F12), "", WindowCommand::screenshot},
        // The back-quote by its place on the keyboard, also where the layout
        // prints another character on that key; shifted it is text.
        {keysym(SDLK_BACKQUOTE, KMOD_NONE, SDL_SCANCODE_GRAVE), "`", WindowCommand::none},
        {keysym(SDLK_CARET, KMOD_NONE, SDL_SCANCODE_GRAVE), "`", WindowCommand::none},
        {keysym(SDLK_BACKQUOTE, KMOD_LSHIFT, SDL_SCANCODE_GRAVE), "", WindowCommand::none},
        // Characters come as text, not as keys.
        {keysym(SDLK_a), "", WindowCommand::none},
        {keysym(SDLK_a, KMOD_LSHIFT), "", WindowCommand::none},
        {keysym(SDLK_SPACE), "", WindowCommand::none},
        {keysym(SDLK_LSHIFT), "", WindowCommand::none},
    };
    for (const auto& c : cases) {
        const KeyTranslation t = translate_key(c.key);
        // The modifier is printed too, since the same key stands in several rows with different
        // ones.
        EXPECT_EQ(t.key, c.text) << SDL_GetKeyName(c.key.sym) << " mod " << c.key.mod;
        EXPECT_EQ(t.command, c.command) << SDL_GetKeyName(c.key.sym) << " mod " << c.key.mod;
    }
}

TEST(WindowInput, TextAsTyped) {
    using Keys = std::vector<std::string>;
    EXPECT_EQ(typed_keys("a"), Keys{"a"});
    EXPECT_EQ(typed_keys("Q"), Keys{"Q"});  // shifted, as the layout gives it
    EXPECT_EQ(typed_keys("+"), Keys{"+"});
    EXPECT_EQ(typed_keys(" "), Keys{" "});
    EXPECT_EQ(typed_keys("~"), Keys{"~"});
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(typed_keys("ab1"), (Keys{"a", "b", "1"}));
    EXPECT_EQ(typed_keys("`"), Keys{});  // comes as a key
    // The two UTF-8 bytes become one: (0x03 << 6) | 0x29 = 0xE9.
    EXPECT_EQ(typed_keys("\xC3\xA9"), Keys{"\xE9"});  // Latin-1 letter
    EXPECT_EQ(typed_keys("\xE2\x82\xAC"
                         "x"),
              Keys{"x"});  // beyond Latin-1: dropped whole
    EXPECT_EQ(typed_keys("\xF0\x9F\x98\x80"
                         "y"),
              Keys{"y"});
    EXPECT_EQ(typed_keys("\x7F\x01"), Keys{});  // control characters
    // Well-formed UTF-8 for 0x85, which is within Latin-1 but a control character, so it is
    // dropped too.
    EXPECT_EQ(typed_keys("\xC2\x85"), Keys{});
    EXPECT_EQ(typed_keys("\xC3"), Keys{});  // cut short
}

TEST(WindowInput, JoystickAxesAsGamePortCounts) {
    // The expected counts fit 100 + value * 90 / 32767, cut toward zero: 363 gives 0.997 and stays
    // at 100, 365 gives 1.003 and becomes 101, and -365 becomes 99.
    const struct {
        int value, count;
    } cases[] = {
        {0, 100}, {-32768, 10}, {32767, 190}, {16384, 145}, {-16384, 55}, {363, 100}, {365, 101}, {-365, 99},
    };
    for (const auto& c : cases) EXPECT_EQ(game_port_count(c.value), c.count) << c.value;
    // The last pass has v = 32707, so the comparison below also asks for 32804, beyond the axis
    // maximum; the function has to take that without wrapping round.
    for (int v = -32768; v <= 32767; v += 97) {
        const int count = game_port_count(v);
        ASSERT_GE(count, 10) << v;
        ASSERT_LE(count, 190) << v;
        // Equal neighbours are allowed, as a step of 97 is less than one count.
        ASSERT_LE(count, game_port_count(v + 97)) << v;  // grows with the deflection
    }
}

}  // namespace
}  // namespace vx
