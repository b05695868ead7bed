#include "host_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <vector>

#include "control.h"
#include "text_file.h"

namespace vx {

namespace {

struct Key {
    const char* name;
    const char* comment;
    const char* default_value;
    // Takes the value into the settings; an error text, empty when good.
    std::function<std::string(HostSettings&, const std::string&)> apply;
};

std::string flag(const std::string& v, bool& into) {
    if (v != "0" && v != "1") return "not 0 or 1";
    into = v == "1";
    return {};
}

// An option's error without the option's name and the value: the message
// shows the line.
std::string without_name_and_value(std::string error, const std::string& name, const std::string& v) {
    const std::string prefix = name + ": ", suffix = ": " + v;
    if (error.starts_with(prefix)) error.erase(0, prefix.size());
    if (error.ends_with(suffix)) error.erase(error.size() - suffix.size());
    return error;
}

std::string whole(const std::string& v, int lo, int hi, int& into) {
    return without_name_and_value(whole_number("", v, lo, hi, into), "", v);
}

// A value checked as the command-line option checks it.
std::string as_option(HostSettings& s, const std::string& option, const std::string& v) {
    return without_name_and_value(apply_option(s.options, option, v), option, v);
}

WindowPlacement& placement(HostSettings& s) {
    if (!s.placement) s.placement.emplace();
    return *s.placement;
}

// A saved place: empty for none.
std::string place(const std::string& v, std::optional<int>& into) {
    if (v.empty()) return {};
    int n = 0;
    std::string error = whole(v, -32768, 32767, n);
    if (error.empty()) into = n;
    return error;
}

std::string size(const std::string& v, int& into) {
    if (v.empty()) return {};
    return whole(v, 1, 32767, into);
}

const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        {"fullscreen", "Start in full screen at the desktop's resolution (Alt+Enter switches): 0 or 1.", "0",
         [](HostSettings& s, const std::string& v) { return flag(v, s.options.fullscreen); }},
        {"window-scale",
         "A window of N x 640 by N x 480 when no size is saved below; 0: the largest that fits the desktop.", "0",
         [](HostSettings& s, const std::string& v) {
             if (v == "0") {
                 s.options.window_scale.reset();
                 return std::string();
             }
             return as_option(s, "--window-scale", v);
         }},
        {"integer-scaling", "Whole multiples of the game's pixels only, in black borders: 0 or 1.", "0",
         [](HostSettings& s, const std::string& v) { return flag(v, s.options.integer_scaling); }},
        {"hires", "Draw lines, arcs and text at the window's own resolution: 0 or 1.", "0",
         [](HostSettings& s, const std::string& v) { return flag(v, s.options.hires); }},
        {"fps", "Unpaced combat frames a second at most; 0 for no limit (and no vsync).", "35",
         [](HostSettings& s, const std::string& v) { return as_option(s, "--fps", v); }},
        {"pause-without-focus", "Hold the game while its window has no focus: 0 or 1.", "1",
         [](HostSettings& s, const std::string& v) { return flag(v, s.options.pause_without_focus); }},
        {"mouse-speed", "Factor of the mouse's motion in combat, from 0.1 to 10.", "1",
         [](HostSettings& s, const std::string& v) { return as_option(s, "--mouse-speed", v); }},
        {"controller-pointer-speed",
         "Pixels of the 640 x 480 picture a second that a game controller's stick or d-pad moves the pointer at full "
         "tilt, from 50 to 4000.",
         "400", [](HostSettings& s, const std::string& v) { return as_option(s, "--controller-pointer-speed", v); }},
        {"sound", "Open an audio device (the game's own settings still decide what plays): 0 or 1.", "1",
         [](HostSettings& s, const std::string& v) { return flag(v, s.options.sound); }},
        {"window-width", "The window's size and place when the game last ended; empty for none.", "",
         [](HostSettings& s, const std::string& v) { return size(v, placement(s).width); }},
        {"window-height", nullptr, "",
         [](HostSettings& s, const std::string& v) { return size(v, placement(s).height); }},
        {"window-x", nullptr, "", [](HostSettings& s, const std::string& v) { return place(v, placement(s).x); }},
        {"window-y", nullptr, "", [](HostSettings& s, const std::string& v) { return place(v, placement(s).y); }},
    };
    return table;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// No settings file comes near this; a larger one is not read.
constexpr std::uintmax_t max_settings_size = 64 * 1024;

std::optional<std::string> read_settings_text(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > max_settings_size)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Writes the whole file through the game's atomic rewrite.
bool write_settings_text(const std::string& path, const std::string& text, std::ostream& err) {
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    try {
        TextWriter file(path, TextWriter::Mode::rewrite);
        file.write_text(text, false);
        file.close();
        return true;
    } catch (const FatalError& error) {
        err << error.what() << " (the host settings stay as they were)\n";
        return false;
    }
}

}  // namespace

std::string default_settings_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/vx/vx.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/vx/vx.ini";
    return {};
}

std::string default_settings_text() {
    std::string text =
        "# VX host settings: the window, the mouse and the sound. Each key stands at\n"
        "# its default; an option on the command line overrides its key for one run\n"
        "# (VT_M --help lists them). The game's own settings are in VX.CFG.\n";
    for (const Key& k : keys()) {
        if (k.comment) text.append("\n# ").append(k.comment).append("\n");
        text.append(k.name).append(" = ").append(k.default_value).append("\n");
    }
    return text;
}

HostSettings load_host_settings(const std::string& path, std::ostream& err) {
    HostSettings settings;
    const std::optional<std::string> text = read_settings_text(path);
    if (!text) {
        std::error_code error;
        if (std::filesystem::exists(path, error))
            err << path << ": not a settings file that can be read; the defaults are used\n";
        else write_settings_text(path, default_settings_text(), err);
        return settings;
    }
    std::istringstream lines(*text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        const auto equals = content.find('=');
        const std::string name = trimmed(content.substr(0, equals));
        const Key* key = nullptr;
        for (const Key& k : keys())
            if (name == k.name) key = &k;
        const std::string where = path + ", line " + std::to_string(number) + ": ";
        if (equals == std::string::npos || !key) {
            err << where << "\"" << printable_text(content) << "\" is no setting (VT_M --help lists them)\n";
            continue;
        }
        const std::string value = trimmed(content.substr(equals + 1));
        HostSettings tried = settings;
        const std::string error = key->apply(tried, value);
        if (error.empty()) settings = tried;
        else err << where << name << " = " << printable_text(value) << ": " << error << "; the default is used\n";
    }
    if (settings.placement && (settings.placement->width == 0 || settings.placement->height == 0))
        settings.placement.reset();
    return settings;
}

void save_window_placement(const std::string& path, const WindowPlacement& p, std::ostream& err) {
    // Full screen keeps the size and place the window had before it.
    std::vector<std::pair<std::string, std::string>> values = {{"fullscreen", p.fullscreen ? "1" : "0"}};
    if (!p.fullscreen) {
        values.emplace_back("window-width", std::to_string(p.width));
        values.emplace_back("window-height", std::to_string(p.height));
        values.emplace_back("window-x", p.x ? std::to_string(*p.x) : "");
        values.emplace_back("window-y", p.y ? std::to_string(*p.y) : "");
    }
    std::istringstream lines(read_settings_text(path).value_or(default_settings_text()));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        const std::string content = trimmed(line);
        const auto equals = content.find('=');
        if (!content.starts_with('#') && equals != std::string::npos) {
            const std::string name = trimmed(content.substr(0, equals));
            for (auto& [key, value] : values) {
                if (key != name) continue;
                line = key + " = " + value;
                key.clear();  // written
            }
        }
        text.append(line).append("\n");
    }
    for (const auto& [key, value] : values)
        if (!key.empty()) text.append(key).append(" = ").append(value).append("\n");
    write_settings_text(path, text, err);
}

}  // namespace vx
