#pragma once
// A recorded session replayed headless in a fresh game folder, with the
// picture of chosen frame boundaries written as PNG files: for golden
// pictures, and to show a replay's first differing frame.
#include <filesystem>
#include <map>
#include <string>

#include "test_support.h"

namespace vx::test {

inline const std::filesystem::path recordings_dir = std::filesystem::path(VX_TEST_DIR) / "recordings";

// Where the tests write pictures for a person to look at.
std::filesystem::path test_pictures_folder();

// Replays recordings/NAME.txt; `frame_hashes` gets its frame-hash lines, and
// the picture at each boundary of `pictures` (counted from 1) is written to
// the path it maps to. With a hires factor the drawing is mirrored at it from
// the start, and the pictures are the hi-res ones.
RunResult replay_recording(const std::string& name, std::string& frame_hashes,
                           const std::map<std::size_t, std::filesystem::path>& pictures = {}, int hires = 0);

}  // namespace vx::test
