/*
 * Replays a recorded script through run_headless and saves chosen frames as PNG files while it
 * runs. The hash text goes through a stream buffer that counts finished lines and, at a wanted
 * boundary, draws the host's surface on the spot. The buffer holds a reference to the host
 * pointer, which is null until the program factory fills it in.
 */
#include "replay_capture.h"

#include <ostream>
#include <sstream>
#include <streambuf>

#include "host_headless.h"
#include "png_writer.h"
#include "programs.h"

namespace vx::test {

namespace {

// The frame-hash stream: each line written is one boundary reached, with
// the picture as it is at that boundary.
class BoundaryPictures : public std::streambuf {
public:
    BoundaryPictures(const std::map<std::size_t, std::filesystem::path>& pictures, Host*& host)
        : pictures_(pictures), host_(host) {}
    std::string text;

protected:
    // No put area is set, so characters written to the stream arrive here one by one.
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        text += static_cast<char>(c);
        if (c == '\n') {
            // Counted up before the lookup, so the first newline looks for key 1, not 0.
            const auto picture = pictures_.find(++boundaries_);
            if (picture != pictures_.end() && host_)
                write_picture_png(picture->second.string(), shown_picture(host_->surface()));
        }
        return c;
    }

private:
    const std::map<std::size_t, std::filesystem::path>& pictures_;
    Host*& host_;
    std::size_t boundaries_ = 0;
};

}  // namespace

std::filesystem::path test_pictures_folder() {
    const std::filesystem::path folder = std::filesystem::path(VX_GAME_DIR).parent_path() / "test-pictures";
    std::filesystem::create_directories(folder);
    return folder;
}

RunResult replay_recording(const std::string& name, std::string& frame_hashes,
                           const std::map<std::size_t, std::filesystem::path>& pictures, int hires) {
    GameFolder folder;
    Host* host = nullptr;
    BoundaryPictures buffer(pictures, host);
    std::ostream hashes(&buffer);
    HeadlessOptions options;
    options.frame_hashes = &hashes;
    // Goes ahead of the recording's own lines; a factor of 2 gives "hires 2", 0 adds nothing.
    const std::string mirror = hires > 0 ? "hires " + std::to_string(hires) + "\n" : "";
    std::istringstream script(mirror + read_file(recordings_dir / (name + ".txt")));
    std::ostringstream out, err;
    const auto factory = [&](const std::string& program, Host& running) {
        host = &running;
        return make_program(program, running);
    };
    RunResult result;
    result.status = run_headless(script, out, err, options, "VT_M", factory);
    result.out = out.str();
    result.err = err.str();
    frame_hashes = buffer.text;
    return result;
}

}  // namespace vx::test
