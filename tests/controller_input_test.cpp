// A game controller as keys, the left mouse button and pointer motion, for
// each thing the running program may be reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_input.h"

namespace vx {
namespace {

constexpr PlayerInput all_inputs[] = {PlayerInput::pointer, PlayerInput::yes_no, PlayerInput::name_entry,
                                      PlayerInput::joystick_flight};

const char* name_of(PlayerInput input) {
    switch (input) {
    case PlayerInput::pointer: return "pointer";
    case PlayerInput::yes_no: return "yes/no";
    case PlayerInput::name_entry: return "name entry";
    case PlayerInput::joystick_flight: return "joystick flight";
    }
    return "?";
}

// The keys of a press and its release, written out: Backspace as '<',
// Enter as '#', Escape as '!'.
std::string tap(ControllerInput& pad, PadButton button) {
    std::string written;
    for (const std::string& key : pad.press(button)) {
        EXPECT_EQ(key.size(), 1u);
        written += key == "\b" ? '<' : key == "\r" ? '#' : key == "\x1b" ? '!' : key[0];
    }
    pad.release(button);
    return written;
}

TEST(ControllerInput, ButtonsGiveKeysAndTheLeftButtonByWhatIsRead) {
    const struct {
        PlayerInput input;
        PadButton button;
        std::string keys;
        int mouse_buttons;
    } cases[] = {
        {PlayerInput::pointer, PadButton::a, "", 1},
        {PlayerInput::yes_no, PadButton::a, "Y", 0},
        {PlayerInput::name_entry, PadButton::a, "#", 0},
        // In flight A is the joystick's fire button, read through the stick.
        {PlayerInput::joystick_flight, PadButton::a, "", 0},
        {PlayerInput::pointer, PadButton::up, "", 0},
        {PlayerInput::yes_no, PadButton::up, "", 0},
        {PlayerInput::joystick_flight, PadButton::right, "", 0},
    };
    for (const auto& c : cases) {
        ControllerInput pad;
        pad.expect(c.input);
        EXPECT_EQ(tap(pad, c.button), c.keys) << name_of(c.input);
        EXPECT_EQ(pad.mouse_buttons(), c.mouse_buttons) << name_of(c.input);
    }
    for (PlayerInput input : all_inputs) {
        ControllerInput pad;
        pad.expect(input);
        EXPECT_EQ(tap(pad, PadButton::b), "!") << name_of(input);
        EXPECT_EQ(tap(pad, PadButton::start), "#") << name_of(input);
        EXPECT_EQ(pad.mouse_buttons(), 0) << name_of(input);
    }
}

// A is held as the left button from its press to its release; a press
// released before the boundary is still seen at one boundary; a release
// after the program stopped reading the pointer lets the button go too.
TEST(ControllerInput, AHoldsTheLeftButtonUntilReleased) {
    ControllerInput pad;
    EXPECT_TRUE(pad.press(PadButton::a).empty());
    pad.buttons_taken();
    EXPECT_EQ(pad.mouse_buttons(), 1);
    pad.release(PadButton::a);
    EXPECT_EQ(pad.mouse_buttons(), 0);

    pad.press(PadButton::a);
    pad.release(PadButton::a);
    EXPECT_EQ(pad.mouse_buttons(), 1);
    pad.buttons_taken();
    EXPECT_EQ(pad.mouse_buttons(), 0);

    pad.press(PadButton::a);
    pad.buttons_taken();
    pad.expect(PlayerInput::name_entry);
    pad.release(PadButton::a);
    EXPECT_EQ(pad.mouse_buttons(), 0);

    pad.expect(PlayerInput::pointer);
    pad.press(PadButton::a);
    pad.buttons_taken();
    pad.release_all();  // unplugged
    EXPECT_EQ(pad.mouse_buttons(), 0);
}

TEST(ControllerInput, StickAndDPadMoveThePointerAtTheSpeed) {
    const struct {
        const char* what;
        int speed;
        int stick_x, stick_y;
        std::vector<PadButton> held;
        double seconds;
        PointerStep step;
    } cases[] = {
        {"full right", 400, 32767, 0, {}, 0.05, {20, 0}},
        {"full up-left", 400, -32768, -32768, {}, 0.05, {-20, -20}},
        {"twice the speed", 800, 32767, 0, {}, 0.05, {40, 0}},
        {"inside the dead zone", 400, 6000, -6000, {}, 1.0, {0, 0}},
        // 0.6 of the range is half way from the dead zone's edge.
        {"half tilt", 400, 19660, 0, {}, 0.1, {20, 0}},
        {"d-pad down", 400, 0, 0, {PadButton::down}, 0.05, {0, 20}},
        {"d-pad left and right", 400, 0, 0, {PadButton::left, PadButton::right}, 0.05, {0, 0}},
        {"d-pad and stick together at full tilt", 400, 32767, 0, {PadButton::right}, 0.05, {20, 0}},
        {"d-pad against the stick", 400, 32767, 0, {PadButton::left}, 0.05, {0, 0}},
    };
    for (const auto& c : cases) {
        ControllerInput pad(c.speed);
        for (PadButton b : c.held) pad.press(b);
        EXPECT_EQ(pad.pointer_motion(c.stick_x, c.stick_y, c.seconds), c.step) << c.what;
    }
}

// Small steps add up: no motion is lost to rounding.
TEST(ControllerInput, FractionsOfAPixelAreKept) {
    ControllerInput pad(400);
    int moved = 0;
    for (int i = 0; i < 25; ++i) moved += pad.pointer_motion(32767, 0, 0.001).dx;  // 0.4 a step
    EXPECT_EQ(moved, 10);
}

// Only a program that reads the pointer has it moved: in the exit dialog,
// the name entry and flight by joystick the stick leaves it alone, and no
// motion is saved up for later.
TEST(ControllerInput, ThePointerStaysWhereItIsNotRead) {
    for (PlayerInput input : {PlayerInput::yes_no, PlayerInput::name_entry, PlayerInput::joystick_flight}) {
        ControllerInput pad(400);
        EXPECT_EQ(pad.pointer_motion(32767, 0, 0.001), PointerStep{});  // 0.4 of a pixel kept
        pad.expect(input);
        pad.press(PadButton::down);
        EXPECT_EQ(pad.pointer_motion(32767, 32767, 0.1), PointerStep{}) << name_of(input);
        pad.release(PadButton::down);
        pad.expect(PlayerInput::pointer);
        EXPECT_EQ(pad.pointer_motion(32767, 0, 0.0003), PointerStep{}) << name_of(input);  // 0.12, not 0.52
    }
}

// The d-pad in the name entry: up and down step the letter at the cursor
// through A..Z, 0..9 and the hyphen, wrapping; each step after the first puts
// a Backspace before the new letter, since the entry's Backspace takes the
// cursor back over the letter just put. Right keeps the letter and goes on,
// left goes back a cell.
TEST(ControllerInput, TheDPadStepsLettersIntoTheNameEntry) {
    using enum PadButton;
    const struct {
        const char* what;
        std::vector<PadButton> presses;
        std::string keys;
    } cases[] = {
        {"up gives A", {up}, "A"},
        {"up again changes it", {up, up, up}, "A<B<C"},
        {"down from a new cell gives the hyphen", {down}, "-"},
        {"down steps back", {down, down, down}, "-<9<8"},
        {"the hyphen wraps to A", {down, up}, "-<A"},
        {"A wraps to the hyphen", {up, down}, "A<-"},
        {"Z to the digits", std::vector<PadButton>(27, up), "A<B<C<D<E<F<G<H<I<J<K<L<M<N<O<P<Q<R<S<T<U<V<W<X<Y<Z<0"},
        {"right keeps the letter and starts the next cell", {up, up, right, up}, "A<BA"},
        {"right on an empty cell gives nothing", {right, right, up}, "A"},
        {"right twice moves on once", {up, right, right, up}, "AA"},
        {"left goes back onto the letter, which the next step changes", {up, left, up}, "A<B"},
        {"left from the next cell", {up, up, right, left, down}, "A<B<A"},
        {"left at the first cell gives nothing", {left, up}, "A"},
        {"right over a letter left behind types it again",
         {up, right, up, right, left, left, right, right, up},
         "AA<<AAA"},
        {"the field ends after six cells",
         {up, right, up, right, up, right, up, right, up, right, up, right, up, right},
         "AAAAAA"},
        {"but its last letter still changes",
         {up, right, up, right, up, right, up, right, up, right, up, up},
         "AAAAAA<B"},
        {"A confirms with Enter", {up, a}, "A#"},
    };
    for (const auto& c : cases) {
        ControllerInput pad;
        pad.expect(PlayerInput::name_entry);
        std::string keys;
        for (PadButton b : c.presses) keys += tap(pad, b);
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

// Each time the entry opens it starts at an empty first cell; a program
// that says again that the entry shows changes nothing.
TEST(ControllerInput, TheNameEntryStartsAfreshEachTimeItOpens) {
    ControllerInput pad;
    pad.expect(PlayerInput::name_entry);
    EXPECT_EQ(tap(pad, PadButton::up), "A");
    EXPECT_EQ(tap(pad, PadButton::up), "<B");
    pad.expect(PlayerInput::name_entry);
    EXPECT_EQ(tap(pad, PadButton::up), "<C");
    pad.expect(PlayerInput::pointer);
    pad.expect(PlayerInput::name_entry);
    EXPECT_EQ(tap(pad, PadButton::up), "A");
    EXPECT_EQ(tap(pad, PadButton::left), "<");
    EXPECT_EQ(tap(pad, PadButton::left), "");
}

}  // namespace
}  // namespace vx
