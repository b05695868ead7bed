// Entry point of the four executables; each starts the system at its own
// program (VX_FIRST_PROGRAM).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "end_signals.h"
#if VX_VIDEO_EXPORT
#include "video_export.h"
#endif
#include "fm_effects.h"
#include "host_headless.h"
#include "host_settings.h"
#include "host_window.h"
#include "options.h"
#include "platform.h"
#include "player_folder.h"
#include "programs.h"
#include "recorded_folder.h"
#include "recording_limits.h"
#include "replay_window.h"

namespace {

// An output that is also an input (or the other output) would be emptied
// before it is read, or written twice over: such a session is refused.
// Files that do not exist yet are none of the inputs.
std::string same_file_fault(const vx::LaunchOptions& o) {
    const std::vector<std::pair<const char*, const std::optional<std::string>*>> files = {
        {"--script", &o.script},
        {"--replay", &o.replay},
        {"--check", &o.check},
        {"--record", &o.record},
        {"--frame-hashes", &o.frame_hashes},
        {"--export", &o.export_video}};
    const std::size_t first_output = 3;
    for (std::size_t out = first_output; out < files.size(); ++out) {
        const auto& [out_option, out_path] = files[out];
        if (!*out_path) continue;
        for (std::size_t other = 0; other < out; ++other) {
            const auto& [option, path] = files[other];
            std::error_code error;
            if (*path && **path != "-" &&
                std::filesystem::equivalent(vx::platform::path_of(**out_path), vx::platform::path_of(**path), error))
                return std::string(out_option) + " names the file that " + option + " names (" + **out_path +
                       "); choose another file for it";
        }
    }
    return {};
}

// The session's files (--record, --frame-hashes, and --check to read),
// open while it runs.
struct SessionFiles {
    std::ofstream record, frame_hashes;
    std::ifstream check;

    // Opens the files named; false after a message when one cannot be
    // written or read.
    bool open(const vx::LaunchOptions& o) {
        if (!open_one(o.record, record) || !open_one(o.frame_hashes, frame_hashes)) return false;
        std::error_code ignored;
        if (o.check && !std::filesystem::is_directory(vx::platform::path_of(*o.check), ignored))
            check.open(vx::platform::path_of(*o.check), std::ios::binary);
        if (!o.check || check.is_open()) return true;
        std::cerr << VX_FIRST_PROGRAM << ": cannot read " << *o.check << '\n';
        return false;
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
        file.open(vx::platform::path_of(*path), std::ios::binary | std::ios::trunc);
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

// The folder of the delivered data files: the executables' own in the build
// tree, where they lie together, else the installed data folder.
std::filesystem::path data_folder() {
    std::error_code error;
    std::filesystem::path programs = vx::platform::executable_path().parent_path();
    if (std::filesystem::exists(programs / vx::fm_effects_file, error)) return programs;
    return (programs / VX_DATA_FROM_PROGRAMS).lexically_normal();
}

// A run of a script file: the runner's options with the session's files, and
// the temporary game folder a recording that carries its files runs in
// (removed again when the run is over).
struct ScriptRun {
    vx::HeadlessOptions headless;
    std::optional<vx::ReplayFolder> folder;

    ScriptRun(const vx::LaunchOptions& o, SessionFiles& files) {
        // Named from the folder the executable was started in, also when the
        // run moves to a folder of its own.
        headless.out_dir = std::filesystem::absolute(o.out_dir.value_or(".")).lexically_normal().string();
        headless.seed = o.seed;
        headless.record = files.record_stream();
        headless.frame_hashes = files.frame_hash_stream();
        if (files.check.is_open()) headless.check = &files.check;
        headless.enter_folder = [this](const vx::RecordedFolder& recorded) {
            try {
                folder.emplace(recorded, data_folder(), std::cerr);
            } catch (const std::exception& error) {
                return std::string(VX_FIRST_PROGRAM) + ": cannot make the replay's game folder: " + error.what();
            }
            return std::string();
        };
    }
};

// Opens a script file; false after a message when it cannot be read (a
// folder opens as a file would, and then reads as empty), or is larger than
// any recording.
bool open_script(const std::string& path, std::ifstream& file) {
    std::error_code error;
    const std::filesystem::path file_path = vx::platform::path_of(path);
    if (std::filesystem::is_regular_file(file_path, error) &&
        std::filesystem::file_size(file_path, error) > vx::max_recording_bytes) {
        std::cerr << VX_FIRST_PROGRAM << ": " << path << " is larger than " << vx::size_text(vx::max_recording_bytes)
                  << ", the largest a recording may be\n";
        return false;
    }
    if (!std::filesystem::is_directory(file_path, error)) file.open(file_path, std::ios::binary);
    if (file.is_open()) return true;
    std::cerr << VX_FIRST_PROGRAM << ": cannot read script " << path << '\n';
    return false;
}

// A recording that carries no folder is watched (or exported) in a
// temporary copy of the current folder's game files, so that watching it
// never changes a player's folder; one that carries its folder moves on
// from the copy to a folder of its own. False after a message.
bool enter_replay_folder(ScriptRun& run) {
    try {
        const std::filesystem::path here = std::filesystem::current_path();
        run.folder.emplace(vx::read_game_folder(here), here, std::cerr);
        return true;
    } catch (const std::exception& error) {
        std::cerr << VX_FIRST_PROGRAM << ": cannot make the replay's game folder: " << error.what() << '\n';
        return false;
    }
}

// --replay with --export: the recording written as a video, headless.
int run_export_system(const vx::LaunchOptions& o, SessionFiles& files) {
#if VX_VIDEO_EXPORT
    std::ifstream file;
    if (!open_script(*o.replay, file)) return 2;
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::cerr << VX_FIRST_PROGRAM << ": cannot read " << *o.replay << '\n';
        return 2;
    }
    ScriptRun run(o, files);
    // The video goes where the player named it, not into the replay's folder.
    vx::ExportOptions video;
    video.output = vx::platform::utf8_of(std::filesystem::absolute(vx::platform::path_of(*o.export_video)));
    video.width = o.export_width;
    video.height = o.export_height;
    video.hires = o.window.hires;
    video.progress_bar = vx::platform::standard_error_is_terminal();
    if (!enter_replay_folder(run)) return 2;
    return vx::run_export(video, script, run.headless, VX_FIRST_PROGRAM, vx::make_program, std::cout, std::cerr);
#else
    (void)o;
    (void)files;
    std::cerr << VX_FIRST_PROGRAM << ": this build of the game has no video export (--export)\n";
    return 2;
#endif
}

int run_headless_system(const vx::LaunchOptions& o, SessionFiles& files) {
    ScriptRun run(o, files);
    vx::HeadlessOptions& headless = run.headless;
    std::istringstream no_script;
    std::ifstream script_file;
    std::istream* script = &no_script;
    if (o.script && *o.script == "-") {
        script = &std::cin;
        // Answered from the first boundary on: nothing is read before it.
        headless.script_header = false;
    } else if (o.script) {
        if (!open_script(*o.script, script_file)) return 2;
        script = &script_file;
    }
    return vx::run_headless(*script, std::cout, std::cerr, headless, VX_FIRST_PROGRAM, vx::make_program);
}

// A fatal error is said in the system's box too: not in a web page, whose
// box would stop the page (which shows the message itself).
#ifndef VX_FATAL_IN_BOX
#define VX_FATAL_IN_BOX 1
#endif
constexpr bool fatal_in_box = VX_FATAL_IN_BOX != 0;

// The window with the host settings file under the command line's options;
// the window's state is saved into the file as the game ends.
int run_window_system(const std::vector<std::string>& args, vx::LaunchOptions o, SessionFiles& files) {
    const std::string settings_path = o.config.value_or(vx::default_settings_path());
    std::optional<vx::WindowPlacement> placement;
    if (!settings_path.empty()) {
        const vx::HostSettings settings = vx::load_host_settings(settings_path, std::cerr);
        const bool scale_given = o.window.window_scale.has_value();
        o = vx::parse_options(args, settings.options).options;
        // A saved size beats the file's scale, not the command line's.
        if (settings.placement && !scale_given) {
            placement = settings.placement;
            o.window.window_scale.reset();
        }
    }
    vx::WindowOptions window = o.window;
    window.fatal_in_box = fatal_in_box;
    window.placement = placement;
    window.seed = o.seed;
    window.record = files.record_stream();
    window.frame_hashes = files.frame_hash_stream();
    std::optional<vx::WindowPlacement> end;
    int status = 0;
    if (o.replay) {
        // Screenshots go where the player started the replay, not into the
        // replay's own folder.
        window.screenshot_folder = std::filesystem::current_path().string();
        std::ifstream script;
        if (!open_script(*o.replay, script)) return 2;
        ScriptRun run(o, files);
        if (!enter_replay_folder(run)) return 2;
        status = vx::run_replay_window(window, script, run.headless, VX_FIRST_PROGRAM, vx::make_program, &end);
    } else {
        status = vx::run_window(window, VX_FIRST_PROGRAM, vx::make_program, &end);
    }
    if (end && !settings_path.empty()) vx::save_window_placement(settings_path, *end, std::cerr);
    return status;
}

// vx, the launcher: the game in the player's own game folder.
constexpr bool player_launcher = VX_PLAYER_LAUNCHER != 0;

std::string launcher_help() {
    const std::optional<std::filesystem::path> folder = vx::player_folder();
    return "vx starts the game in the player's own game folder, " +
           (folder ? vx::platform::utf8_of(*folder) : std::string("vx in the user's data folder")) +
           ", which its first run makes from the data files beside it;\nlater runs keep every file in it. The host "
           "settings are in " +
           vx::default_settings_path() +
           ". Relative file names given to the options are taken from the folder vx was started in.\n\n";
}

// Makes and fills the player's folder, the file names of the options made
// absolute first, and moves into it; the exit status of a failure, else 0.
// A failure is said on standard error, and without --headless in the
// system's box too (vx is started from the desktop, with no terminal).
int enter_player_folder(std::vector<std::string>& args, const vx::LaunchOptions& o) {
    const std::optional<std::filesystem::path> folder = vx::player_folder();
    std::string fault = folder ? std::string() : "the environment names no user data folder for the game's folder";
    std::error_code error;
    if (folder) {
        args = vx::caller_paths(args, std::filesystem::current_path(error));
        fault = vx::fill_player_folder(*folder, data_folder());
        if (fault.empty()) std::filesystem::current_path(*folder, error);
        if (fault.empty() && error) fault = "cannot enter " + vx::platform::utf8_of(*folder);
    }
    if (fault.empty()) return 0;
    const std::string message = "vx: " + fault;
    if (o.headless) {
        std::cerr << message << '\n';
        return 1;
    }
    vx::WindowOptions window = o.window;
    window.fatal_in_box = fatal_in_box;
    return vx::show_fatal_without_game(window, "vx", message);
}

// The executable's whole run; its exit status.
int run(int argc, char** argv) {
    std::vector<std::string> args = vx::platform::utf8_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    vx::ParsedOptions parsed = vx::parse_options(args);
    if (!parsed.error.empty()) {
        std::cerr << VX_FIRST_PROGRAM << ": " << parsed.error << "\nTry " << VX_FIRST_PROGRAM << " --help\n";
        return 2;
    }
    if (parsed.options.help) {
        if (player_launcher) std::cout << launcher_help();
        std::cout << vx::usage_text(VX_FIRST_PROGRAM);
        return 0;
    }
    if (player_launcher) {
        const int status = enter_player_folder(args, parsed.options);
        if (status != 0) return status;
        parsed = vx::parse_options(args);
    }
    if (parsed.options.export_video && !parsed.options.replay) {
        std::cerr << VX_FIRST_PROGRAM << ": --export writes the recording that --replay names\n";
        return 2;
    }
    const std::string same_file = same_file_fault(parsed.options);
    if (!same_file.empty()) {
        std::cerr << VX_FIRST_PROGRAM << ": " << same_file << '\n';
        return 2;
    }
    SessionFiles files;
    if (!files.open(parsed.options)) return 2;
    int status = 0;
    if (parsed.options.export_video) status = run_export_system(parsed.options, files);
    else if (parsed.options.headless) status = run_headless_system(parsed.options, files);
    else status = run_window_system(args, parsed.options, files);
    // A session whose record was lost did not end as it should.
    const bool whole = files.close(parsed.options);
    // A signal that stopped a replay ends the process now that its folder
    // is gone.
    vx::end_by_noted_signal();
    return whole ? status : 2;
}

}  // namespace

// Ends by exit(), which a web page's program also reaches after it has slept
// (when the return of main goes nowhere).
int main(int argc, char** argv) { std::exit(run(argc, argv)); }
