#pragma once
// The headless host: no window and no audio device. A virtual clock stands in
// for time, a script of commands supplies the input, and the host keeps
// records of what was drawn and played, for tests and for driving the system
// from another process.
//
// The system runs to its first frame boundary before the first command is
// read (only the setup lines at the top of a script file come before it);
// after that, commands are taken only at frame boundaries, in order.
// Commands that let the system run (run, until, click) return from the
// boundary; all others take effect at once and the next command is read.
// The commands are the table of HeadlessHost::script_commands(), which the
// parser, the executables' --help and the table of docs/scripting.md follow.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program.h"
#include "recorded_folder.h"
#include "session_host.h"

namespace vx {

// The driver's pointer as the window would draw it: on the 640 x 480 plane,
// or not shown.
struct ShownPointer {
    bool shown = false;
    int x = 0, y = 0;
};

// What watches a headless run as it goes and shows it to a player: the
// window of a replay. It is told of every boundary, program start and sound.
class HeadlessView {
public:
    virtual ~HeadlessView() = default;
    // A boundary has been reached: the picture, the driver's pointer, and the
    // virtual clock in microseconds since midnight. False ends the run (the
    // player stopped it), with status 0.
    virtual bool boundary(const Surface& surface, const ShownPointer& pointer, std::int64_t clock_micros) = 0;
    virtual void program_started(const std::string& name) = 0;
    virtual void opl_write(int reg, int value) = 0;
    virtual void play_samples(double playback_rate, const std::vector<std::uint8_t>& samples) = 0;
    virtual void stop_samples() = 0;
    // The run stops at a boundary whose frame differs from the check file.
    virtual void diverged(const std::string& message) = 0;
};

struct HeadlessOptions {
    // Folder of screenshots and text dumps.
    std::string out_dir = ".";
    // Seed of the random generator at every program start; from the clock
    // when absent.
    std::optional<std::uint32_t> seed;
    // Virtual clock at start: 10:00:00.
    std::int64_t start_ticks = (36000LL * 1193182 + 32768) / 65536;
    // The script may open with setup lines (seed, start-clock, blaster and
    // their comments) that are taken before the system starts. Not for a
    // script read as it arrives, which is answered from the first boundary.
    bool script_header = true;
    // Where the session is written as a script (--record), and the
    // frame-hash lines (--frame-hashes); none when null.
    std::ostream* record = nullptr;
    std::ostream* frame_hashes = nullptr;
    // A frame-hash file the run's frames must match (--check): the run stops
    // with status 2 at the first boundary that differs.
    std::istream* check = nullptr;
    // Called before the system starts when the script's setup lines carry a
    // game folder, to make the folder the replay runs in; returns an error
    // text (status 2), empty when the folder is ready. Without it the
    // carried files are checked and left alone, and the run stays in the
    // current folder.
    std::function<std::string(const RecordedFolder&)> enter_folder = nullptr;
    // Shows the run to a player as it goes; none when null.
    HeadlessView* view = nullptr;
    // The hi-res picture beside the surface from the start, at these factors
    // of the 320 x 200 and the 640 x 480 mode (a replay watched with
    // --hires); a script's own `hires N` takes their place.
    std::optional<std::pair<int, int>> hires = std::nullopt;
};

class HeadlessHost;
class ScriptLine;

// Where a command may stand: among the setup lines at the top of a script
// file, taken before the system starts, or not; or only there.
enum class ScriptSetup { never, allowed, only };

// One way of writing a command's arguments ("X Y [X2 Y2]", "" for none) and
// what the command then does.
struct ScriptForm {
    std::string arguments;
    std::string help;
};

// A command of the script language. Lines with fewer or more arguments than
// it takes are refused before its handler runs; the handler checks the rest
// and returns true when the system is to run on.
struct ScriptCommand {
    std::string name;
    std::vector<ScriptForm> forms;
    std::size_t least_arguments;
    std::size_t most_arguments;
    ScriptSetup setup;
    bool (*run)(HeadlessHost& host, const ScriptLine& line);

    // The command as written in one of its forms: "joystick X Y [X2 Y2]".
    std::string usage(const ScriptForm& form) const {
        return form.arguments.empty() ? name : name + " " + form.arguments;
    }
};

class HeadlessHost : public SessionHost {
public:
    HeadlessHost(std::istream& script, std::ostream& out, std::ostream& err, HeadlessOptions options = {});

    // The script language, in the order the help lists it.
    static const std::vector<ScriptCommand>& script_commands();

    // --- Host
    std::int64_t clock_ticks() override { return clock_.ticks(); }
    void set_pointer_mode(PointerMode mode) override { pointer_mode_ = mode; }
    void show_pointer(bool visible) override { pointer_shown_ = visible; }
    void opl_write(int reg, int value) override;
    void fm_effect_started(int effect) override;
    void play_samples(const std::string& name, int requested_rate, double playback_rate,
                      std::vector<std::uint8_t> samples) override;
    void stop_samples() override;
    void show_fatal(const std::string& message) override;

    // --- records
    // Every sound started, as `fm N` or `wav NAME RATE`.
    const std::vector<std::string>& sound_events() const { return sound_events_; }
    // Every OPL register write, (register, value), in order.
    const std::vector<std::pair<int, int>>& opl_writes() const { return opl_writes_; }
    // The sample buffer last played, its playback rate, and whether it was
    // stopped since.
    const std::vector<std::uint8_t>& last_samples() const { return last_samples_; }
    double last_playback_rate() const { return last_playback_rate_; }
    bool samples_playing() const { return samples_playing_; }
    // Frame boundaries reached so far.
    std::int64_t boundary_count() const { return boundaries_; }
    PointerMode pointer_mode() const { return pointer_mode_; }
    bool pointer_shown() const { return pointer_shown_; }

    // After the system ended: status 2 with a message when the check file
    // holds more boundaries than were run, else `status`.
    int end_check(int status);

private:
    // --- SessionHost
    void reach_boundary(BoundaryKind kind) override;
    InputState input() override;
    void centre_pointer() override;
    std::uint32_t seed_from_clock() override;
    void program_starting(const std::string& name) override;

    // The script's next line; false at its end. A line too long, or a
    // script larger than any recording, is a script error.
    bool next_script_line(std::string& line);
    // Takes the setup lines at the top of the script; the first other line
    // waits for the first boundary.
    void take_header();
    // Whether the script's next commands are due at this boundary.
    bool commands_due();
    // Reads and carries out commands until one lets the system run.
    void take_commands();
    static const ScriptCommand* find_command(const std::string& name);
    // Carries out one script line; true when the system is to run on.
    bool command(const std::string& text);
    [[noreturn]] void script_error(const std::string& message);
    // The script cannot be read on (a read error): status 2, not its end.
    [[noreturn]] void script_failed();
    // The file a command names as its first argument, in the output folder;
    // a name it may not write, or a file that cannot be opened, fails the
    // line before anything is written.
    std::FILE* open_output(const ScriptLine& line) const;
    void close_output(std::FILE* file, const ScriptLine& line) const;
    void write_text(std::ostream& to);
    // The view and the check file at a boundary.
    void show_boundary();
    // A line of the carried folder read: fails it with `fault` when there
    // is one.
    void carried(const ScriptLine& line, const std::string& fault);
    // A script error when the file carried last lacks bytes.
    void check_files_whole();

    std::istream& script_;
    std::ostream& out_;
    std::ostream& err_;
    HeadlessOptions options_;
    int line_number_ = 0;
    std::size_t script_bytes_ = 0;
    bool header_done_ = false;
    // Commands queued ahead of the script (the steps of `click`).
    std::vector<std::string> pending_;
    // The game folder the script carries, and the line of the file it
    // named last.
    RecordedFolderReader carried_;
    int carried_line_ = 0;
    std::optional<FrameHashCheck> check_;
    bool stopped_by_view_ = false;

    VirtualClock clock_;
    std::int64_t boundaries_ = 0;
    // Boundaries still to pass before the next command is read.
    std::int64_t run_left_ = 0;
    // An `until` in progress: the program waited for.
    std::optional<std::string> until_program_;

    // The pointer: driver coordinates (`mouse`), or a place on the 640 x 480
    // plane read in the mode of each reading (`pointer`, and a reset), as
    // the window host keeps it.
    bool pointer_on_plane_ = false;
    int pointer_x_ = 0, pointer_y_ = 0;
    int buttons_ = 0;
    PointerMode pointer_mode_ = PointerMode::absolute;
    bool pointer_shown_ = false;
    std::array<int, 4> axes_{};
    std::array<bool, 2> button_held_{};

    std::vector<std::string> sound_events_;
    std::size_t sounds_reported_ = 0;
    std::vector<std::pair<int, int>> opl_writes_;
    std::vector<std::uint8_t> last_samples_;
    double last_playback_rate_ = 0;
    bool samples_playing_ = false;
};

// Runs the system from first_program on a headless host driven by `script`.
// Returns the exit status: 0 when the script or the system ends, 1 after a
// fatal program error, 2 after a script error, a failed until/expect, a
// script that cannot be read or output that cannot be written.
int run_headless(std::istream& script, std::ostream& out, std::ostream& err, const HeadlessOptions& options,
                 const std::string& first_program, const ProgramFactory& factory);

}  // namespace vx
