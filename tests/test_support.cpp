/*
 * Runs scripts headless inside the test process and turns what they leave (streams, frame hashes,
 * folder files, PNG pictures) into plain values tests can compare. A replay goes through
 * run_script, then files_of and read_file gather the folder's contents while it still exists.
 * Before any of this, a static object redirects the configuration path.
 */
#include "test_support.h"

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "programs.h"

namespace vx::test {

namespace {

// The tests and every game they start keep their host settings in a folder
// of their own, never in the user's ~/.config.
struct OwnConfigFolder {
    ScratchFolder folder{"vx-config"};
    OwnConfigFolder() { setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1); }
};
// Constructed during static initialisation, so the variable is set before main runs a test and
// child processes inherit it.
const OwnConfigFolder own_config_folder;

}  // namespace

// --- in-process runs

RunResult run_script(const std::string& first_program, const std::string& script, HeadlessOptions options) {
    std::istringstream in(script);
    std::ostringstream out, err;
    RunResult result;
    result.status = run_headless(in, out, err, options, first_program, make_program);
    result.out = out.str();
    result.err = err.str();
    return result;
}

HeadlessReplay replay_in_fresh_folder(const std::string& script) {
    // Must precede the run, which works in the current directory, and outlive files_of below.
    const GameFolder folder;
    std::ostringstream hashes;
    HeadlessOptions options;
    options.frame_hashes = &hashes;
    HeadlessReplay replay;
    replay.run = run_script("VT_M", script, options);
    replay.frame_hashes = hashes.str();
    replay.files = files_of(folder.path());
    return replay;
}

std::map<std::string, std::string> files_of(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    // Not recursive: subfolders are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\n\nb\n" gives "a", "", "b".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

Pixels read_png(const std::filesystem::path& path) {
    Pixels p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Set before PNG_IMAGE_SIZE, which depends on it: three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // Width and height are still 0 if decoding fails here.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    // Bytes 0x12, 0x34, 0x56 become 0x123456.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        p.rgb.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return p;
}

}  // namespace vx::test
