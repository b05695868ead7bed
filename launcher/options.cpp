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
        {"--headless", nullptr, "run without a window or sound, driven by a script",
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

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions parsed;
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
    return parsed;
}

std::string usage_text(const std::string& program) {
    std::ostringstream text;
    text << "Usage: " << program << " [options]\n"
         << program << " is the " << program_role(program)
         << " of a single-player space-combat game.\nIt runs in the current folder, which holds the game's data "
            "files, and opens a window unless --headless is given.\n\nOptions:\n";
    for (const OptionEntry& s : option_table()) {
        std::string left = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : std::string());
        left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
        text << left << s.help << '\n';
    }
    return text.str();
}

}  // namespace vx
