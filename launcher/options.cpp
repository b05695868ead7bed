#include "options.h"

#include <charconv>
#include <functional>
#include <sstream>

namespace vx {

namespace {

struct OptionEntry {
    const char* name;
    // Name of the option's value in the help text, nullptr for a flag.
    const char* value;
    const char* help;
    // Takes the value (empty for a flag) into the options; returns an error
    // text, empty when the value was good.
    std::function<std::string(LaunchOptions&, const std::string&)> apply;
};

const std::vector<OptionEntry>& option_table() {
    static const std::vector<OptionEntry> table = {
        {"--fullscreen", nullptr, "start in full screen (Alt+Enter switches at any time)",
         [](LaunchOptions& o, const std::string&) {
             o.fullscreen = true;
             return std::string();
         }},
        {"--window-scale", "N",
         "start with a window of N x 640 by N x 480 (default: the largest that fits the desktop)",
         [](LaunchOptions& o, const std::string& v) {
             int n = 0;
             std::string error = whole_number("--window-scale", v, 1, 16, n);
             if (error.empty()) o.window_scale = n;
             return error;
         }},
        {"--integer-scaling", nullptr, "scale by whole multiples of the pixels only, with black borders",
         [](LaunchOptions& o, const std::string&) {
             o.integer_scaling = true;
             return std::string();
         }},
        {"--hires", nullptr,
         "draw lines, arcs and text at the window's own resolution (the game's picture is the same)",
         [](LaunchOptions& o, const std::string&) {
             o.hires = true;
             return std::string();
         }},
        {"--fps", "N", "frames a second of unpaced combat at most (default 35; 0: no limit, no vsync)",
         [](LaunchOptions& o, const std::string& v) { return whole_number("--fps", v, 0, 1000, o.fps); }},
        {"--no-pause", nullptr, "keep running when the window loses the focus",
         [](LaunchOptions& o, const std::string&) {
             o.pause_without_focus = false;
             return std::string();
         }},
        {"--mouse-speed", "F", "factor of the mouse's motion in combat (default 1, from 0.1 to 10)",
         [](LaunchOptions& o, const std::string& v) {
             float f = 0;
             auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), f);
             if (error != std::errc() || end != v.data() + v.size() || !(f >= 0.1f && f <= 10.0f))
                 return "--mouse-speed: not a factor from 0.1 to 10: " + v;
             o.mouse_speed = f;
             return std::string();
         }},
        {"--controller-pointer-speed", "N",
         "the pointer's speed under a game controller's stick, in pixels a second (default 400, from 50 to 4000)",
         [](LaunchOptions& o, const std::string& v) {
             return whole_number("--controller-pointer-speed", v, ControllerInput::min_pointer_speed,
                                 ControllerInput::max_pointer_speed, o.controller_pointer_speed);
         }},
        {"--no-sound", nullptr, "open no audio device (the game's own settings still decide what plays)",
         [](LaunchOptions& o, const std::string&) {
             o.sound = false;
             return std::string();
         }},
        {"--config", "FILE", "read and save the host settings in FILE instead of ~/.config/vx/vx.ini",
         [](LaunchOptions& o, const std::string& v) {
             o.config = v;
             return std::string();
         }},
        {"--headless", nullptr, "run without a window or sound, driven by a script (no host settings file)",
         [](LaunchOptions& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--script", "FILE", "headless: read commands from FILE, or from standard input for -",
         [](LaunchOptions& o, const std::string& v) {
             o.script = v;
             return std::string();
         }},
        {"--out", "DIR", "headless: write screenshots and text dumps to DIR (default: the current folder)",
         [](LaunchOptions& o, const std::string& v) {
             o.out_dir = v;
             return std::string();
         }},
        {"--seed", "N", "seed the random generator with N at every program start",
         [](LaunchOptions& o, const std::string& v) {
             std::uint32_t n = 0;
             auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
             if (error != std::errc() || end != v.data() + v.size()) return "--seed: not a number: " + v;
             o.seed = n;
             return std::string();
         }},
        {"--record", "FILE",
         "write the session to FILE as a script with the game folder's files, which --replay or --headless --script "
         "replays",
         [](LaunchOptions& o, const std::string& v) {
             o.record = v;
             return std::string();
         }},
        {"--frame-hashes", "FILE",
         "write one line per frame boundary to FILE: its number, the program, a hash of the picture",
         [](LaunchOptions& o, const std::string& v) {
             o.frame_hashes = v;
             return std::string();
         }},
        {"--replay", "FILE",
         "watch the recording FILE in the window at its pace: Space pauses, + and - change the speed (1x to 8x), "
         "Escape ends",
         [](LaunchOptions& o, const std::string& v) {
             o.replay = v;
             return std::string();
         }},
        {"--check", "FILE",
         "with --replay or --script: stop with status 2 at the first frame that differs from the --frame-hashes "
         "file FILE",
         [](LaunchOptions& o, const std::string& v) {
             o.check = v;
             return std::string();
         }},
        {"--help", nullptr, "show this help and exit",
         [](LaunchOptions& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
    };
    return table;
}

const char* program_role(const std::string& program) {
    if (program == "VT_M") return "command center (title, pilots, options, statistics)";
    if (program == "VX_M") return "mission preparation program";
    if (program == "ZEK2") return "combat flight program";
    if (program == "ZEK_D") return "casualty screen";
    return "a program";
}

// One line of the help: what is written, and beside it what it does.
void help_line(std::ostream& text, const std::string& written, const std::string& help) {
    std::string left = "  " + written;
    left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
    text << left << help << '\n';
}

}  // namespace

std::string apply_option(LaunchOptions& options, const std::string& name, const std::string& value) {
    for (const OptionEntry& s : option_table())
        if (name == s.name) return s.apply(options, value);
    return "unknown option: " + name;
}

// A whole number lo..hi, or an error text naming the option.
std::string whole_number(const std::string& option, const std::string& v, int lo, int hi, int& into) {
    int n = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (error != std::errc() || end != v.data() + v.size() || n < lo || n > hi)
        return option + ": not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + v;
    into = n;
    return {};
}

ParsedOptions parse_options(const std::vector<std::string>& args, const LaunchOptions& base) {
    ParsedOptions parsed;
    parsed.options = base;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const OptionEntry* entry = nullptr;
        for (const OptionEntry& s : option_table())
            if (args[i] == s.name) entry = &s;
        if (!entry) {
            parsed.error = "unknown option: " + args[i];
            return parsed;
        }
        std::string value;
        if (entry->value) {
            if (i + 1 >= args.size()) {
                parsed.error = std::string(entry->name) + " needs " + entry->value;
                return parsed;
            }
            value = args[++i];
        }
        parsed.error = entry->apply(parsed.options, value);
        if (!parsed.error.empty()) return parsed;
    }
    const LaunchOptions& o = parsed.options;
    if (!o.headless && (o.script || o.out_dir)) parsed.error = "--script and --out need --headless";
    else if (o.headless && o.replay) parsed.error = "--replay plays in the window; use --headless --script FILE";
    else if (o.check && !o.replay && !o.script) parsed.error = "--check needs --replay or --headless --script";
    return parsed;
}

std::string usage_text(const std::string& program) {
    std::ostringstream text;
    text << "Usage: " << program << " [options]\n"
         << program << " is the " << program_role(program)
         << " of a single-player space-combat game.\nIt runs in the current folder, which holds the game's data "
            "files, and opens a window unless --headless is given.\n\nOptions:\n";
    for (const OptionEntry& s : option_table())
        help_line(text, std::string(s.name) + (s.value ? std::string(" ") + s.value : std::string()), s.help);
    text << "\nScript commands of --headless, one a line (# starts a comment):\n";
    for (const ScriptCommand& c : HeadlessHost::script_commands())
        for (const ScriptForm& form : c.forms) help_line(text, c.usage(form), form.help);
    return text.str();
}

}  // namespace vx
