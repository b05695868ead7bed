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
    for (int i = 1; i <= n && i <= max_waypoints; ++i) file.write_number(m.craft_at_waypoint[static_cast<std::size_t>(i)]);
    file.write_number(m.ground_target);
    file.write_text(m.mission_mode == 2 ? "CAMPAIGN" : "REGULAR");
    file.close();
}

float MissionFile::target_count() const {
    float sum = 0;
    for (int i = 1; i <= static_cast<int>(record.waypoint_count); ++i) sum += record.craft_at_waypoint[static_cast<std::size_t>(i)];
    return sum + (record.ground_target == 1 ? 1.0f : 0.0f);
}

namespace {

[[noreturn]] void reject(const std::string& what, float value) {
    fatal(std::string(mission_file) + ": " + what + number_text(value) + "is out of range");
}

bool whole_in(float v, float lo, float hi) { return v >= lo && v <= hi && v == static_cast<float>(static_cast<int>(v)); }

}  // namespace

MissionFile read_mission_file() {
    TextReader file(mission_file);
    MissionFile m;
    m.record.wingmen_ready = file.read_number();
    if (!whole_in(m.record.wingmen_ready, 0, 3)) reject("wingmen", m.record.wingmen_ready);
    m.record.waypoint_count = file.read_number();
    if (!whole_in(m.record.waypoint_count, 1, max_waypoints)) reject("waypoint count", m.record.waypoint_count);
    const int n = static_cast<int>(m.record.waypoint_count);
    for (int i = 1; i <= n; ++i) {
        const float craft = file.read_number();
        if (!whole_in(craft, 0, max_wave)) reject("craft at waypoint " + std::to_string(i) + ":", craft);
        m.record.craft_at_waypoint[static_cast<std::size_t>(i)] = craft;
    }
    m.record.ground_target = file.read_number();
    if (!whole_in(m.record.ground_target, 0, 2)) reject("ground target", m.record.ground_target);
    if (m.record.ground_target == 1 && m.record.craft_at_waypoint[1] + 1 > max_wave)
        reject("craft at waypoint 1 with its ground target:", m.record.craft_at_waypoint[1] + 1);
    m.kind = file.read_text();
    m.record.mission_mode = m.is_campaign() ? 2.0f : 0.0f;
    return m;
}

}  // namespace vx
