#pragma once
// A video file written through FFmpeg's libraries: frames of ARGB8888
// pixels at a constant rate and one channel of 16-bit sound at 48 kHz,
// encoded and muxed as WebM (VP9 and Opus) or MP4 (H.264 and AAC).
//
// The file is written as a new file beside its name and takes the name only
// when it is finished, so that a file already there is replaced whole, and
// only as a regular file; an export that fails leaves it as it was.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace vx {

enum class VideoContainer { webm, mp4 };

// The container a file name asks for by its extension (.webm or .mp4, of
// any case); none for another.
std::optional<VideoContainer> container_of(const std::string& name);

struct VideoFormat {
    VideoContainer container = VideoContainer::webm;
    // Even sizes (the colour planes are at half of each).
    int width = 1280, height = 960;
    int frames_per_second = 35;
    static constexpr int sample_rate = 48000;
};

// Thrown with a message that names the file and what failed.
class VideoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VideoEncoder {
public:
    // Opens the encoders and the new file beside `name`; VideoError when
    // `name` is something other than a regular file, or an encoder or the
    // file cannot be opened.
    VideoEncoder(const std::string& name, const VideoFormat& format);
    // A file not finished is removed.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The next frame: width x height pixels 0xAARRGGBB, rows `width` apart.
    void add_frame(const std::uint32_t* argb);
    // The next frame the same as the last one.
    void repeat_frame();
    // The next `count` samples of the sound.
    void add_samples(const std::int16_t* samples, std::size_t count);
    // Encodes what is left, closes the file and gives it its name.
    void finish();

    std::int64_t frames() const;

private:
    struct Codecs;
    std::unique_ptr<Codecs> codecs_;
};

}  // namespace vx
