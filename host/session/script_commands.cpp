// The script language: its table of commands, each with its forms, its
// help and its handler, and the dispatch of a line to its command.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "control.h"
#include "end_signals.h"
#include "host_headless.h"
#include "output_file.h"
#include "png_writer.h"
#include "recording_limits.h"
#include "script_line.h"

namespace vx {

namespace {

// The key text of a `key` argument, or empty when it names no key.
std::string key_text(const std::vector<std::string>& words) {
    // Word 0 is the command itself, so `key code 65` has three words and `key code 0 59` four. A
    // bare `key code` has two and is looked up by key_of_name below.
    if (words.size() >= 3 && words.size() <= 4 && words[1] == "code") {
        std::vector<std::int64_t> codes;
        for (std::size_t i = 2; i < words.size(); ++i) {
            auto code = parse_integer(words[i]);
            // A word that is no integer, or a code that does not fit one byte, makes the whole key
            // empty, which the `key` handler reports.
            if (!code || *code < 0 || *code > 255) return {};
            codes.push_back(*code);
        }
        // `code N` is one character, `code 0 N` the extended key of scan code N.
        if (codes.size() == 1) return std::string(1, static_cast<char>(codes[0]));
        // Two codes need a leading 0: `code 0 59` gives extended_key(59), while `code 27 59` names
        // no key. A single `code 0` has already been returned as a string of one zero byte, which
        // is not empty and so counts as a key.
        if (codes[0] == 0) return extended_key(static_cast<int>(codes[1]));
        return {};
    }
    if (words.size() != 2) return {};
    return key_of_name(words[1]);
}

// The upper bound for boundary counts and for the size in a `file` line; it fits a 32-bit int.
constexpr int big = 1'000'000'000;
// The most arguments of a command that takes any number.
constexpr std::size_t any_count = static_cast<std::size_t>(-1);

}  // namespace

// Each row holds a name, its forms with their help, the least and most arguments, its place in the
// setup lines, and the handler. A handler returns true only when it has left boundaries to run in
// run_left_ (`run` above 0, or `until` that has to wait). The others return false, except `quit`,
// which throws SystemEnd{0} and so has to spell out its bool. The lambdas stand inside a member of
// HeadlessHost, which lets them use its private members.
const std::vector<ScriptCommand>& HeadlessHost::script_commands() {
    using Line = const ScriptLine&;
    // Built on the first call and kept until the process ends, so the pointers find_command hands
    // out stay valid.
    static const std::vector<ScriptCommand> table = {
        {"run",
         {{"N", "let the system run N frame boundaries"}},
         1,
         1,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             h.run_left_ = l.integer(1, 0, big);
             // `run 0` is accepted, but leaves nothing to run.
             return h.run_left_ > 0;
         }},
        {"until",
         {{"PROGRAM [N]", "run until PROGRAM runs, at most N boundaries (default 10000)"}},
         1,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             const int limit = l.arguments() == 2 ? l.integer(2, 0, big) : 10000;
             // The program is looked at before the limit: `until P` is done at once when P already
             // runs, and `until P 0` is a plain test that fails when it does not. The two members
             // below are set only when there is waiting to do.
             if (h.program_name() == l.word(1)) return false;
             if (limit == 0) l.fail("until " + l.word(1) + ": still running " + h.program_name());
             h.until_program_ = l.word(1);
             h.run_left_ = limit;
             return true;
         }},
        {"key",
         {{"K",
           "a key into the buffer: a printable character, ENTER, ESC, BACKSPACE, TAB, SPACE, UP, DOWN, LEFT, "
           "RIGHT, F1..F10, code N (one character) or code 0 N (extended key N)"}},
         0,
         any_count,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             const std::string key = key_text(l.words());
             // The table lets any number of arguments through, so a bare `key` or one with too
             // many words is also refused here: key_text gives empty text for them.
             if (key.empty()) l.fail("key: no such key '" + l.rest() + "'");
             h.keys_.push(key);
             return false;
         }},
        {"type",
         {{"TEXT", "each character of TEXT into the buffer"}},
         0,
         any_count,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             const std::string typed = l.rest();
             if (typed.empty()) l.fail("type: no text");
             // Each character is a push of its own: `type AB` makes two.
             for (char c : typed) h.keys_.push(std::string(1, c));
             return false;
         }},
        {"mouse",
         {{"X Y", "the pointer in driver coordinates, whatever the mode; read held to the mode's range"}},
         2,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             // `mouse` and `pointer` share pointer_x_ and pointer_y_. This flag tells which of the
             // two scales the numbers are in, so it has to change together with them.
             h.pointer_on_plane_ = false;
             h.pointer_at_reset_ = false;
             h.pointer_x_ = l.integer(1, -32768, 32767);
             h.pointer_y_ = l.integer(2, -32768, 32767);
             return false;
         }},
        {"pointer",
         {{"X Y", "the pointer on the 640 x 480 picture, read in the mode of each reading"}},
         2,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             h.pointer_on_plane_ = true;
             h.pointer_at_reset_ = false;
             h.pointer_x_ = l.integer(1, 0, 639);
             h.pointer_y_ = l.integer(2, 0, 479);
             return false;
         }},
        {"buttons",
         {{"B", "the button mask (1 left, 2 right, 4 middle)"}},
         1,
         1,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             // The mask is a sum: 3 holds left and right, 0 releases all three.
             h.buttons_ = l.integer(1, 0, 7);
             return false;
         }},
        {"click",
         {{"X Y", "mouse X Y, buttons 1, run 1, buttons 0, run 1"}},
         2,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             // These two are read only for their checks, with the bounds `mouse` uses, so that a
             // bad number is reported at the click itself and none of its steps are queued.
             l.integer(1, -32768, 32767);
             l.integer(2, -32768, 32767);
             // The steps go in front of whatever is already pending, in this order. The first `run
             // 1` keeps the button down over a frame boundary; without it the press and the
             // release would fall together.
             h.pending_.insert(h.pending_.begin(),
                               {"mouse " + l.word(1) + " " + l.word(2), "buttons 1", "run 1", "buttons 0", "run 1"});
             return false;
         }},
        {"joystick",
         {{"X Y [X2 Y2]", "the game-port axes (10..190, 100 at rest), and those of the second stick"},
          {"none", "no joystick: axes 0, buttons released, presses forgotten"}},
         1,
         4,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             if (l.arguments() == 1 && l.word(1) == "none") {
                 // As a stick unplugged in the window host: nothing held, and
                 // a press not yet asked for is forgotten.
                 h.axes_ = {};
                 h.button_held_ = {};
                 h.forget_joystick_presses();
                 return false;
             }
             // The table's 1 to 4 arguments cover both forms, so a single number, or three, has to
             // be refused here.
             if (l.arguments() != 2 && l.arguments() != 4) l.wrong_count();
             // Word 1 goes to axes_[0]. With two numbers the axes of the second stick, axes_[2]
             // and axes_[3], keep their values.
             for (std::size_t i = 1; i <= l.arguments(); ++i) h.axes_[i - 1] = l.integer(i, 0, 65535);
             return false;
         }},
        {"joybutton",
         {{"N down", "press joystick button N (1 or 2), latched until the programs ask"},
          {"N up", "release joystick button N"}},
         2,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             // Scripts number the buttons from 1, button_held_ from 0.
             const int n = l.integer(1, 1, 2) - 1;
             if (l.word(2) == "down") {
                 h.button_held_[static_cast<std::size_t>(n)] = true;
                 h.joystick_pressed(n);
             } else if (l.word(2) == "up") {
                 // Only the holding ends here. A press that joystick_pressed has noted is not
                 // taken back, whereas `joystick none` forgets it.
                 h.button_held_[static_cast<std::size_t>(n)] = false;
             } else {
                 l.fail("joybutton: bad argument '" + l.word(2) + "'");
             }
             return false;
         }},
        {"clock",
         {{"T", "the clock reads tick T (0..1573039) from this boundary on"}},
         1,
         1,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             h.clock_.set_ticks(l.number(1, 0, ticks_per_day - 1));
             return false;
         }},
        {"seed",
         {{"N", "the random seed of the next program starts"}},
         1,
         1,
         ScriptSetup::allowed,
         [](HeadlessHost& h, Line l) {
             // The bound is past what a 32-bit int holds, hence number and not integer. Within it
             // the cast loses nothing.
             h.set_seed(static_cast<std::uint32_t>(l.number(1, 0, 0xFFFFFFFF)));
             return false;
         }},
        {"blaster",
         {{"[TEXT]", "the BLASTER text the programs read (empty without TEXT)"}},
         0,
         any_count,
         ScriptSetup::allowed,
         [](HeadlessHost& h, Line l) {
             h.set_blaster(l.rest());
             return false;
         }},
        {"blaster-codes",
         {{"N...", "the BLASTER text as character codes (1..255)"}},
         0,
         any_count,
         ScriptSetup::allowed,
         [](HeadlessHost& h, Line l) {
             std::string codes;
             // Each code becomes one byte: `blaster-codes 65 50` sets the text A2. Without
             // arguments the text is empty, as with a bare `blaster`.
             for (std::size_t i = 1; i <= l.arguments(); ++i) codes += static_cast<char>(l.integer(i, 1, 255));
             h.set_blaster(codes);
             return false;
         }},
        {"start-clock",
         {{"T", "the clock at the start: only at the top of a script file"}},
         1,
         1,
         ScriptSetup::only,
         [](HeadlessHost& h, Line l) {
             // This sets the clock just as `clock` does; the difference is ScriptSetup::only, by
             // which command refuses it once header_done_ is set.
             h.clock_.set_ticks(l.number(1, 0, ticks_per_day - 1));
             return false;
         }},
        {"file",
         {{"NAME SIZE",
           "a file of the game folder as recording began, SIZE bytes given as data lines (# written \\x23): "
           "only at the top"}},
         2,
         2,
         ScriptSetup::only,
         [](HeadlessHost& h, Line l) {
             // The reader answers with the reason for a refusal or with empty text, and carried
             // takes that answer together with the line. The bound here only keeps the number in
             // range; the limits on what a recording carries are checked by
             // RecordedFolderReader::file.
             h.carried(l, h.carried_.file(l.word(1), static_cast<std::size_t>(l.number(2, 0, big))));
             // Keeps the line of the latest `file`, because missing bytes can show only at a later
             // line.
             h.carried_line_ = h.line_number_;
             return false;
         }},
        {"data",
         {{"HEX", "bytes of the file named above, two hex digits each: only at the top"}},
         1,
         1,
         ScriptSetup::only,
         [](HeadlessHost& h, Line l) {
             h.carried(l, h.carried_.data(l.word(1)));
             return false;
         }},
        {"sound",
         {{"NAME HASH", "a delivered sound file as recording began: FNV-1a 64 of its bytes, or none"}},
         2,
         2,
         ScriptSetup::only,
         [](HeadlessHost& h, Line l) {
             h.carried(l, h.carried_.sound(l.word(1), l.word(2)));
             return false;
         }},
        {"hires",
         {{"N",
           "mirror the drawing on a picture N times the surface's size (at most 4 times 640 x 480), from the "
           "start when given at the top of a script file, else from here on, rebuilt from the surface"}},
         1,
         1,
         ScriptSetup::allowed,
         [](HeadlessHost& h, Line l) {
             const int n = l.integer(1, 1, HiresSurface::max_factor_low);
             h.mirror_hires(n, n);
             return false;
         }},
        {"screenshot",
         {{"NAME",
           "the surface with its palette as a PNG in the --out folder (NAME a plain file name, none of the game's "
           "own files)"},
          {"NAME hires N", "the hi-res picture instead, which `hires N` must have started"}},
         1,
         3,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             // The table's 1 to 3 arguments cover both forms; two arguments, or a second word
             // other than `hires`, fit neither.
             if (l.arguments() == 2 || (l.arguments() == 3 && l.word(2) != "hires")) l.wrong_count();
             IndexedPicture picture = picture_of(h.surface_);
             if (l.arguments() == 3) {
                 const int n = l.integer(3, 1, HiresSurface::max_factor_low);
                 // N does not scale anything here, it has to match the picture being kept: after
                 // `hires 2`, `screenshot A hires 4` is refused.
                 if (!h.hires() || h.hires()->factor() != n)
                     l.fail("screenshot: no hi-res picture at " + std::to_string(n) + " (give `hires " +
                            std::to_string(n) + "` first)");
                 picture = picture_of(*h.hires());
             }
             // Opened only once the arguments and the picture are settled, so a command refused
             // above creates no file.
             std::FILE* file = h.open_output(l);
             const std::string error = write_picture_png(file, output_path(h.options_.out_dir, l.word(1)), picture);
             // Closed before an error is reported, since fail leaves the handler and the file
             // would stay open.
             h.close_output(file, l);
             if (!error.empty()) l.fail("screenshot: " + error);
             return false;
         }},
        {"text",
         {{"[NAME]",
           "the text grid, into NAME in the --out folder (a plain file name, none of the game's own files) or to "
           "standard output and a line ."}},
         0,
         1,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             if (l.arguments() == 0) {
                 h.write_text(h.out_);
                 h.out_ << ".\n";
                 return false;
             }
             std::FILE* file = h.open_output(l);
             // The grid is gathered in memory first, so that the count from one fwrite tells
             // whether all of it was written. As with `screenshot`, the file is closed before a
             // failure is reported.
             std::ostringstream text;
             h.write_text(text);
             const std::string cells = text.str();
             const bool written = std::fwrite(cells.data(), 1, cells.size(), file) == cells.size();
             h.close_output(file, l);
             if (!written) l.fail("text: cannot write " + output_path(h.options_.out_dir, l.word(1)));
             return false;
         }},
        {"world",
         {{"", "the combat world model as name value lines, then a line ."}},
         0,
         0,
         ScriptSetup::never,
         [](HeadlessHost& h, Line) {
             // When no program is running, the line with the dot is still printed, so whoever
             // reads the output finds the end of the answer.
             if (h.program()) h.program()->dump_world(h.out_);
             h.out_ << ".\n";
             return false;
         }},
        {"sounds",
         {{"", "the sounds started since the last sounds, fm N or wav NAME RATE, then a line ."}},
         0,
         0,
         ScriptSetup::never,
         [](HeadlessHost& h, Line) {
             // sounds_reported_ is kept between commands, so an event is printed once. With 5
             // events of which 3 are reported, this prints those at index 3 and 4, and the next
             // `sounds` starts at 5.
             for (; h.sounds_reported_ < h.sound_events_.size(); ++h.sounds_reported_)
                 h.out_ << h.sound_events_[h.sounds_reported_] << '\n';
             h.out_ << ".\n";
             return false;
         }},
        {"program",
         {{"", "print the running program"}},
         0,
         0,
         ScriptSetup::never,
         [](HeadlessHost& h, Line) {
             h.out_ << h.program_name() << '\n';
             return false;
         }},
        {"expect",
         {{"PROGRAM", "fail unless PROGRAM runs"}},
         1,
         1,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             if (h.program_name() != l.word(1)) l.fail("expect " + l.word(1) + ": running " + h.program_name());
             return false;
         }},
        {"quit", {{"", "stop"}}, 0, 0, ScriptSetup::never, [](HeadlessHost&, Line) -> bool { throw SystemEnd{0}; }},
    };
    return table;
}

const ScriptCommand* HeadlessHost::find_command(const std::string& name) {
    // Names have to match exactly, case included. An unknown name gives null, which the caller
    // must test for.
    for (const ScriptCommand& c : script_commands())
        if (c.name == name) return &c;
    return nullptr;
}

// Takes one line through parsing, lookup, the checks of place and argument count, and the handler.
// The result is the handler's own: true when there are boundaries to run before the script goes
// on.
bool HeadlessHost::command(const std::string& text) {
    const ScriptLine line(text);
    if (line.empty()) return false;
    const ScriptCommand* c = find_command(line.name());
    // script_error must not return: c is null here and is used right below. The catch at the end
    // relies on the same, having no value to return.
    if (!c) script_error("unknown command '" + line.name() + "'");
    try {
        if (c->setup == ScriptSetup::only && header_done_) line.fail(c->name + ": only at the top of a script file");
        // Because this comes before the handler, a handler can read words up to its least count
        // without testing for them. For rows with any_count the upper check cannot fail.
        if (line.arguments() < c->least_arguments || line.arguments() > c->most_arguments) line.wrong_count();
        return c->run(*this, line);
    } catch (const ScriptError& error) {
        // Errors from the checks above and from within a handler both arrive here, and are
        // reported the same way as an unknown command.
        script_error(error.message);
    }
}

}  // namespace vx
