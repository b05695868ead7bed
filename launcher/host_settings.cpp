#include "host_settings.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <vector>

#include "control.h"
#include "platform.h"
#include "session_record.h"
#include "text_file.h"

namespace vx {

namespace {

struct Key {
    std::string name;
    // Empty for a key that goes with the one before it.
    std::string comment;
    std::string default_value;
    // Takes the value into the settings; an error text, empty when good.
    std::function<std::string(HostSettings&, const std::string&)> apply;
};

WindowPlacement& placement(HostSettings& s) {
    if (!s.placement) s.placement.emplace();
    return *s.placement;
}

// A saved place: empty for none.
std::string place(const std::string& v, std::optional<int>& into) {
    into.reset();
    if (v.empty()) return {};
    int n = 0;
    std::string error = whole_number(v, -32768, 32767, n);
    if (error.empty()) into = n;
    return error;
}

// A saved size: empty for none.
std::string size(const std::string& v, int& into) {
    into = 0;
    if (v.empty()) return {};
    return whole_number(v, 1, 32767, into);
}

// The keys of the file: every window setting, then the window's state as
// the game last ended.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = [] {
        std::vector<Key> k;
        for (const WindowSetting& setting : window_settings())
            k.push_back({setting.key, window_key_comment(setting), window_key_default(setting),
                         [&setting](HostSettings& s, const std::string& v) {
                             return apply_window_key(setting, s.options.window, v);
                         }});
        k.push_back({"window-width", "The window's size and place when the game last ended; empty for none.", "",
                     [](HostSettings& s, const std::string& v) { return size(v, placement(s).width); }});
        k.push_back({"window-height", "", "",
                     [](HostSettings& s, const std::string& v) { return size(v, placement(s).height); }});
        k.push_back(
            {"window-x", "", "", [](HostSettings& s, const std::string& v) { return place(v, placement(s).x); }});
        k.push_back(
            {"window-y", "", "", [](HostSettings& s, const std::string& v) { return place(v, placement(s).y); }});
        return k;
    }();
    return table;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// A line of the file: blank or a comment, `name = value`, or neither.
struct Line {
    enum class Kind { blank, setting, other } kind = Kind::blank;
    std::string content, name, value;
};

Line parse_line(const std::string& line) {
    Line l;
    l.content = trimmed(line);
    if (l.content.empty() || l.content.front() == '#') return l;
    const auto equals = l.content.find('=');
    l.kind = equals == std::string::npos ? Line::Kind::other : Line::Kind::setting;
    l.name = trimmed(l.content.substr(0, equals));
    if (equals != std::string::npos) l.value = trimmed(l.content.substr(equals + 1));
    return l;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// No settings file comes near this; a larger one is not read.
constexpr std::size_t max_settings_size = 64 * 1024;

// UTF-8's, as some editors write it at the start of a text file.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The settings file as it was found.
struct SettingsFile {
    bool missing = false;
    // Its text without a byte-order mark; none when it is missing or was not
    // read.
    std::optional<std::string> text;
    bool byte_order_mark = false;
    // Why nothing may be saved into it; empty when the window's state may.
    std::string fault;
};

// Reads the file at `path` without following a link or waiting on a pipe:
// only a regular file of up to max_settings_size bytes is read, and only one
// without a second name may be replaced (a new file renamed over a link or a
// second name would cut it off from what it was tied to).
SettingsFile read_settings_file(const std::string& path) {
    using platform::Fault;
    using platform::FileInfo;
    SettingsFile file;
    platform::Failure failure;
    platform::File opened = platform::open_file(path, platform::Open::read, failure);
    if (!opened.is_open()) {
        if (failure.fault == Fault::missing) file.missing = true;
        else if (failure.fault == Fault::link) file.fault = "is a link, not a file";
        else file.fault = "cannot be read: " + failure.text;
        return file;
    }
    const auto read_error = [] { return std::string("cannot be read: ") + std::strerror(errno); };
    const std::optional<FileInfo> info = opened.info();
    std::string text;
    // Checked on the file opened, and the size again while it is read.
    if (!info) file.fault = read_error();
    else if (info->kind == FileInfo::Kind::folder) file.fault = "is a folder, not a file";
    else if (info->kind != FileInfo::Kind::file) file.fault = "is not a regular file";
    else if (info->size > max_settings_size) file.fault = "is larger than 64 KiB";
    while (file.fault.empty()) {
        char buffer[4096];
        const std::ptrdiff_t n = opened.read(buffer, sizeof buffer);
        if (n < 0) file.fault = read_error();
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > max_settings_size) file.fault = "is larger than 64 KiB";
    }
    opened.close();
    if (!file.fault.empty()) return file;
    // The name must still lead to the file that was read.
    const std::optional<FileInfo> now = platform::info_of(path);
    if (!now || !platform::same_file(*now, *info)) {
        file.fault = "changed while it was read";
        return file;
    }
    if (info->links > 1) file.fault = "has another name (a hard link), not a file of its own";
    file.byte_order_mark = text.starts_with(byte_order_mark);
    if (file.byte_order_mark) text.erase(0, byte_order_mark.size());
    file.text = std::move(text);
    return file;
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
    const std::optional<std::filesystem::path> home = platform::settings_home();
    return home ? platform::utf8_of(*home / "vx" / "vx.ini") : std::string();
}

std::string default_settings_text() {
    std::string text =
        "# VX host settings: the window, the mouse and the sound. Each key stands at\n"
        "# its default; an option on the command line overrides its key for one run\n"
        "# (VT_M --help lists them). The game's own settings are in VX.CFG.\n";
    for (const Key& k : keys()) {
        if (!k.comment.empty()) text.append("\n# ").append(k.comment).append("\n");
        text.append(k.name).append(" = ").append(k.default_value).append("\n");
    }
    text.append(
        "\n# Keys of the window that give other keys of the game go after a line\n"
        "# [keys], one a line: the window's key by its SDL name = the game's key (a\n"
        "# character, ENTER, ESC, BACKSPACE, TAB, SPACE, UP, DOWN, LEFT, RIGHT or\n"
        "# F1..F10), for example:\n"
        "# [keys]\n"
        "# KP_Plus = +\n"
        "# Up = +\n");
    return text;
}

namespace {

// The section of key bindings, and a line that opens a section.
constexpr const char* keys_section = "[keys]";
bool section_header(const Line& line) {
    return line.kind == Line::Kind::other && line.content.front() == '[' && line.content.back() == ']';
}

// `WINDOW-KEY = GAME-KEY` of the [keys] section; the window's key name is
// looked up by the window, which says when there is none of that name.
void take_key_binding(const Line& line, const std::string& where, HostSettings& settings, std::ostream& err) {
    const std::string game_key = line.kind == Line::Kind::setting ? key_of_name(line.value) : std::string();
    if (line.name.empty() || game_key.empty()) {
        err << where << ": \"" << printable_text(line.content)
            << "\" binds no key (a window's key = a character, ENTER, ESC, BACKSPACE, TAB, SPACE, UP, DOWN, "
               "LEFT, RIGHT or F1..F10); it is left out\n";
        return;
    }
    settings.options.window.key_bindings.push_back({line.name, game_key, where});
}

}  // namespace

HostSettings load_host_settings(const std::string& path, std::ostream& err) {
    HostSettings settings;
    const SettingsFile file = read_settings_file(path);
    if (file.missing) {
        settings.saveable = write_settings_text(path, default_settings_text(), err);
        return settings;
    }
    if (!file.text) {
        err << path << ": " << file.fault << "; the defaults are used\n";
        return settings;
    }
    settings.saveable = file.fault.empty();
    const std::vector<Key>& table = keys();
    // The line each key was last given on; 0 for none.
    std::vector<int> given(table.size(), 0);
    int number = 0;
    // The settings come before the first section; of the sections only the
    // keys' is read.
    bool in_section = false, in_keys = false;
    for (const std::string& text : split_lines(*file.text)) {
        ++number;
        const Line line = parse_line(text);
        if (line.kind == Line::Kind::blank) continue;
        if (section_header(line)) {
            in_section = true;
            in_keys = line.content == keys_section;
            if (!in_keys)
                err << path << ", line " << number << ": \"" << printable_text(line.content)
                    << "\" is no section (there is " << keys_section << "); its lines are left out\n";
            continue;
        }
        if (in_section && !in_keys) continue;
        if (in_keys) {
            take_key_binding(line, path + ", line " + std::to_string(number), settings, err);
            continue;
        }
        std::size_t k = 0;
        while (k < table.size() && line.name != table[k].name) ++k;
        const std::string where = path + ", line " + std::to_string(number) + ": ";
        if (line.kind == Line::Kind::other || k == table.size()) {
            err << where << "\"" << printable_text(line.content) << "\" is no setting (VT_M --help lists them)\n";
            continue;
        }
        const Key& key = table[k];
        if (given[k] != 0)
            err << path << ", line " << given[k] << ": " << key.name << " is given again on line " << number
                << "; the last one counts\n";
        given[k] = number;
        // The last line of a key counts whole: an earlier value is forgotten
        // also when this one is damaged.
        HostSettings base = settings;
        key.apply(base, key.default_value);
        HostSettings tried = base;
        const std::string error = key.apply(tried, line.value);
        settings = error.empty() ? tried : base;
        if (!error.empty())
            err << where << line.name << " = " << printable_text(line.value) << ": " << error
                << "; the default is used\n";
    }
    if (settings.placement && (settings.placement->width == 0 || settings.placement->height == 0))
        settings.placement.reset();
    return settings;
}

void save_window_placement(const std::string& path, const WindowPlacement& p, std::ostream& err) {
    // Looked at again now: what stands at the path may have changed while
    // the game ran.
    const SettingsFile file = read_settings_file(path);
    if (!file.missing && !file.fault.empty()) {
        err << path << ": " << file.fault << "; the window's size is not saved\n";
        return;
    }
    // Full screen keeps the size and place the window had before it.
    std::vector<std::pair<std::string, std::string>> values = {{"fullscreen", p.fullscreen ? "1" : "0"}};
    if (!p.fullscreen) {
        values.emplace_back("window-width", std::to_string(p.width));
        values.emplace_back("window-height", std::to_string(p.height));
        values.emplace_back("window-x", p.x ? std::to_string(*p.x) : "");
        values.emplace_back("window-y", p.y ? std::to_string(*p.y) : "");
    }
    if (p.volume) values.emplace_back("volume", std::to_string(*p.volume));
    std::vector<std::string> lines = split_lines(file.text.value_or(default_settings_text()));
    // The settings stand before the first section.
    std::size_t settings_end = 0;
    while (settings_end < lines.size() && !section_header(parse_line(lines[settings_end]))) ++settings_end;
    // Each key goes on the line the load reads it from: its last.
    std::vector<std::size_t> at(values.size(), lines.size());
    for (std::size_t i = 0; i < settings_end; ++i) {
        const Line line = parse_line(lines[i]);
        if (line.kind != Line::Kind::setting) continue;
        for (std::size_t v = 0; v < values.size(); ++v)
            if (values[v].first == line.name) at[v] = i;
    }
    std::string text = file.byte_order_mark ? std::string(byte_order_mark) : std::string();
    for (std::size_t v = 0; v < values.size(); ++v)
        if (at[v] < lines.size()) lines[at[v]] = values[v].first + " = " + values[v].second;
    // Keys not there yet go after the settings, before any section.
    const auto add_missing = [&] {
        for (std::size_t v = 0; v < values.size(); ++v)
            if (at[v] == lines.size()) text.append(values[v].first).append(" = ").append(values[v].second).append("\n");
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == settings_end) add_missing();
        text.append(lines[i]).append("\n");
    }
    if (settings_end == lines.size()) add_missing();
    write_settings_text(path, text, err);
}

}  // namespace vx
