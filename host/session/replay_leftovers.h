#pragma once
// Replay folders that a replay cut short left behind (killed, or the machine
// turned off): removed by the next replay, so that the temporary folder does
// not fill with them.
#include <chrono>
#include <filesystem>

namespace vx {

// Removes every folder of `temp_folder` named as a replay folder is made
// (vx-replay- and six letters of mkdtemp's) that is a real folder, not a
// link, belongs to this user, was last changed more than a day before `now`,
// and that no running game holds: neither its VX.LCK nor the folder itself
// is locked. Links inside are removed, never what they point at. Errors are
// passed over: a folder that cannot be checked or removed stays.
void remove_stale_replay_folders(const std::filesystem::path& temp_folder, std::chrono::system_clock::time_point now);

}  // namespace vx
