#pragma once
// The player's own game folder, as the launcher vx starts the game in it:
// vx in the user's data folder (%APPDATA%\vx on Windows). Its first start
// fills it from the delivered data files beside the executable; a file
// already there is never replaced, so pilots, settings and campaign
// progress stay.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// The folder; nothing when the environment names no user data folder.
std::optional<std::filesystem::path> player_folder();

// Makes `folder` and copies into it each delivered file of `data` that it
// does not have: each whole or not at all, into a new file of its own that is then
// renamed into place (a name planted in the folder, a link, is never
// written through). Copies that a launcher ended outright left behind go
// once they are a day old. An empty text, or what went wrong.
std::string fill_player_folder(const std::filesystem::path& folder, const std::filesystem::path& data);

// The arguments with each file named to a host option (--script, --out,
// --record, --frame-hashes, --config, --replay, --check) made absolute from
// the folder the launcher was started in, `from`.
std::vector<std::string> caller_paths(const std::vector<std::string>& args, const std::filesystem::path& from);

}  // namespace vx
