#include "mission_file.h"

#include "control.h"
#include "number_text.h"
#include "text_file.h"

namespace vx {

void write_mission_file(const MissionRecord& m) {
    TextWriter file(mission_file, TextWriter::Mode::rewrite);
    file.write_number(m.wingmen_ready);
    file.write_number(m.waypoint_count);
    const int n = static_cast<int>(m.waypoint_count);
    for (int i = 1; i <= n && i <= max_waypoints; ++i)
        file.write_number(m.craft_at_waypoint[static_cast<std::size_t>(i)]);
    file.write_number(m.ground_target);
    file.write_text(m.mission_mode == 2 ? "CAMPAIGN" : "REGULAR");
    file.close();
}

float MissionFile::target_count() const {
    float sum = 0;
    for (int i = 1; i <= static_cast<int>(record.waypoint_count); ++i)
        sum += record.craft_at_waypoint[static_cast<std::size_t>(i)];
    return sum + (record.ground_target == 1 ? 1.0f : 0.0f);
}

namespace {

bool whole_in(float v, float lo, float hi) {
    return v >= lo && v <= hi && v == static_cast<float>(static_cast<int>(v));
}

// Reads one number and stops the program, naming the file, the line and the
// fault, when it is not a whole number in lo..hi; `missing` names it at the
// file's end.
float read_in_range(TextReader& file, const std::string& what, const std::string& missing, float lo, float hi) {
    const int line = file.line();
    const float value = file.read_number(missing);
    if (!whole_in(value, lo, hi))
        fatal(std::string(mission_file) + ", line " + std::to_string(line) + ": " + what + number_text(value) +
              "is out of range");
    return value;
}

}  // namespace

MissionFile read_mission_file() {
    TextReader file(mission_file);
    MissionFile m;
    m.record.wingmen_ready = read_in_range(file, "wingmen", "the number of wingmen", 0, 3);
    m.record.waypoint_count = read_in_range(file, "waypoint count", "the waypoint count", 1, max_waypoints);
    const int n = static_cast<int>(m.record.waypoint_count);
    for (int i = 1; i <= n; ++i) {
        const std::string waypoint = std::to_string(i);
        m.record.craft_at_waypoint[static_cast<std::size_t>(i)] = read_in_range(
            file, "craft at waypoint " + waypoint + ":", "the craft count of waypoint " + waypoint, 0, max_wave);
    }
    const int ground_line = file.line();
    m.record.ground_target = read_in_range(file, "ground target", "the ground target", 0, 2);
    if (m.record.ground_target == 1 && m.record.craft_at_waypoint[1] + 1 > max_wave)
        fatal(std::string(mission_file) + ", line " + std::to_string(ground_line) +
              ": craft at waypoint 1 with its ground target:" + number_text(m.record.craft_at_waypoint[1] + 1) +
              "is out of range");
    m.kind = file.read_text("the mission kind");
    m.kind.erase(m.kind.find_last_not_of(' ') + 1);
    m.record.mission_mode = m.is_campaign() ? 2.0f : 0.0f;
    return m;
}

}  // namespace vx
