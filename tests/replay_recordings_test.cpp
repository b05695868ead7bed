// Recorded sessions replayed frame for frame: each recording under
// recordings/ must show, at every frame boundary, the picture its .hashes
// file holds. A difference names the recording, the boundary and the program.
// With VX_UPDATE_RECORDINGS=1 (./build.sh update-recordings) the replays
// write the .hashes files instead, for changes that are meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "replay_capture.h"
#include "test_support.h"

namespace vx {
namespace {

using test::lines_of;

using test::read_file;

using test::recordings_dir;

std::vector<std::string> recording_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(recordings_dir))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What differs between two lines "N PROGRAM HASH" of the same boundary.
std::string difference(const std::string& recorded, const std::string& replayed) {
    std::istringstream r(recorded), n(replayed);
    std::string number, program, hash, now_number, now_program, now_hash;
    r >> number >> program >> hash;
    n >> now_number >> now_program >> now_hash;
    if (program != now_program)
        return "at boundary " + number + " the recording runs " + program + ", the replay " + now_program;
    return "the picture at boundary " + number + " of " + program + " differs (recorded " + hash + ", now " + now_hash +
           ")";
}

class Recordings : public ::testing::TestWithParam<std::string> {};

TEST(RecordingsFolder, HoldsTheSessionsWithTheirHashes) {
    const std::vector<std::string> names = recording_names();
    for (const char* expected :
         {"campaign_briefing_and_launch", "death_and_replay", "first_mission_won", "options_screen"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

TEST_P(Recordings, ReplayShowsTheRecordedFrames) {
    const std::string name = GetParam();
    const std::filesystem::path hashes_path = recordings_dir / (name + ".hashes");
    std::string hashes;
    const test::RunResult result = test::replay_recording(name, hashes);
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;

    if (const char* update = std::getenv("VX_UPDATE_RECORDINGS"); update && std::string(update) == "1") {
        std::ofstream(hashes_path, std::ios::binary | std::ios::trunc) << hashes;
        std::cout << "updated " << hashes_path.filename().string() << '\n';
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(hashes_path)) << name << ": no " << hashes_path.filename().string();
    const std::vector<std::string> expected = lines_of(read_file(hashes_path));
    const std::vector<std::string> replayed = lines_of(hashes);
    for (std::size_t i = 0; i < std::min(expected.size(), replayed.size()); ++i) {
        if (expected[i] == replayed[i]) continue;
        // The differing frame and the one before it, for a person to look at.
        std::map<std::size_t, std::filesystem::path> pictures;
        for (std::size_t boundary = std::max<std::size_t>(i, 1); boundary <= i + 1; ++boundary)
            pictures[boundary] = test::test_pictures_folder() / (name + "-" + std::to_string(boundary) + "-actual.png");
        std::string again;
        test::replay_recording(name, again, pictures);
        std::string shown;
        for (const auto& [boundary, path] : pictures) shown += " " + path.string();
        FAIL() << name << ": " << difference(expected[i], replayed[i])
               << "; every boundary before it matches. The replay's pictures:" << shown
               << ". If the change is meant: ./build.sh update-recordings";
    }
    EXPECT_EQ(replayed.size(), expected.size())
        << name << ": the replay reached " << replayed.size() << " boundaries, the recording " << expected.size();
}

// The hi-res mirror draws beside the surface and never on it: with it on
// from the start, every boundary shows the recorded frame.
TEST_P(Recordings, ReplayWithTheHiresMirrorShowsTheSameFrames) {
    const std::string name = GetParam();
    std::string hashes;
    const test::RunResult result = test::replay_recording(name, hashes, {}, 3);
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    const std::string expected = read_file(recordings_dir / (name + ".hashes"));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(hashes == expected) << name << ": the frames differ with the mirror on";
}

INSTANTIATE_TEST_SUITE_P(Sessions, Recordings, ::testing::ValuesIn(recording_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vx
