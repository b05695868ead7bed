#include "pilot_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "control.h"
#include "platform.h"
#include "rounding.h"
#include "text_file.h"

namespace vx {

std::string read_active_callsign() {
    TextReader file(active_pilot_file);
    return file.read_text("the callsign");
}

void write_active_callsign(const std::string& callsign) {
    TextWriter file(active_pilot_file, TextWriter::Mode::rewrite);
    file.write_text(callsign);
    file.close();
}

bool plain_stem_character(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
           (u != 0 && std::strchr("-_!#$&'()@^{}~", c) != nullptr);
}

std::string pilot_file_stem(const std::string& callsign) {
    std::string trimmed = callsign;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed.empty()) return "%20";
    std::string stem;
    for (const char c : trimmed) {
        if (plain_stem_character(c)) {
            stem += c;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
            stem += code;
        }
    }
    return stem;
}

bool callsign_character(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 32 && u < 127 && c != '/' && c != '\\' && c != ':';
}

std::string callsign_fault(const std::string& callsign) {
    for (const char c : callsign) {
        if (callsign_character(c)) continue;
        if (c == '/' || c == '\\' || c == ':') return "it holds a path separator";
        return "it holds a byte that is not a printable ASCII character";
    }
    if (callsign.find("..") != std::string::npos) return "it holds \"..\"";

    std::string name = callsign;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return "it is blank";
    if (name.size() > max_callsign_length) return "it is longer than six characters";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (const char* device : devices)
        if (name == device) return "it is the name of a device";
    const bool numbered =
        name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
    if (numbered) return "it is the name of a device";
    return {};
}

void check_callsign(const std::string& callsign) {
    const std::string fault = callsign_fault(callsign);
    if (fault.empty()) return;
    fatal(std::string(active_pilot_file) + ": the callsign \"" + callsign + "\" cannot name pilot files: " + fault);
}

std::string kills_file(const std::string& callsign) { return pilot_file_stem(callsign) + ".PLT"; }
std::string accuracy_file(const std::string& callsign) { return pilot_file_stem(callsign) + ".AVE"; }

void create_pilot_files(const std::string& callsign) {
    check_callsign(callsign);
    TextWriter kills(kills_file(callsign), TextWriter::Mode::append);
    kills.write_text("0");
    kills.close();
    TextWriter accuracy(accuracy_file(callsign), TextWriter::Mode::append);
    accuracy.write_text("-1");
    accuracy.close();
}

void append_mission_result(const std::string& callsign, float kills, float accuracy) {
    check_callsign(callsign);
    TextWriter kills_out(kills_file(callsign), TextWriter::Mode::append);
    kills_out.write_number(kills);
    kills_out.close();
    TextWriter accuracy_out(accuracy_file(callsign), TextWriter::Mode::append);
    accuracy_out.write_number(accuracy);
    accuracy_out.close();
}

namespace {

// Anything in the name's place, a link included.
bool name_taken(const std::string& name) { return platform::info_of(name).has_value(); }

// Every number of a record file, in order, every number of a line. Records
// are appended as whole lines, but a write may have been cut off by a crash:
// a last line without its line end that holds no number is left out.
template <typename Each>
void for_each_record(const std::string& name, Each each) {
    TextReader file(name);
    file.drop_cut_last_line();
    while (!file.at_end()) each(file.read_number());
}

}  // namespace

void select_pilot(const std::string& callsign) {
    const std::string kills = kills_file(callsign), accuracy = accuracy_file(callsign);
    const bool had_kills = name_taken(kills), had_accuracy = name_taken(accuracy);
    try {
        create_pilot_files(callsign);
        write_active_callsign(callsign);
    } catch (const FatalError&) {
        platform::Failure ignored;
        if (!had_kills) platform::remove_file(kills, ignored);
        if (!had_accuracy) platform::remove_file(accuracy, ignored);
        throw;
    }
}

PilotTotals read_pilot_totals(const std::string& callsign) {
    PilotTotals totals;
    for_each_record(kills_file(callsign), [&](float v) { totals.kills += v; });
    float sum = 0;
    int count = 0;
    for_each_record(accuracy_file(callsign), [&](float v) {
        if (v > -1) {
            sum += v;
            ++count;
        }
    });
    if (count > 0 && sum != 0) totals.accuracy = static_cast<float>(round_even(sum / static_cast<float>(count)));
    return totals;
}

}  // namespace vx
