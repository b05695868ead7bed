#include "host_headless.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "host_environment.h"
#include "png_writer.h"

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
    if (words.size() == 3 && words[1] == "code") {
        auto code = parse_integer(words[2]);
        if (!code || *code < 0 || *code > 255) return {};
        return std::string(1, static_cast<char>(*code));
    }
    if (words.size() != 2) return {};
    const std::string& k = words[1];
    if (k.size() == 1 && k[0] > 32 && k[0] < 127) return k;
    if (k == "ENTER") return "\r";
    if (k == "ESC") return "\x1b";
    if (k == "BACKSPACE") return "\b";
    if (k == "TAB") return "\t";
    if (k == "SPACE") return " ";
    if (k == "UP") return extended_key(72);
    if (k == "DOWN") return extended_key(80);
    if (k == "LEFT") return extended_key(75);
    if (k == "RIGHT") return extended_key(77);
    if (k.size() >= 2 && k[0] == 'F') {
        auto n = parse_integer(k.substr(1));
        if (n && *n >= 1 && *n <= 10) return extended_key(58 + static_cast<int>(*n));
    }
    return {};
}

}  // namespace

HeadlessHost::HeadlessHost(std::istream& script, std::ostream& out, std::ostream& err, HeadlessOptions options)
    : script_(script), out_(out), err_(err), options_(std::move(options)),
      time_units_(options_.start_ticks * units_per_tick) {}

std::int64_t HeadlessHost::clock_ticks() { return (time_units_ / units_per_tick) % ticks_per_day; }

void HeadlessHost::wait_tick() {
    time_units_ = (time_units_ / units_per_tick + 1) * units_per_tick;
    boundary();
}

void HeadlessHost::frame_boundary() {
    time_units_ += units_per_frame;
    boundary();
}

void HeadlessHost::reset_pointer() {
    mouse_.x = 320;
    mouse_.y = surface_.mode() == ScreenMode::low ? 100 : 240;
}

int HeadlessHost::joystick_axis(int n) { return n >= 0 && n < 4 ? axes_[n] : 0; }

bool HeadlessHost::joystick_button(int n) {
    switch (n) {
    case 0: return std::exchange(button_latched_[0], false);
    case 1: return button_held_[0];
    case 4: return std::exchange(button_latched_[1], false);
    case 5: return button_held_[1];
    default: return false;
    }
}

void HeadlessHost::fm_effect_started(int effect) { sound_events_.push_back("fm " + std::to_string(effect)); }

void HeadlessHost::play_samples(const std::string& name, int requested_rate, double playback_rate,
                                std::vector<std::uint8_t> samples) {
    sound_events_.push_back("wav " + name + " " + std::to_string(requested_rate));
    last_samples_ = std::move(samples);
    last_playback_rate_ = playback_rate;
    samples_playing_ = true;
}

std::string HeadlessHost::blaster() { return blaster_from_environment(); }

std::uint32_t HeadlessHost::random_seed() {
    if (options_.seed) return *options_.seed;
    return static_cast<std::uint32_t>(clock_ticks()) * 2654435761u;
}

void HeadlessHost::program_started(const std::string& name, const Program& program) {
    program_name_ = name;
    program_ = &program;
    out_ << "started " << name << '\n' << std::flush;
}

void HeadlessHost::show_fatal(const std::string& message) { err_ << message << '\n' << std::flush; }

// --- the script

void HeadlessHost::boundary() {
    ++boundaries_;
    if (until_program_) {
        if (program_name_ == *until_program_) {
            until_program_.reset();
            run_left_ = 0;
        } else if (--run_left_ > 0) {
            return;
        } else {
            script_error("until " + *until_program_ + ": still running " + program_name_);
        }
    } else if (run_left_ > 0 && --run_left_ > 0) {
        return;
    }
    take_commands();
}

void HeadlessHost::take_commands() {
    for (;;) {
        std::string line;
        if (!pending_.empty()) {
            line = pending_.front();
            pending_.erase(pending_.begin());
        } else if (std::getline(script_, line)) {
            ++line_number_;
        } else {
            throw SystemEnd{0};
        }
        const bool run_on = command(line);
        out_.flush();
        if (run_on) return;
    }
}

void HeadlessHost::script_error(const std::string& message) {
    err_ << "script line " << line_number_ << ": " << message << '\n' << std::flush;
    throw SystemEnd{2};
}

std::string HeadlessHost::out_path(const std::string& name) const {
    return (std::filesystem::path(options_.out_dir) / name).string();
}

bool HeadlessHost::command(const std::string& line) {
    const std::string text = strip_comment(line);
    const std::vector<std::string> words = split_words(text);
    if (words.empty()) return false;
    const std::string& name = words[0];
    auto need = [&](std::size_t count) {
        if (words.size() != count) script_error(name + ": wrong number of arguments");
    };
    auto integer = [&](std::size_t i, std::int64_t lo, std::int64_t hi) {
        auto value = parse_integer(words[i]);
        if (!value || *value < lo || *value > hi) script_error(name + ": bad argument '" + words[i] + "'");
        return static_cast<int>(*value);
    };
    constexpr std::int64_t big = 1'000'000'000;

    if (name == "run") {
        need(2);
        run_left_ = integer(1, 0, big);
        return run_left_ > 0;
    }
    if (name == "until") {
        if (words.size() != 2 && words.size() != 3) script_error("until: wrong number of arguments");
        const int limit = words.size() == 3 ? integer(2, 0, big) : 10000;
        if (program_name_ == words[1]) return false;
        if (limit == 0) script_error("until " + words[1] + ": still running " + program_name_);
        until_program_ = words[1];
        run_left_ = limit;
        return true;
    }
    if (name == "key") {
        const std::string key = key_text(words);
        if (key.empty()) script_error("key: no such key '" + argument_text(text) + "'");
        keys_.push(key);
        return false;
    }
    if (name == "type") {
        const std::string typed = argument_text(text);
        if (typed.empty()) script_error("type: no text");
        for (char c : typed) keys_.push(std::string(1, c));
        return false;
    }
    if (name == "mouse") {
        need(3);
        mouse_.x = integer(1, -32768, 32767);
        mouse_.y = integer(2, -32768, 32767);
        return false;
    }
    if (name == "buttons") {
        need(2);
        mouse_.buttons = integer(1, 0, 7);
        return false;
    }
    if (name == "click") {
        need(3);
        integer(1, -32768, 32767);
        integer(2, -32768, 32767);
        pending_.insert(pending_.begin(), {"mouse " + words[1] + " " + words[2], "buttons 1", "run 1", "buttons 0", "run 1"});
        return false;
    }
    if (name == "joystick") {
        if (words.size() == 2 && words[1] == "none") {
            for (int& axis : axes_) axis = 0;
            button_held_[0] = button_held_[1] = false;
            button_latched_[0] = button_latched_[1] = false;
            return false;
        }
        need(3);
        axes_[0] = integer(1, 0, 65535);
        axes_[1] = integer(2, 0, 65535);
        return false;
    }
    if (name == "joybutton") {
        need(3);
        const int n = integer(1, 1, 2) - 1;
        if (words[2] == "down") {
            button_held_[n] = true;
            button_latched_[n] = true;
        } else if (words[2] == "up") {
            button_held_[n] = false;
        } else {
            script_error("joybutton: bad argument '" + words[2] + "'");
        }
        return false;
    }
    if (name == "screenshot") {
        need(2);
        const std::string error = write_surface_png(out_path(words[1]), surface_);
        if (!error.empty()) script_error("screenshot: " + error);
        return false;
    }
    if (name == "text") {
        if (words.size() == 1) {
            write_text(out_);
            out_ << ".\n";
            return false;
        }
        need(2);
        std::ofstream file(out_path(words[1]), std::ios::binary);
        if (file) write_text(file);
        if (!file) script_error("text: cannot write " + out_path(words[1]));
        return false;
    }
    if (name == "world") {
        need(1);
        if (program_) program_->dump_world(out_);
        out_ << ".\n";
        return false;
    }
    if (name == "sounds") {
        need(1);
        for (; sounds_reported_ < sound_events_.size(); ++sounds_reported_) out_ << sound_events_[sounds_reported_] << '\n';
        out_ << ".\n";
        return false;
    }
    if (name == "program") {
        need(1);
        out_ << program_name_ << '\n';
        return false;
    }
    if (name == "expect") {
        need(2);
        if (program_name_ != words[1]) script_error("expect " + words[1] + ": running " + program_name_);
        return false;
    }
    if (name == "quit") {
        need(1);
        throw SystemEnd{0};
    }
    script_error("unknown command '" + name + "'");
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
    HeadlessHost host(script, out, err, options);
    const int status = run_system(host, first_program, factory);
    out.flush();
    err.flush();
    return status;
}

}  // namespace vx
