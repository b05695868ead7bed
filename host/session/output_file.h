#pragma once
// The files a script writes (screenshots and text dumps). A script may come
// from anyone (a shared recording is one), so what it writes is held to
// plain names in the output folder: never a game file, never through a link.
#include <cstdio>
#include <string>

namespace vx {

// Why a script may not write a file of this name, or empty when it may. A
// name is plain: no folder separator, no leading dot (so neither "." nor
// ".."), no control character; and it is none of the game's own files in
// any case of its letters (the delivered files, the settings, pilot, mission
// and campaign files, pilot records, the folder lock).
std::string output_name_fault(const std::string& name);

// Opens `name` in `folder` for writing from its start: a new file, or a
// regular file of that one name, emptied. A link (even one to nothing), a
// folder, a device or a file with a second name in its place is left alone.
// Null with `error` set when the file cannot be opened so.
std::FILE* open_output_file(const std::string& folder, const std::string& name, std::string& error);

// Closes a file of open_output_file; false with `error` set when what was
// written did not all reach the file (a full disk).
bool close_output_file(std::FILE* file, const std::string& path, std::string& error);

// folder/name, as messages show it.
std::string output_path(const std::string& folder, const std::string& name);

}  // namespace vx
