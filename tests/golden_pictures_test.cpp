// Golden pictures: key screens of the recorded sessions, each at a chosen
// frame boundary, kept as PNG files under golden/ and compared pixel by
// pixel in their colours. A difference writes the replay's picture beside
// them for a person to look at. With VX_UPDATE_GOLDEN=1
// (./build.sh update-golden) the replays write the golden pictures instead,
// for changes that are meant.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "replay_capture.h"

namespace vx {
namespace {

const std::filesystem::path golden_dir = std::filesystem::path(VX_TEST_DIR) / "golden";

struct Golden {
    const char* name;
    const char* recording;
    std::size_t boundary;
};

const Golden goldens[] = {
    {"command_center_menu", "first_mission_won", 26},
    {"options", "options_screen", 56},
    {"mission_preparation", "first_mission_won", 60},
    {"mission_type_menu", "campaign_briefing_and_launch", 46},
    {"campaign_briefing", "campaign_briefing_and_launch", 62},
    {"cockpit_in_a_fight", "death_and_replay", 780},
    {"casualty_prompt", "death_and_replay", 1042},
};

bool updating() {
    const char* update = std::getenv("VX_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

TEST(GoldenPictures, KeyScreensLookAsTheirGoldenPictures) {
    std::map<std::string, std::map<std::size_t, std::filesystem::path>> wanted;
    for (const Golden& g : goldens)
        wanted[g.recording][g.boundary] = (updating() ? golden_dir : test::test_pictures_folder()) /
                                          (std::string(g.name) + (updating() ? ".png" : "-actual.png"));
    for (const auto& [recording, pictures] : wanted) {
        std::string hashes;
        const test::RunResult result = test::replay_recording(recording, hashes, pictures);
        ASSERT_EQ(result.status, 0) << recording << ": " << result.err;
    }
    if (updating()) return;
    for (const Golden& g : goldens) {
        const std::filesystem::path golden = golden_dir / (std::string(g.name) + ".png");
        const std::filesystem::path actual = test::test_pictures_folder() / (std::string(g.name) + "-actual.png");
        const test::Pixels expected = test::read_png(golden), now = test::read_png(actual);
        ASSERT_FALSE(expected.rgb.empty()) << "no golden picture " << golden;
        ASSERT_FALSE(now.rgb.empty()) << "no picture of " << g.recording << " at boundary " << g.boundary;
        std::size_t differing = 0;
        if (expected.width == now.width && expected.height == now.height)
            for (std::size_t i = 0; i < expected.rgb.size(); ++i) differing += expected.rgb[i] != now.rgb[i] ? 1 : 0;
        if (expected.width != now.width || expected.height != now.height || differing > 0) {
            ADD_FAILURE() << g.name << " (" << g.recording << ", boundary " << g.boundary << "): " << differing
                          << " pixels differ from " << golden << "; the replay's picture is " << actual
                          << ". If the change is meant: ./build.sh update-golden";
        } else {
            std::filesystem::remove(actual);
        }
    }
}

}  // namespace
}  // namespace vx
