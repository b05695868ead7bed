#include "options.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <type_traits>

#include "rounding.h"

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

// A number of the setting's range as its help writes it: 0.1, 10, 4000.
std::string range_number(double v) {
    std::ostringstream text;
    text << v;
    return text.str();
}

bool whole_setting(const WindowSetting& s) { return !std::holds_alternative<float WindowOptions::*>(s.member); }

// A decimal number as the whole text: an optional minus, digits with a
// point, an exponent; no sign of plus, blank, "inf", "nan" or hexadecimal.
bool decimal_number(const std::string& text, float& into) {
    if (text.empty() || text.front() == '+' || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    into = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0;
}

// A WIDTHxHEIGHT of --export-size: 4:3 with even sides, from 320x240 to
// 3840x2880; an error text, empty when it is one.
std::string export_size(const std::string& text, int& width, int& height) {
    const std::string fault = "--export-size: " + text + " is not ";
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return fault + "WIDTHxHEIGHT";
    int w = 0, h = 0;
    const char* end = text.data() + text.size();
    const auto [w_end, w_error] = std::from_chars(text.data(), text.data() + x, w);
    const auto [h_end, h_error] = std::from_chars(text.data() + x + 1, end, h);
    if (w_error != std::errc() || w_end != text.data() + x || h_error != std::errc() || h_end != end)
        return fault + "WIDTHxHEIGHT";
    if (w < 320 || w > 3840 || w * 3 != h * 4 || w % 2 != 0 || h % 2 != 0)
        return fault + "4:3 with even sides from 320x240 to 3840x2880";
    width = w;
    height = h;
    return {};
}

}  // namespace

std::string whole_number(const std::string& text, int lo, int hi, int& into) {
    int n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < lo || n > hi)
        return "not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    into = n;
    return {};
}

namespace {

// The value of a number setting, or why it is not one: the error without the
// setting's name and the value.
std::string number_value(const WindowSetting& s, const std::string& v, double& into) {
    if (whole_setting(s)) {
        int n = 0;
        std::string error = whole_number(v, round_even(s.lo), round_even(s.hi), n);
        if (error.empty()) into = n;
        return error;
    }
    const std::string range = " from " + range_number(s.lo) + " to " + range_number(s.hi);
    float f = 0;
    if (!decimal_number(v, f) || !(f >= s.lo && f <= s.hi)) return "not a factor" + range;
    into = f;
    return {};
}

// A number into the setting's member.
void set_number(const WindowSetting& s, WindowOptions& w, double v) {
    std::visit(
        [&](auto member) {
            using Member = std::remove_reference_t<decltype(w.*member)>;
            if constexpr (std::is_same_v<Member, float>) w.*member = static_cast<float>(v);
            else if constexpr (!std::is_same_v<Member, bool>) w.*member = static_cast<int>(v);
        },
        s.member);
}

// The option of the command line: a flag sets its value, a number is read.
std::string apply_window_option(const WindowSetting& s, WindowOptions& w, const std::string& v) {
    if (!s.value) {
        w.*std::get<bool WindowOptions::*>(s.member) = s.flag_sets;
        return {};
    }
    double n = 0;
    const std::string error = number_value(s, v, n);
    if (!error.empty()) return std::string(s.option) + ": " + error + ": " + v;
    set_number(s, w, n);
    return {};
}

const std::vector<OptionEntry>& option_table() {
    static const std::vector<OptionEntry> table = {
        {"--config", "FILE",
         "read and save the host settings in FILE instead of $XDG_CONFIG_HOME/vx/vx.ini (~/.config/vx/vx.ini)",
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
        {"--export", "OUT",
         "with --replay: write the recording at full speed as the video OUT instead of watching it, with the "
         "picture and sound the window would give (OUT.webm: VP9 and Opus; OUT.mp4: H.264 and AAC); Ctrl+C "
         "ends it with the video so far",
         [](LaunchOptions& o, const std::string& v) {
             o.export_video = v;
             return std::string();
         }},
        {"--export-size", "WxH", "the size of the --export video, 4:3 with even sides (default 1280x960)",
         [](LaunchOptions& o, const std::string& v) { return export_size(v, o.export_width, o.export_height); }},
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

}  // namespace

const std::vector<WindowSetting>& window_settings() {
    using W = WindowOptions;
    static const std::vector<WindowSetting> table = {
        {"--fullscreen", "fullscreen", nullptr, "start in full screen at the desktop's resolution (Alt+Enter switches)",
         &W::fullscreen},
        {"--window-scale", "window-scale", "N", "start with a window of N x 640 by N x 480 when no size is saved",
         &W::window_scale, true, 1, 16, "0", "the largest that fits the desktop"},
        {"--integer-scaling", "integer-scaling", nullptr,
         "scale by whole multiples of the pixels only, with black borders", &W::integer_scaling},
        {"--hires", "hires", nullptr,
         "draw lines, arcs and text at the window's own resolution (the game's picture is the same)", &W::hires},
        {"--fps", "fps", "N", "frames a second of unpaced combat at most; 0: no limit, no vsync", &W::fps, true, 0,
         1000},
        {"--no-pause", "pause-without-focus", nullptr, "keep running when the window loses the focus",
         &W::pause_without_focus, false, 0, 0, nullptr, nullptr, "hold the game while its window has no focus"},
        {"--mouse-speed", "mouse-speed", "F", "factor of the mouse's motion in combat", &W::mouse_speed, true, 0.1, 10},
        {"--controller-pointer-speed", "controller-pointer-speed", "N",
         "the pointer's speed under a game controller's stick, in pixels of the 640 x 480 picture a second at full "
         "tilt",
         &W::controller_pointer_speed, true, ControllerInput::min_pointer_speed, ControllerInput::max_pointer_speed},
        {"--no-sound", "sound", nullptr, "open no audio device (the game's own settings still decide what plays)",
         &W::sound, false, 0, 0, nullptr, nullptr,
         "open an audio device (the game's own settings still decide what plays)"},
        {"--volume", "volume", "N",
         "the level of all the sound, in percent of the game's own (Page Up and Page Down change it while playing)",
         &W::volume, true, 0, 100},
    };
    return table;
}

std::string apply_window_key(const WindowSetting& s, WindowOptions& w, const std::string& v) {
    if (!s.value) {
        if (v != "0" && v != "1") return "not 0 or 1";
        w.*std::get<bool WindowOptions::*>(s.member) = v == "1";
        return {};
    }
    if (s.none && v == s.none) {
        w.*std::get<std::optional<int> WindowOptions::*>(s.member) = std::nullopt;
        return {};
    }
    double n = 0;
    std::string error = number_value(s, v, n);
    if (error.empty()) set_number(s, w, n);
    return error;
}

std::string window_key_default(const WindowSetting& s) {
    const WindowOptions defaults;
    return std::visit(
        [&](auto member) -> std::string {
            const auto& value = defaults.*member;
            using Member = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Member, bool>) return value ? "1" : "0";
            else if constexpr (std::is_same_v<Member, std::optional<int>>)
                return value ? std::to_string(*value) : std::string(s.none);
            else return range_number(value);
        },
        s.member);
}

std::string window_key_comment(const WindowSetting& s) {
    std::string comment = s.key_help ? s.key_help : s.help;
    if (!comment.empty() && comment[0] >= 'a' && comment[0] <= 'z') comment[0] = static_cast<char>(comment[0] - 32);
    if (!s.value) return comment + "; 0 or 1.";
    comment += "; from " + range_number(s.lo) + " to " + range_number(s.hi);
    if (s.none) comment += ", or " + std::string(s.none) + ": " + s.none_means;
    return comment + ".";
}

namespace {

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
    for (const WindowSetting& s : window_settings())
        if (name == s.option) return apply_window_option(s, options.window, value);
    for (const OptionEntry& s : option_table())
        if (name == s.name) return s.apply(options, value);
    return "unknown option: " + name;
}

ParsedOptions parse_options(const std::vector<std::string>& args, const LaunchOptions& base) {
    ParsedOptions parsed;
    parsed.options = base;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char* value_name = nullptr;
        bool known = false;
        for (const WindowSetting& s : window_settings())
            if (args[i] == s.option) known = true, value_name = s.value;
        for (const OptionEntry& s : option_table())
            if (args[i] == s.name) known = true, value_name = s.value;
        if (!known) {
            parsed.error = "unknown option: " + args[i];
            return parsed;
        }
        std::string value;
        if (value_name) {
            if (i + 1 >= args.size()) {
                parsed.error = args[i] + " needs " + value_name;
                return parsed;
            }
            value = args[++i];
        }
        parsed.error = apply_option(parsed.options, args[i - (value_name ? 1 : 0)], value);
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
    for (const WindowSetting& s : window_settings()) {
        std::string help = s.help;
        if (s.value)
            help += " (" + range_number(s.lo) + " to " + range_number(s.hi) + ", default" +
                    (s.none ? std::string(": ") + s.none_means : " " + window_key_default(s)) + ")";
        help_line(text, std::string(s.option) + (s.value ? std::string(" ") + s.value : std::string()), help);
    }
    for (const OptionEntry& s : option_table())
        help_line(text, std::string(s.name) + (s.value ? std::string(" ") + s.value : std::string()), s.help);
    text << "\nScript commands of --headless, one a line (# starts a comment):\n";
    for (const ScriptCommand& c : HeadlessHost::script_commands())
        for (const ScriptForm& form : c.forms) help_line(text, c.usage(form), form.help);
    return text.str();
}

}  // namespace vx
