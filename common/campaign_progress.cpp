#include "campaign_progress.h"

#include <algorithm>

#include "text_file.h"

namespace vx {

float read_current_mission() {
    TextReader file(current_mission_file);
    return file.read_number("the number of the next mission");
}

void advance_campaign(float targets_destroyed, float target_count) {
    float mission = read_current_mission();
    if (targets_destroyed == target_count) mission = std::min(mission + 1, last_campaign_mission);
    TextWriter file(current_mission_file, TextWriter::Mode::rewrite);
    file.write_number(mission);
    file.close();
}

}  // namespace vx
