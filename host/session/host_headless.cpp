#include "host_headless.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "control.h"
#include "end_signals.h"
#include "output_file.h"
#include "png_writer.h"
#include "recording_limits.h"

namespace vx {

namespace {

// Cuts a comment: `#` at the start of the line or after a blank.
std::string strip_comment(const std::string& line) {
    std::string text = line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            text.erase(i);
            break;
        }
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// A whole word as a decimal integer.
std::optional<std::int64_t> parse_integer(const std::string& word) {
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    auto [next, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || next != end) return std::nullopt;
    return value;
}

// The text after the command word and the blanks that follow it.
std::string argument_text(const std::string& text) {
    const std::size_t word = text.find_first_not_of(" \t");
    if (word == std::string::npos) return {};
    const std::size_t blank = text.find_first_of(" \t", word);
    if (blank == std::string::npos) return {};
    const std::size_t start = text.find_first_not_of(" \t", blank);
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The key text of a `key` argument, or empty when it names no key.
std::string key_text(const std::vector<std::string>& words) {
    if (words.size() >= 3 && words.size() <= 4 && words[1] == "code") {
        std::vector<std::int64_t> codes;
        for (std::size_t i = 2; i < words.size(); ++i) {
            auto code = parse_integer(words[i]);
            if (!code || *code < 0 || *code > 255) return {};
            codes.push_back(*code);
        }
        // `code N` is one character, `code 0 N` the extended key of scan code N.
        if (codes.size() == 1) return std::string(1, static_cast<char>(codes[0]));
        if (codes[0] == 0) return extended_key(static_cast<int>(codes[1]));
        return {};
    }
    if (words.size() != 2) return {};
    const std::string& k = words[1];
    if (k.size() == 1 && k[0] > 32 && k[0] < 127) return k;
    for (const auto& [name, text] : named_keys())
        if (k == name) return text;
    return {};
}

// A script line that cannot be carried out, with the message that says why.
struct ScriptError {
    std::string message;
};

constexpr int big = 1'000'000'000;
// The most arguments of a command that takes any number.
constexpr std::size_t any_count = static_cast<std::size_t>(-1);

}  // namespace

// One script line being carried out: its words without the comment, and
// readers of its arguments that reject a bad one, naming the command.
class ScriptLine {
public:
    explicit ScriptLine(const std::string& line) : text_(strip_comment(line)), words_(split_words(text_)) {}

    bool empty() const { return words_.empty(); }
    const std::string& name() const { return words_[0]; }
    std::size_t arguments() const { return words_.size() - 1; }
    // Word i of the line: 0 the command, 1 its first argument.
    const std::string& word(std::size_t i) const { return words_[i]; }
    const std::vector<std::string>& words() const { return words_; }
    // The text after the command word and the blanks that follow it.
    std::string rest() const { return argument_text(text_); }

    // Argument i as a whole number lo..hi.
    std::int64_t number(std::size_t i, std::int64_t lo, std::int64_t hi) const {
        auto value = parse_integer(words_[i]);
        if (!value || *value < lo || *value > hi) fail(name() + ": bad argument '" + words_[i] + "'");
        return *value;
    }
    int integer(std::size_t i, int lo, int hi) const { return static_cast<int>(number(i, lo, hi)); }

    [[noreturn]] void fail(const std::string& message) const { throw ScriptError{message}; }
    [[noreturn]] void wrong_count() const { fail(name() + ": wrong number of arguments"); }

private:
    std::string text_;
    std::vector<std::string> words_;
};

HeadlessHost::HeadlessHost(std::istream& script, std::ostream& out, std::ostream& err, HeadlessOptions options)
    : SessionHost({options.seed, options.record, options.frame_hashes}),
      script_(script),
      out_(out),
      err_(err),
      options_(std::move(options)),
      clock_(options_.start_ticks) {
    if (options_.script_header) take_header();
    header_done_ = true;
    check_files_whole();
    if (!carried_.folder().empty() && options_.enter_folder) {
        const std::string error = options_.enter_folder(carried_.folder());
        if (!error.empty()) {
            err_ << error << '\n' << std::flush;
            throw SystemEnd{2};
        }
    }
    if (options_.check) check_.emplace(*options_.check);
    start_session();
}

// The pointer goes to the middle of the plane, where the window host puts
// it too.
void HeadlessHost::centre_pointer() {
    pointer_on_plane_ = true;
    pointer_x_ = pointer_reset_x;
    pointer_y_ = pointer_reset_y;
}

void HeadlessHost::opl_write(int reg, int value) {
    opl_writes_.emplace_back(reg, value);
    if (options_.view) options_.view->opl_write(reg, value);
}

void HeadlessHost::stop_samples() {
    samples_playing_ = false;
    if (options_.view) options_.view->stop_samples();
}

void HeadlessHost::fm_effect_started(int effect) { sound_events_.push_back("fm " + std::to_string(effect)); }

void HeadlessHost::play_samples(const std::string& name, int requested_rate, double playback_rate,
                                std::vector<std::uint8_t> samples) {
    sound_events_.push_back("wav " + name + " " + std::to_string(requested_rate));
    if (options_.view) options_.view->play_samples(playback_rate, samples);
    last_samples_ = std::move(samples);
    last_playback_rate_ = playback_rate;
    samples_playing_ = true;
}

std::uint32_t HeadlessHost::seed_from_clock() { return static_cast<std::uint32_t>(clock_ticks()) * 2654435761u; }

void HeadlessHost::program_starting(const std::string& name) {
    out_ << "started " << name << '\n' << std::flush;
    if (options_.view) options_.view->program_started(name);
}

void HeadlessHost::show_fatal(const std::string& message) { err_ << message << '\n' << std::flush; }

// --- the script

void HeadlessHost::reach_boundary(BoundaryKind kind) {
    // Unwound from here, the run clears away what it made.
    if (const int signal = ending_signal()) throw SystemEnd{128 + signal};
    clock_.advance(kind);
    ++boundaries_;
    show_boundary();
    if (commands_due()) take_commands();
}

// The view shows the boundary before it is checked, so that a frame that
// differs is the one in view when the run stops.
void HeadlessHost::show_boundary() {
    if (options_.view) {
        ShownPointer pointer;
        if (pointer_shown_) {
            pointer.shown = true;
            pointer.x = std::clamp(pointer_x_, 0, 639);
            pointer.y = std::clamp(pointer_on_plane_ ? pointer_y_ : pointer_y_ * 480 / surface_.height(), 0, 479);
        }
        if (!options_.view->boundary(surface_, pointer, clock_.micros())) {
            stopped_by_view_ = true;
            throw SystemEnd{0};
        }
    }
    if (!check_) return;
    const std::string difference = check_->boundary(program_name(), surface_);
    if (difference.empty()) return;
    err_ << difference << '\n' << std::flush;
    if (options_.view) options_.view->diverged(difference);
    throw SystemEnd{2};
}

int HeadlessHost::end_check(int status) {
    if (!check_ || stopped_by_view_ || status != 0) return status;
    const std::string difference = check_->end();
    if (difference.empty()) return status;
    err_ << difference << '\n' << std::flush;
    if (options_.view) options_.view->diverged(difference);
    return 2;
}

// --- the game folder a script carries

void HeadlessHost::carried(const ScriptLine& line, const std::string& fault) {
    if (fault.empty()) return;
    // A file cut short is named at its file line.
    if (fault == carried_.whole()) line_number_ = carried_line_;
    line.fail(fault);
}

void HeadlessHost::check_files_whole() {
    const std::string missing = carried_.whole();
    if (missing.empty()) return;
    line_number_ = carried_line_;
    script_error(missing);
}

bool HeadlessHost::commands_due() {
    if (until_program_) {
        if (program_name() == *until_program_) {
            until_program_.reset();
            run_left_ = 0;
            return true;
        }
        if (--run_left_ > 0) return false;
        script_error("until " + *until_program_ + ": still running " + program_name());
    }
    return run_left_ == 0 || --run_left_ == 0;
}

bool HeadlessHost::next_script_line(std::string& line) {
    switch (read_limited_line(script_, line, max_script_line_bytes, script_bytes_)) {
    case LineRead::end:
        if (script_.bad()) script_failed();
        return false;
    case LineRead::too_long:
        ++line_number_;
        script_error("longer than " + size_text(max_script_line_bytes) + ", the longest line a script may have");
    case LineRead::line: break;
    }
    ++line_number_;
    if (script_bytes_ > max_recording_bytes)
        script_error("the script goes on past " + size_text(max_recording_bytes) + ", the largest a recording may be");
    // As editors write it at the start of a text file.
    if (line_number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    return true;
}

void HeadlessHost::take_header() {
    for (std::string line; next_script_line(line);) {
        const ScriptLine parsed(line);
        if (parsed.empty()) continue;
        const ScriptCommand* c = find_command(parsed.name());
        if (!c || c->setup == ScriptSetup::never) {
            pending_.push_back(line);
            return;
        }
        command(line);
    }
}

InputState HeadlessHost::input() { return {pointer_on_plane_, pointer_x_, pointer_y_, buttons_, axes_, button_held_}; }

void HeadlessHost::take_commands() {
    for (;;) {
        std::string line;
        if (!pending_.empty()) {
            line = pending_.front();
            pending_.erase(pending_.begin());
        } else if (!next_script_line(line)) {
            throw SystemEnd{0};
        }
        const bool run_on = command(line);
        out_.flush();
        if (run_on) return;
    }
}

void HeadlessHost::script_failed() {
    err_ << "cannot read the script after line " << line_number_ << '\n' << std::flush;
    throw SystemEnd{2};
}

void HeadlessHost::script_error(const std::string& message) {
    // The line's words are the script's bytes: shown escaped, they cannot
    // act on the terminal.
    err_ << "script line " << line_number_ << ": " << printable_text(message) << '\n' << std::flush;
    throw SystemEnd{2};
}

std::FILE* HeadlessHost::open_output(const ScriptLine& line) const {
    const std::string fault = output_name_fault(line.word(1));
    if (!fault.empty()) line.fail(line.name() + ": " + fault);
    std::string error;
    std::FILE* file = open_output_file(options_.out_dir, line.word(1), error);
    if (!file) line.fail(line.name() + ": cannot write " + error);
    return file;
}

void HeadlessHost::close_output(std::FILE* file, const ScriptLine& line) const {
    std::string error;
    if (!close_output_file(file, output_path(options_.out_dir, line.word(1)), error))
        line.fail(line.name() + ": cannot write " + error);
}

// --- the commands

const std::vector<ScriptCommand>& HeadlessHost::script_commands() {
    using Line = const ScriptLine&;
    static const std::vector<ScriptCommand> table = {
        {"run",
         {{"N", "let the system run N frame boundaries"}},
         1,
         1,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             h.run_left_ = l.integer(1, 0, big);
             return h.run_left_ > 0;
         }},
        {"until",
         {{"PROGRAM [N]", "run until PROGRAM runs, at most N boundaries (default 10000)"}},
         1,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             const int limit = l.arguments() == 2 ? l.integer(2, 0, big) : 10000;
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
             for (char c : typed) h.keys_.push(std::string(1, c));
             return false;
         }},
        {"mouse",
         {{"X Y", "the pointer in driver coordinates, whatever the mode"}},
         2,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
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
             h.buttons_ = l.integer(1, 0, 7);
             return false;
         }},
        {"click",
         {{"X Y", "mouse X Y, buttons 1, run 1, buttons 0, run 1"}},
         2,
         2,
         ScriptSetup::never,
         [](HeadlessHost& h, Line l) {
             l.integer(1, -32768, 32767);
             l.integer(2, -32768, 32767);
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
             if (l.arguments() != 2 && l.arguments() != 4) l.wrong_count();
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
             const int n = l.integer(1, 1, 2) - 1;
             if (l.word(2) == "down") {
                 h.button_held_[static_cast<std::size_t>(n)] = true;
                 h.joystick_pressed(n);
             } else if (l.word(2) == "up") {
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
             h.carried(l, h.carried_.file(l.word(1), static_cast<std::size_t>(l.number(2, 0, big))));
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
             if (l.arguments() == 2 || (l.arguments() == 3 && l.word(2) != "hires")) l.wrong_count();
             IndexedPicture picture = picture_of(h.surface_);
             if (l.arguments() == 3) {
                 const int n = l.integer(3, 1, HiresSurface::max_factor_low);
                 if (!h.hires() || h.hires()->factor() != n)
                     l.fail("screenshot: no hi-res picture at " + std::to_string(n) + " (give `hires " +
                            std::to_string(n) + "` first)");
                 picture = picture_of(*h.hires());
             }
             std::FILE* file = h.open_output(l);
             const std::string error = write_picture_png(file, output_path(h.options_.out_dir, l.word(1)), picture);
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
    for (const ScriptCommand& c : script_commands())
        if (c.name == name) return &c;
    return nullptr;
}

bool HeadlessHost::command(const std::string& text) {
    const ScriptLine line(text);
    if (line.empty()) return false;
    const ScriptCommand* c = find_command(line.name());
    if (!c) script_error("unknown command '" + line.name() + "'");
    try {
        if (c->setup == ScriptSetup::only && header_done_) line.fail(c->name + ": only at the top of a script file");
        if (line.arguments() < c->least_arguments || line.arguments() > c->most_arguments) line.wrong_count();
        return c->run(*this, line);
    } catch (const ScriptError& error) {
        script_error(error.message);
    }
}

// One line per text row; codes below 32 show as '?' so that each row stays
// one line.
void HeadlessHost::write_text(std::ostream& to) {
    for (int row = 1; row <= surface_.text_rows(); ++row) {
        std::string cells;
        for (int column = 1; column <= surface_.text_columns(); ++column) {
            const int code = surface_.read_text_cell(row, column);
            cells += code < 32 ? '?' : static_cast<char>(code);
        }
        to << cells << '\n';
    }
}

int run_headless(std::istream& script, std::ostream& out, std::ostream& err, const HeadlessOptions& options,
                 const std::string& first_program, const ProgramFactory& factory) {
    int status = 0;
    try {
        HeadlessHost host(script, out, err, options);
        status = host.end_check(run_system(host, first_program, factory));
    } catch (const SystemEnd& end) {
        // A faulty setup line at the top of the script.
        status = end.status;
    } catch (const FolderTooLarge& error) {
        // The session's recording cannot start.
        err << "cannot record: " << error.what() << '\n';
        status = 2;
    }
    // What the commands printed is the run's result too.
    out.flush();
    if (!out) {
        err << "cannot write the standard output\n";
        status = 2;
    }
    err.flush();
    return status;
}

}  // namespace vx
