#include "host_headless.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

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

}  // namespace

HeadlessHost::HeadlessHost(std::istream& script, std::ostream& out, std::ostream& err, HeadlessOptions options)
    : SessionHost({options.seed, options.record, options.frame_hashes}), script_(script), out_(out), err_(err),
      options_(std::move(options)), clock_(options_.start_ticks) {
    if (options_.script_header) take_header();
    header_done_ = true;
    start_session();
}

// The pointer goes to the middle of the plane, where the window host puts
// it too.
void HeadlessHost::centre_pointer() {
    pointer_on_plane_ = true;
    pointer_x_ = pointer_reset_x;
    pointer_y_ = pointer_reset_y;
}

void HeadlessHost::fm_effect_started(int effect) { sound_events_.push_back("fm " + std::to_string(effect)); }

void HeadlessHost::play_samples(const std::string& name, int requested_rate, double playback_rate,
                                std::vector<std::uint8_t> samples) {
    sound_events_.push_back("wav " + name + " " + std::to_string(requested_rate));
    last_samples_ = std::move(samples);
    last_playback_rate_ = playback_rate;
    samples_playing_ = true;
}

std::uint32_t HeadlessHost::seed_from_clock() { return static_cast<std::uint32_t>(clock_ticks()) * 2654435761u; }

void HeadlessHost::program_starting(const std::string& name) { out_ << "started " << name << '\n' << std::flush; }

void HeadlessHost::show_fatal(const std::string& message) { err_ << message << '\n' << std::flush; }

// --- the script

void HeadlessHost::reach_boundary(BoundaryKind kind) {
    clock_.advance(kind);
    ++boundaries_;
    if (commands_due()) take_commands();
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

void HeadlessHost::take_header() {
    for (std::string line; std::getline(script_, line);) {
        ++line_number_;
        const std::vector<std::string> words = split_words(strip_comment(line));
        if (words.empty()) continue;
        if (words[0] != "start-clock" && words[0] != "seed" && words[0] != "blaster" && words[0] != "blaster-codes") {
            pending_.push_back(line);
            return;
        }
        command(line);
    }
    if (script_.bad()) script_failed();
}

InputState HeadlessHost::input() { return {pointer_on_plane_, pointer_x_, pointer_y_, buttons_, axes_, button_held_}; }

void HeadlessHost::take_commands() {
    for (;;) {
        std::string line;
        if (!pending_.empty()) {
            line = pending_.front();
            pending_.erase(pending_.begin());
        } else if (std::getline(script_, line)) {
            ++line_number_;
        } else {
            if (script_.bad()) script_failed();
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
    auto number = [&](std::size_t i, std::int64_t lo, std::int64_t hi) {
        auto value = parse_integer(words[i]);
        if (!value || *value < lo || *value > hi) script_error(name + ": bad argument '" + words[i] + "'");
        return *value;
    };
    auto integer = [&](std::size_t i, std::int64_t lo, std::int64_t hi) { return static_cast<int>(number(i, lo, hi)); };
    constexpr std::int64_t big = 1'000'000'000;

    if (name == "run") {
        need(2);
        run_left_ = integer(1, 0, big);
        return run_left_ > 0;
    }
    if (name == "until") {
        if (words.size() != 2 && words.size() != 3) script_error("until: wrong number of arguments");
        const int limit = words.size() == 3 ? integer(2, 0, big) : 10000;
        if (program_name() == words[1]) return false;
        if (limit == 0) script_error("until " + words[1] + ": still running " + program_name());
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
        pointer_on_plane_ = false;
        pointer_at_reset_ = false;
        pointer_x_ = integer(1, -32768, 32767);
        pointer_y_ = integer(2, -32768, 32767);
        return false;
    }
    if (name == "pointer") {
        need(3);
        pointer_on_plane_ = true;
        pointer_at_reset_ = false;
        pointer_x_ = integer(1, 0, 639);
        pointer_y_ = integer(2, 0, 479);
        return false;
    }
    if (name == "buttons") {
        need(2);
        buttons_ = integer(1, 0, 7);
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
            // As a stick unplugged in the window host: nothing held, and a
            // press not yet asked for is forgotten.
            axes_ = {};
            button_held_ = {};
            forget_joystick_presses();
            return false;
        }
        if (words.size() != 3 && words.size() != 5) script_error("joystick: wrong number of arguments");
        for (std::size_t i = 1; i < words.size(); ++i) axes_[i - 1] = integer(i, 0, 65535);
        return false;
    }
    if (name == "joybutton") {
        need(3);
        const int n = integer(1, 1, 2) - 1;
        if (words[2] == "down") {
            button_held_[static_cast<std::size_t>(n)] = true;
            joystick_pressed(n);
        } else if (words[2] == "up") {
            button_held_[static_cast<std::size_t>(n)] = false;
        } else {
            script_error("joybutton: bad argument '" + words[2] + "'");
        }
        return false;
    }
    if (name == "clock") {
        need(2);
        clock_.set_ticks(number(1, 0, ticks_per_day - 1));
        return false;
    }
    if (name == "start-clock") {
        if (header_done_) script_error("start-clock: only at the top of a script file");
        need(2);
        clock_.set_ticks(number(1, 0, ticks_per_day - 1));
        return false;
    }
    if (name == "seed") {
        need(2);
        set_seed(static_cast<std::uint32_t>(number(1, 0, 0xFFFFFFFF)));
        return false;
    }
    if (name == "blaster") {
        set_blaster(argument_text(text));
        return false;
    }
    if (name == "blaster-codes") {
        std::string codes;
        for (std::size_t i = 1; i < words.size(); ++i) codes += static_cast<char>(integer(i, 1, 255));
        set_blaster(codes);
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
        // Closed here, so that a write the buffer held back (a full disk) is
        // seen too.
        file.close();
        if (!file) script_error("text: cannot write " + out_path(words[1]));
        return false;
    }
    if (name == "world") {
        need(1);
        if (program()) program()->dump_world(out_);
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
        out_ << program_name() << '\n';
        return false;
    }
    if (name == "expect") {
        need(2);
        if (program_name() != words[1]) script_error("expect " + words[1] + ": running " + program_name());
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
    int status = 0;
    try {
        HeadlessHost host(script, out, err, options);
        status = run_system(host, first_program, factory);
    } catch (const SystemEnd& end) {
        // A faulty setup line at the top of the script.
        status = end.status;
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
