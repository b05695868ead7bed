#pragma once
// How large a recording may grow, the same for the recorder that writes one
// and the runner that reads one back, so that every recording the game
// writes replays, and a file sent as a recording cannot make the runner
// hold more than this.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "text_file.h"

namespace vx {

// A carried game file: as large as the game itself reads one.
inline constexpr std::size_t max_carried_file_bytes = max_game_file_size;
// All the game files a recording carries together.
inline constexpr std::size_t max_carried_folder_bytes = 64u << 20;
// A whole recording: the carried files as hex lines and the session. The
// recorder stops adding to a recording that has reached it.
inline constexpr std::size_t max_recording_bytes = std::size_t{1} << 30;
// One line of a script: longer than any the recorder writes (a BLASTER text
// of the largest an environment holds, as character codes).
inline constexpr std::size_t max_script_line_bytes = 1u << 20;
// One line of a frame-hash file: "N PROGRAM HASH" with room to spare.
inline constexpr std::size_t max_frame_hash_line_bytes = 256;

// The size as a player reads it: "4 MiB", "1 GiB".
std::string size_text(std::size_t bytes);

enum class LineRead { line, end, too_long };
// The next line of `in` without its line end, read a byte at a time so that
// a line longer than `most` bytes (a file with no line ends at all) is
// refused after `most` bytes instead of filling the memory. `consumed`
// grows by the bytes read, line end included.
LineRead read_limited_line(std::istream& in, std::string& line, std::size_t most, std::size_t& consumed);

}  // namespace vx
