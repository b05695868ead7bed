// Entry point of the four executables; each starts the system at its own
// program (VX_FIRST_PROGRAM).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host_headless.h"
#include "host_settings.h"
#include "host_window.h"
#include "options.h"
#include "programs.h"

namespace {

// The session's output files (--record, --frame-hashes), open while it runs.
struct SessionFiles {
    std::ofstream record, frame_hashes;

    // Opens the files named; false after a message when one cannot be written.
    bool open(const vx::LaunchOptions& o) {
        return open_one(o.record, record) && open_one(o.frame_hashes, frame_hashes);
    }
    // Closes them at the session's end; false after a message for each one
    // that could not be written whole (a full disk).
    bool close(const vx::LaunchOptions& o) {
        const bool record_whole = close_one(o.record, record);
        return close_one(o.frame_hashes, frame_hashes) && record_whole;
    }
    std::ostream* record_stream() { return record.is_open() ? &record : nullptr; }
    std::ostream* frame_hash_stream() { return frame_hashes.is_open() ? &frame_hashes : nullptr; }

private:
    static bool open_one(const std::optional<std::string>& path, std::ofstream& file) {
        if (!path) return true;
        file.open(*path, std::ios::binary | std::ios::trunc);
        if (file) return true;
        std::cerr << VX_FIRST_PROGRAM << ": cannot write " << *path << '\n';
        return false;
    }
    static bool close_one(const std::optional<std::string>& path, std::ofstream& file) {
        if (!file.is_open()) return true;
        file.close();
        if (file) return true;
        std::cerr << VX_FIRST_PROGRAM << ": cannot write " << *path << '\n';
        return false;
    }
};

int run_headless_system(const vx::LaunchOptions& o, SessionFiles& files) {
    vx::HeadlessOptions headless;
    if (o.out_dir) headless.out_dir = *o.out_dir;
    headless.seed = o.seed;
    headless.record = files.record_stream();
    headless.frame_hashes = files.frame_hash_stream();
    std::istringstream no_script;
    std::ifstream script_file;
    std::istream* script = &no_script;
    if (o.script && *o.script == "-") {
        script = &std::cin;
        // Answered from the first boundary on: nothing is read before it.
        headless.script_header = false;
    } else if (o.script) {
        // A folder opens as a file would, and then reads as empty.
        std::error_code ignored;
        if (!std::filesystem::is_directory(*o.script, ignored)) script_file.open(*o.script, std::ios::binary);
        if (!script_file.is_open()) {
            std::cerr << VX_FIRST_PROGRAM << ": cannot read script " << *o.script << '\n';
            return 2;
        }
        script = &script_file;
    }
    return vx::run_headless(*script, std::cout, std::cerr, headless, VX_FIRST_PROGRAM, vx::make_program);
}

// The window with the host settings file under the command line's options;
// the window's state is saved into the file as the game ends.
int run_window_system(const std::vector<std::string>& args, vx::LaunchOptions o, SessionFiles& files) {
    const std::string settings_path = o.config.value_or(vx::default_settings_path());
    std::optional<vx::WindowPlacement> placement;
    if (!settings_path.empty()) {
        const vx::HostSettings settings = vx::load_host_settings(settings_path, std::cerr);
        const bool scale_given = o.window_scale.has_value();
        o = vx::parse_options(args, settings.options).options;
        // A saved size beats the file's scale, not the command line's.
        if (settings.placement && !scale_given) {
            placement = settings.placement;
            o.window_scale.reset();
        }
    }
    vx::WindowOptions window;
    window.placement = placement;
    window.seed = o.seed;
    window.record = files.record_stream();
    window.frame_hashes = files.frame_hash_stream();
    window.fullscreen = o.fullscreen;
    window.window_scale = o.window_scale;
    window.integer_scaling = o.integer_scaling;
    window.hires = o.hires;
    window.fps = o.fps;
    window.pause_without_focus = o.pause_without_focus;
    window.mouse_speed = o.mouse_speed;
    window.sound = o.sound;
    std::optional<vx::WindowPlacement> end;
    const int status = vx::run_window(window, VX_FIRST_PROGRAM, vx::make_program, &end);
    if (end && !settings_path.empty()) vx::save_window_placement(settings_path, *end, std::cerr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const vx::ParsedOptions parsed = vx::parse_options(args);
    if (!parsed.error.empty()) {
        std::cerr << VX_FIRST_PROGRAM << ": " << parsed.error << "\nTry " << VX_FIRST_PROGRAM << " --help\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << vx::usage_text(VX_FIRST_PROGRAM);
        return 0;
    }
    SessionFiles files;
    if (!files.open(parsed.options)) return 2;
    const int status = parsed.options.headless ? run_headless_system(parsed.options, files)
                                               : run_window_system(args, parsed.options, files);
    // A session whose record was lost did not end as it should.
    return files.close(parsed.options) ? status : 2;
}
