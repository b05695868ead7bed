#include "campaign_progress.h"

#include <algorithm>

#include "control.h"
#include "number_text.h"
#include "rounding.h"
#include "text_file.h"

namespace vx {

float read_current_mission() {
    TextReader file(current_mission_file);
    const float mission = file.read_number("the number of the next mission");
    // Anything else would be looked up in CAMP1.VTX, and found, if at all,
    // among the words of some briefing.
    if (!(mission >= first_campaign_mission && mission <= last_campaign_mission &&
          static_cast<float>(round_even(mission)) == mission))
        fatal(std::string(current_mission_file) + ":" + number_text(mission) +
              "is not a campaign mission number (a whole number from" + number_text(first_campaign_mission) + "to" +
              number_digits(last_campaign_mission) + ")");
    return mission;
}

void advance_campaign(float targets_destroyed, float target_count) {
    float mission = read_current_mission();
    if (targets_destroyed == target_count) mission = std::min(mission + 1, last_campaign_mission);
    TextWriter file(current_mission_file, TextWriter::Mode::rewrite);
    file.write_number(mission);
    file.close();
}

}  // namespace vx
