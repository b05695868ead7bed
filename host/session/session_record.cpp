/*
 * Turns a running session into script commands by tracking what a replay already knows and writing
 * only the differences. Each boundary() writes out the entry opened at the previous one, then
 * opens a new one from the program, the clock, the queued keys and presses, and the input. Seed
 * and BLASTER readings made before the next boundary join that open entry, so they stand ahead of
 * the frame that uses them. The destructor writes the last entry and the closing run. Script text
 * goes through write(), which stops for good at the size limit.
 */
#include "session_record.h"

#include <algorithm>
#include <iostream>
#include <ostream>

#include "recording_limits.h"

namespace vx {

const std::vector<std::pair<std::string, std::string>>& named_keys() {
    static const std::vector<std::pair<std::string, std::string>> keys = [] {
        std::vector<std::pair<std::string, std::string>> k = {
            {"ENTER", "\r"},
            {"ESC", "\x1b"},
            {"BACKSPACE", "\b"},
            {"TAB", "\t"},
            {"SPACE", " "},
            {"UP", extended_key(72)},
            {"DOWN", extended_key(80)},
            {"LEFT", extended_key(75)},
            {"RIGHT", extended_key(77)},
        };
        // F1 to F10 take the codes 59 to 68.
        for (int n = 1; n <= 10; ++n) {
            std::string name = "F";
            name += std::to_string(n);
            k.emplace_back(name, extended_key(58 + n));
        }
        return k;
    }();
    return keys;
}

// A single printable character is taken as itself before the table is searched; the table's names
// are all longer, so none is hidden.
std::string key_of_name(const std::string& name) {
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) return name;
    for (const auto& [key_name, text] : named_keys())
        if (name == key_name) return text;
    return {};
}

namespace {

// A character that stands for itself in `key` and `type`: printable, not a
// blank, and not the comment sign.
bool plain_character(const std::string& key) { return key.size() == 1 && key[0] > 32 && key[0] < 127 && key[0] != '#'; }

// The named keys are tried first, so a carriage return gives `key ENTER`. A `#` is not plain and
// falls through to its code, `key code 35`.
std::string key_command(const std::string& key) {
    for (const auto& [name, text] : named_keys())
        if (text == key) return "key " + name;
    if (plain_character(key)) return "key " + key;
    if (key.size() == 2 && key[0] == '\0') return "key code 0 " + std::to_string(static_cast<unsigned char>(key[1]));
    return "key code " + std::to_string(key.empty() ? 0 : static_cast<unsigned char>(key[0]));
}

// `blaster TEXT` when the text reads back as it is, else its character codes.
std::string blaster_command(const std::string& text) {
    // ScriptLine drops blanks at both ends of the argument text, so a text that has them needs the
    // codes: a blank and `A` become `blaster-codes 32 65`.
    bool plain = text.empty() || (text.front() != ' ' && text.back() != ' ');
    for (char c : text) plain = plain && c >= 32 && c < 127 && c != '#';
    if (plain) return text.empty() ? "blaster" : "blaster " + text;
    std::string command = "blaster-codes";
    for (char c : text) {
        command += ' ';
        command += std::to_string(static_cast<unsigned char>(c));
    }
    return command;
}

}  // namespace

SessionRecorder::SessionRecorder(std::ostream& script, KeyBuffer& keys, std::int64_t start_ticks,
                                 const RecordedFolder* folder, std::size_t most_bytes)
    : out_(script), keys_(keys), most_bytes_(most_bytes), clock_(start_ticks) {
    if (folder) {
        write(
            "# A recorded session with the game folder's files as they were when recording began: watch it\n"
            "# with --replay FILE, or run it with --headless --script FILE (each in a folder of its own).\n");
        entry_ = recorded_folder_lines(*folder);
    } else {
        write(
            "# A recorded session: replay it with --headless --script in a copy of the game folder as it was\n"
            "# when recording began.\n");
    }
    // Left in the open entry rather than written now, so that a seed or BLASTER text read before
    // the first boundary follows it in the same entry.
    entry_.push_back("start-clock " + std::to_string(start_ticks));
    keys_.set_listener([this](const std::string& key) { key_offered(key); });
}

SessionRecorder::~SessionRecorder() {
    // The listener holds `this`, so it must be gone before the recorder is.
    keys_.set_listener(nullptr);
    write_entry();
    // Carries the replay through the frame after the last boundary: with 5 boundaries reached and
    // replay_at_ at 5, this writes `run 1`. With no boundary reached it writes nothing.
    if (boundaries_ + 1 > replay_at_) write("run " + std::to_string(boundaries_ + 1 - replay_at_) + "\n");
    out_.flush();
}

// The end of a full recording: room for it is kept below the limit.
constexpr std::string_view full_note = "# The recording ends here: it reached the largest size a recording may have.\n";
// Room for the last run line too.
constexpr std::size_t room_at_end = full_note.size() + 32;

// After the first refusal full_ turns down even a text that would fit, since commands following a
// gap would replay at the wrong boundary.
bool SessionRecorder::write(const std::string& text) {
    if (full_) return false;
    if (written_ + text.size() + room_at_end > most_bytes_) {
        full_ = true;
        out_ << full_note;
        written_ += full_note.size();
        std::cerr << "The recording has reached " << size_text(most_bytes_)
                  << ", the largest a recording may be; the rest of the session is not recorded\n";
        return false;
    }
    out_ << text;
    written_ += text.size();
    return true;
}

void SessionRecorder::boundary(BoundaryKind kind, const std::string& program, std::int64_t clock_ticks,
                               const InputState& input) {
    // Must come before the count goes up: the open entry belongs to the boundary that boundaries_
    // still names.
    write_entry();
    ++boundaries_;
    if (program != program_) {
        entry_.push_back("expect " + program);
        program_ = program;
    }
    clock_.advance(kind);
    // clock_ has advanced as the replay's clock will, so a command is needed only where the two
    // differ: from tick 1000 a tick wait leads to 1001, and a host reading 1003 adds `clock 1003`.
    if (clock_.ticks() != clock_ticks) {
        entry_.push_back("clock " + std::to_string(clock_ticks));
        clock_.set_ticks(clock_ticks);
    }
    add_key_commands();
    add_input_commands(input);
}

void SessionRecorder::seed_read(std::uint32_t seed) {
    // seed_ starts without a value, so the first reading is written whatever it is; later ones
    // only when they change.
    if (seed_ == seed) return;
    entry_.push_back("seed " + std::to_string(seed));
    seed_ = seed;
}

void SessionRecorder::blaster_read(const std::string& blaster) {
    if (blaster_ == blaster) return;
    entry_.push_back(blaster_command(blaster));
    blaster_ = blaster;
}

void SessionRecorder::joystick_pressed(int button) { pending_presses_.push_back(button); }

void SessionRecorder::joystick_presses_forgotten() { pending_presses_.clear(); }

void SessionRecorder::pointer_reset() {
    // Only the tracked state moves and no command is written: the replayed programs make the same
    // reset themselves. The next boundary then compares the pointer with this position.
    input_.pointer_on_plane = true;
    input_.pointer_x = pointer_reset_x;
    input_.pointer_y = pointer_reset_y;
}

void SessionRecorder::key_offered(const std::string& key) { pending_keys_.push_back(key); }

void SessionRecorder::write_entry() {
    if (entry_.empty()) return;
    std::string text;
    // An entry from boundary 5 with replay_at_ at 1 begins with `run 4`. Entries from before or at
    // boundary 1 need no run line, because replay_at_ starts at 1.
    if (boundaries_ > replay_at_) text = "run " + std::to_string(boundaries_ - replay_at_) + "\n";
    for (const std::string& line : entry_) text.append(line).append("\n");
    entry_.clear();
    // The entry goes whole or not at all, so the recording replays to where
    // it ends.
    if (write(text)) replay_at_ = std::max(replay_at_, boundaries_);
    out_.flush();
}

// Runs of plain characters become one `type`, every other key a `key`.
void SessionRecorder::add_key_commands() {
    // Both branches move i on. The keys a, b, ENTER, c give `type ab`, `key ENTER` and `key c`.
    for (std::size_t i = 0; i < pending_keys_.size();) {
        std::size_t end = i;
        while (end < pending_keys_.size() && plain_character(pending_keys_[end])) ++end;
        if (end - i >= 2) {
            std::string text;
            for (; i < end; ++i) text += pending_keys_[i];
            entry_.push_back("type " + text);
        } else {
            entry_.push_back(key_command(pending_keys_[i++]));
        }
    }
    pending_keys_.clear();
}

void SessionRecorder::add_input_commands(const InputState& input) {
    // A change between plane and driver coordinates counts even when the numbers stay the same, as
    // the two are read differently.
    if (input.pointer_on_plane != input_.pointer_on_plane || input.pointer_x != input_.pointer_x ||
        input.pointer_y != input_.pointer_y) {
        entry_.push_back((input.pointer_on_plane ? "pointer " : "mouse ") + std::to_string(input.pointer_x) + " " +
                         std::to_string(input.pointer_y));
    }
    if (input.buttons != input_.buttons) entry_.push_back("buttons " + std::to_string(input.buttons));
    if (input.axes != input_.axes) {
        if (input.axes == std::array<int, 4>{}) {
            // No joystick: its buttons are released and its presses forgotten too.
            entry_.push_back("joystick none");
            // With the tracked buttons cleared, one that the input still reports as held is
            // written as down again below. The joystick line therefore has to precede the
            // joybutton lines.
            input_.joystick_held = {};
        } else {
            std::string command = "joystick";
            // Two numbers do while the third and fourth axes are unchanged; once either moves, all
            // four are written.
            const int count = input.axes[2] == input_.axes[2] && input.axes[3] == input_.axes[3] ? 2 : 4;
            for (int n = 0; n < count; ++n) {
                command += ' ';
                command += std::to_string(input.axes[static_cast<std::size_t>(n)]);
            }
            entry_.push_back(command);
        }
    }
    // A press is written even if the button is already up again. Marking it held here makes the
    // loop below add the release, so a short tap gives `joybutton 1 down` and then `joybutton 1
    // up`.
    for (int button : pending_presses_) {
        entry_.push_back("joybutton " + std::to_string(button) + " down");
        input_.joystick_held[static_cast<std::size_t>(button - 1)] = true;
    }
    pending_presses_.clear();
    for (std::size_t n = 0; n < 2; ++n) {
        if (input.joystick_held[n] != input_.joystick_held[n])
            entry_.push_back("joybutton " + std::to_string(n + 1) + (input.joystick_held[n] ? " down" : " up"));
    }
    input_ = input;
}

}  // namespace vx
