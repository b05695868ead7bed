#pragma once
// Host options of the four executables. The programs themselves take none;
// these choose the host and how it runs.
#include <optional>
#include <string>
#include <vector>

#include "controller_input.h"
#include "host_headless.h"

namespace vx {

struct LaunchOptions {
    // The window.
    bool fullscreen = false;
    std::optional<int> window_scale;
    bool integer_scaling = false;
    bool hires = false;
    int fps = 35;
    bool pause_without_focus = true;
    float mouse_speed = 1.0f;
    int controller_pointer_speed = ControllerInput::default_pointer_speed;
    bool sound = true;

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
};

struct ParsedOptions {
    LaunchOptions options;
    // Empty when the arguments were good.
    std::string error;
};

// Parses the arguments that follow the program name, over `base` (the
// defaults, or what the host settings file holds).
ParsedOptions parse_options(const std::vector<std::string>& args, const LaunchOptions& base = {});

// A whole number lo..hi into `into`, or an error text naming the option.
std::string whole_number(const std::string& option, const std::string& v, int lo, int hi, int& into);

// Takes one option's value into `options` as the command line would; an
// error text naming the option, empty when the value was good.
std::string apply_option(LaunchOptions& options, const std::string& name, const std::string& value);

// The --help text of the executable that starts at `program`.
std::string usage_text(const std::string& program);

}  // namespace vx
