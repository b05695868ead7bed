#pragma once
// Recording a session as a headless-runner script. The session layer of both
// backends (session_host.h) tells the recorder of every input change and of
// every value the programs read that a replay could not work out by itself;
// the recorder writes the script that makes the headless host give the
// programs the same readings at the same frame boundaries:
//
//   file, data, sound      the game folder as recording began (recorded_folder.h)
//   start-clock T          the clock at the start
//   seed N / blaster TEXT  what the next program start reads (blaster-codes
//                          for a text that would not read back as it is)
//   expect PROGRAM         the program running at this boundary
//   clock T                the clock reads T from this boundary on
//   key, type, pointer, mouse, buttons, joystick, joybutton   input changes
//   run N                  on to the boundary of the next change
//
// Commands are written at the boundary from which they hold: input taken
// at a boundary, and values the programs read in the frame that follows it.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "key_buffer.h"
#include "recorded_folder.h"
#include "recording_limits.h"
#include "virtual_clock.h"

namespace vx {

// The input the programs can read between two frame boundaries, as a host
// holds it.
struct InputState {
    // The pointer: on the 640 x 480 presentation plane and read in driver
    // coordinates of the mode at each reading (`pointer`), or driver
    // coordinates whatever the mode (`mouse`).
    bool pointer_on_plane = false;
    int pointer_x = 0, pointer_y = 0;
    int buttons = 0;
    std::array<int, 4> axes{};
    std::array<bool, 2> joystick_held{};
    bool operator==(const InputState&) const = default;
};

// Where a pointer reset (the mouse driver's reset service) puts the pointer,
// in both hosts: the middle of the presentation plane.
inline constexpr int pointer_reset_x = 320;
inline constexpr int pointer_reset_y = 240;

// The driver's reading of a pointer at (x, y) on the 640 x 480 plane in the
// surface's current mode: x as it is, or as the mode's pixel for a program
// that reads it so; y scaled to the mode's height.
inline MouseReading plane_pointer_reading(int x, int y, int buttons, const Surface& surface,
                                          PointerReading reading = PointerReading::driver) {
    return {reading == PointerReading::pixels ? x * surface.width() / 640 : x, y * surface.height() / 480, buttons};
}

// The key names of the script language and the key texts they stand for.
const std::vector<std::pair<std::string, std::string>>& named_keys();
// The key text a name of the script language gives: a printable character
// other than a blank as itself, or one of named_keys(); empty for none.
std::string key_of_name(const std::string& name);

class SessionRecorder {
public:
    // Starts the script with the game folder as it is now, when given, and
    // the clock at the start; listens to every key offered to `keys`. The
    // script stops growing before `most_bytes` (the session goes on
    // unrecorded, and a warning says so).
    SessionRecorder(std::ostream& script, KeyBuffer& keys, std::int64_t start_ticks,
                    const RecordedFolder* folder = nullptr, std::size_t most_bytes = max_recording_bytes);
    // Finishes the script: the last commands and the run to the end.
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // A frame boundary has been reached and the host has taken its input:
    // the running program, the clock the programs will read and the input.
    void boundary(BoundaryKind kind, const std::string& program, std::int64_t clock_ticks, const InputState& input);
    // A program start read the random seed / the BLASTER text.
    void seed_read(std::uint32_t seed);
    void blaster_read(const std::string& blaster);
    // Joystick button 1 or 2 went down (latched until queried).
    void joystick_pressed(int button);
    // The host forgot the presses not yet asked for (a stick unplugged or
    // another one opened): they are not replayed.
    void joystick_presses_forgotten();
    // The programs reset the pointer.
    void pointer_reset();

private:
    void key_offered(const std::string& key);
    // Writes `text` when the recording has room for it; false when full.
    bool write(const std::string& text);
    // Writes the commands of the last boundary (or the start) with the run
    // that leads to it.
    void write_entry();
    void add_key_commands();
    void add_input_commands(const InputState& input);

    std::ostream& out_;
    KeyBuffer& keys_;
    std::size_t most_bytes_;
    std::size_t written_ = 0;
    bool full_ = false;
    // Boundaries reached, and the boundary at which the replay will stand
    // when it reads the next line written.
    std::int64_t boundaries_ = 0;
    std::int64_t replay_at_ = 1;
    // Commands of the last boundary, still open for what its frame reads.
    std::vector<std::string> entry_;
    // Keys and joystick presses taken since the last boundary.
    std::vector<std::string> pending_keys_;
    std::vector<int> pending_presses_;

    // What the replaying host will hold, as far as the script has told it.
    VirtualClock clock_;
    InputState input_;
    std::string program_;
    std::optional<std::uint32_t> seed_;
    std::optional<std::string> blaster_;
};

}  // namespace vx
