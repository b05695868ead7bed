#pragma once
// The headless host: no window and no audio device. A virtual clock stands in
// for time, a script of commands supplies the input, and the host keeps
// records of what was drawn and played, for tests and for driving the system
// from another process.
//
// The system runs to its first frame boundary before the first command is
// read; after that, commands are taken only at frame boundaries, in order.
// Commands that let the system run (run, until, click) return from the
// boundary; all others take effect at once and the next command is read.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "program.h"

namespace vx {

struct HeadlessOptions {
    // Folder of screenshots and text dumps.
    std::string out_dir = ".";
    // Seed of the random generator at every program start; from the clock
    // when absent.
    std::optional<std::uint32_t> seed;
    // Virtual clock at start: 10:00:00.
    std::int64_t start_ticks = (36000LL * 1193182 + 32768) / 65536;
};

class HeadlessHost : public Host {
public:
    HeadlessHost(std::istream& script, std::ostream& out, std::ostream& err, HeadlessOptions options = {});

    // --- Host
    std::int64_t clock_ticks() override;
    void wait_tick() override;
    void frame_boundary() override;
    MouseReading mouse() override { return mouse_; }
    void set_pointer_mode(PointerMode mode) override { pointer_mode_ = mode; }
    void reset_pointer() override;
    void show_pointer(bool visible) override { pointer_shown_ = visible; }
    int joystick_axis(int n) override;
    bool joystick_button(int n) override;
    void opl_write(int reg, int value) override { opl_writes_.emplace_back(reg, value); }
    void fm_effect_started(int effect) override;
    void play_samples(const std::string& name, int requested_rate, double playback_rate,
                      std::vector<std::uint8_t> samples) override;
    void stop_samples() override { samples_playing_ = false; }
    std::string blaster() override;
    std::uint32_t random_seed() override;
    void program_started(const std::string& name, const Program& program) override;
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
    // Name of the running program (empty before the first start).
    const std::string& program_name() const { return program_name_; }
    PointerMode pointer_mode() const { return pointer_mode_; }
    bool pointer_shown() const { return pointer_shown_; }

private:
    // Clock in units of 1 / (35 * 1193182) s, so that both a tick
    // (65536 / 1193182 s) and an unpaced frame (1/35 s) are whole numbers.
    static constexpr std::int64_t units_per_tick = 65536LL * 35;
    static constexpr std::int64_t units_per_frame = 1193182;

    void boundary();
    // Reads and carries out commands until one lets the system run.
    void take_commands();
    // Carries out one script line; true when the system is to run on.
    bool command(const std::string& line);
    [[noreturn]] void script_error(const std::string& message);
    std::string out_path(const std::string& name) const;
    void write_text(std::ostream& to);

    std::istream& script_;
    std::ostream& out_;
    std::ostream& err_;
    HeadlessOptions options_;
    int line_number_ = 0;
    // Commands queued ahead of the script (the steps of `click`).
    std::vector<std::string> pending_;

    std::int64_t time_units_;
    std::int64_t boundaries_ = 0;
    // Boundaries still to pass before the next command is read.
    std::int64_t run_left_ = 0;
    // An `until` in progress: the program waited for.
    std::optional<std::string> until_program_;

    MouseReading mouse_;
    PointerMode pointer_mode_ = PointerMode::absolute;
    bool pointer_shown_ = false;
    int axes_[4] = {0, 0, 0, 0};
    bool button_held_[2] = {false, false};
    bool button_latched_[2] = {false, false};

    std::vector<std::string> sound_events_;
    std::size_t sounds_reported_ = 0;
    std::vector<std::pair<int, int>> opl_writes_;
    std::vector<std::uint8_t> last_samples_;
    double last_playback_rate_ = 0;
    bool samples_playing_ = false;

    std::string program_name_;
    const Program* program_ = nullptr;
};

// Runs the system from first_program on a headless host driven by `script`.
// Returns the exit status: 0 when the script or the system ends, 1 after a
// fatal program error, 2 after a script error or a failed until/expect.
int run_headless(std::istream& script, std::ostream& out, std::ostream& err, const HeadlessOptions& options,
                 const std::string& first_program, const ProgramFactory& factory);

}  // namespace vx
