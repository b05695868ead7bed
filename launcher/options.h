#pragma once
// Host options of the four executables. The programs themselves take none;
// these choose the host and how it runs.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host_headless.h"
#include "window_options.h"

namespace vx {

struct LaunchOptions {
    // The window, the mouse and the sound: the window host's own options,
    // each one of window_settings().
    WindowOptions window;

    // Another host settings file than the default one.
    std::optional<std::string> config;

    bool help = false;
    bool headless = false;
    // Script of the headless runner: a file, or "-" for standard input.
    std::optional<std::string> script;
    std::optional<std::string> out_dir;
    std::optional<std::uint32_t> seed;
    // Files of the session script and of the frame hashes.
    std::optional<std::string> record;
    std::optional<std::string> frame_hashes;
    // A recording to watch in the window, and a frame-hash file its frames
    // (or those of the headless script) must match.
    std::optional<std::string> replay;
    std::optional<std::string> check;
    // With replay: the video file the recording is written to instead, and
    // its size.
    std::optional<std::string> export_video;
    int export_width = 1280, export_height = 960;
};

// One setting of the window, the mouse or the sound: an option of the
// command line and a key of the host settings file (host_settings.h) at
// once, with its help, its range and the member of WindowOptions it sets.
// On the command line a flag sets `flag_sets`; in the file every setting
// takes a value, a flag's as 0 or 1.
struct WindowSetting {
    const char* option;
    const char* key;
    // The value's name in the help ("N", "F"); null for a flag.
    const char* value;
    const char* help;
    std::variant<bool WindowOptions::*, int WindowOptions::*, std::optional<int> WindowOptions::*,
                 float WindowOptions::*>
        member;
    bool flag_sets = true;
    // A number's range, and for an optional one what none is in the file
    // and means.
    double lo = 0, hi = 0;
    const char* none = nullptr;
    const char* none_means = nullptr;
    // What the file's key says when it differs from the option's help: a
    // flag that switches something off.
    const char* key_help = nullptr;
};

// Why `text` is not a whole number from lo to hi, empty when it is one
// (which then goes into `into`): one check for the command line and the file.
std::string whole_number(const std::string& text, int lo, int hi, int& into);

// Every window setting, in the order of the help and the file.
const std::vector<WindowSetting>& window_settings();

// Takes a value of the settings file into `window`; an error text that
// names neither the key nor the value, empty when the value was good.
std::string apply_window_key(const WindowSetting& setting, WindowOptions& window, const std::string& value);
// The setting's default, as the settings file writes it.
std::string window_key_default(const WindowSetting& setting);
// The settings file's comment on the key.
std::string window_key_comment(const WindowSetting& setting);

struct ParsedOptions {
    LaunchOptions options;
    // Empty when the arguments were good.
    std::string error;
};

// Parses the arguments that follow the program name, over `base` (the
// defaults, or what the host settings file holds).
ParsedOptions parse_options(const std::vector<std::string>& args, const LaunchOptions& base = {});

// Takes one option's value into `options` as the command line would; an
// error text naming the option, empty when the value was good.
std::string apply_option(LaunchOptions& options, const std::string& name, const std::string& value);

// The --help text of the executable that starts at `program`.
std::string usage_text(const std::string& program);

}  // namespace vx
