// A recording with a fight written as a video, to both containers, and read
// back with FFmpeg's libraries: its length and frame count against the
// recording's virtual time, a frame of the fight against the runner's picture
// of that boundary, and the sound against the boundary that starts the
// first explosion.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "present.h"
#include "programs.h"
#include "recording_text.h"
#include "replay_capture.h"
#include "test_support.h"
#include "video_export.h"

namespace vx {
namespace {

constexpr int fps = 35;
constexpr int rate = 48000;

std::int64_t frame_of(std::int64_t micros) { return (micros * fps + 999'999) / 1'000'000; }

// --- what the runner shows of a recording

// Each boundary's time from the first, the pictures of chosen boundaries as
// 0xRRGGBB at the surface's size, and the boundary that the first
// explosion's sound follows.
struct Reference {
    std::vector<std::int64_t> micros;
    std::map<std::size_t, test::Pixels> pictures;
    std::optional<std::size_t> explosion;
    // The explosion's samples and the rate they are played at.
    std::vector<std::uint8_t> explosion_samples;
    double explosion_rate = 0;
};

class ReferenceView : public HeadlessView {
public:
    ReferenceView(Reference& reference, const std::set<std::size_t>& wanted, HeadlessHost*& host)
        : reference_(reference), wanted_(wanted), host_(host) {}

    bool boundary(const Surface& surface, const ShownPointer&, std::int64_t clock_micros) override {
        if (!first_) first_ = clock_micros;
        const std::size_t index = reference_.micros.size();
        reference_.micros.push_back(clock_micros - *first_);
        if (wanted_.count(index)) {
            const std::array<std::uint32_t, 256> colours = palette_argb(surface);
            test::Pixels& picture = reference_.pictures[index];
            picture.width = surface.width();
            picture.height = surface.height();
            for (int i = 0; i < surface.width() * surface.height(); ++i)
                picture.rgb.push_back(colours[surface.pixels()[i]] & 0xFFFFFFu);
        }
        return true;
    }
    void play_samples(double playback_rate, const std::vector<std::uint8_t>& samples) override {
        if (reference_.explosion || !host_ || !host_->sound_events().back().starts_with("wav EXP.WAV")) return;
        reference_.explosion = reference_.micros.size() - 1;
        reference_.explosion_samples = samples;
        reference_.explosion_rate = playback_rate;
    }
    void program_started(const std::string&) override {}
    void opl_write(int, int) override {}
    void stop_samples() override {}
    void diverged(const std::string&) override {}

private:
    Reference& reference_;
    const std::set<std::size_t>& wanted_;
    HeadlessHost*& host_;
    std::optional<std::int64_t> first_;
};

// The programs of the system, with the host they run on kept for the view.
ProgramFactory keeping_host(HeadlessHost*& host) {
    return [&host](const std::string& name, Host& running) {
        host = dynamic_cast<HeadlessHost*>(&running);
        return make_program(name, running);
    };
}

// The script replayed in a fresh game folder.
Reference run_reference(const std::string& script, const std::set<std::size_t>& wanted = {}) {
    const test::GameFolder folder;
    Reference reference;
    HeadlessHost* host = nullptr;
    ReferenceView view(reference, wanted, host);
    HeadlessOptions options;
    options.view = &view;
    std::istringstream lines(script);
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(lines, out, err, options, "VT_M", keeping_host(host)), 0) << err.str();
    return reference;
}

// --- the video as a player's program reads it

struct ReadBack {
    double duration = 0;
    std::int64_t frames = 0;
    int width = 0, height = 0;
    // The frames asked for as RGB24.
    std::map<std::int64_t, std::vector<std::uint8_t>> rgb;
    // Mono at 48 kHz from the video's start.
    std::vector<float> sound;
};

class Decoding {
public:
    explicit Decoding(const std::string& path) {
        if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return;
        if (avformat_find_stream_info(format_, nullptr) < 0) return;
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVCodecParameters* parameters = format_->streams[i]->codecpar;
            const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
            AVCodecContext*& context = parameters->codec_type == AVMEDIA_TYPE_VIDEO ? video_ : audio_;
            if (!codec || context) continue;
            context = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(context, parameters);
            context->pkt_timebase = format_->streams[i]->time_base;
            if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
            (context == video_ ? video_index_ : audio_index_) = static_cast<int>(i);
        }
    }
    ~Decoding() {
        sws_freeContext(to_rgb_);
        swr_free(&to_float_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        avformat_close_input(&format_);
    }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    bool open() const { return format_ && video_ && audio_; }

    ReadBack read(const std::set<std::int64_t>& wanted) {
        ReadBack r;
        r.duration = static_cast<double>(format_->duration) / AV_TIME_BASE;
        r.width = video_->width;
        r.height = video_->height;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame(format_, packet) >= 0) {
            if (packet->stream_index == video_index_) decode(video_, packet, frame, r, wanted);
            else if (packet->stream_index == audio_index_) decode(audio_, packet, frame, r, wanted);
            av_packet_unref(packet);
        }
        decode(video_, nullptr, frame, r, wanted);
        decode(audio_, nullptr, frame, r, wanted);
        av_frame_free(&frame);
        av_packet_free(&packet);
        return r;
    }

private:
    void decode(AVCodecContext* context, const AVPacket* packet, AVFrame* frame, ReadBack& r,
                const std::set<std::int64_t>& wanted) {
        if (avcodec_send_packet(context, packet) < 0) return;
        while (avcodec_receive_frame(context, frame) == 0) {
            if (context == video_) take_picture(frame, r, wanted);
            else take_sound(frame, r);
            av_frame_unref(frame);
        }
    }
    void take_picture(const AVFrame* frame, ReadBack& r, const std::set<std::int64_t>& wanted) {
        const std::int64_t index = r.frames++;
        if (!wanted.count(index)) return;
        to_rgb_ =
            sws_getCachedContext(to_rgb_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        std::vector<std::uint8_t>& rgb = r.rgb[index];
        rgb.resize(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height) * 3);
        std::uint8_t* rows = rgb.data();
        const int pitch = frame->width * 3;
        sws_scale(to_rgb_, frame->data, frame->linesize, 0, frame->height, &rows, &pitch);
    }
    // Placed at the frame's time, so that the encoder's delay and the
    // container's edits are as a player's program takes them.
    void take_sound(AVFrame* frame, ReadBack& r) {
        if (!to_float_) {
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            swr_alloc_set_opts2(&to_float_, &mono, AV_SAMPLE_FMT_FLT, rate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
            swr_init(to_float_);
        }
        std::vector<float> samples(static_cast<std::size_t>(frame->nb_samples));
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data());
        const int converted = swr_convert(to_float_, &out, frame->nb_samples,
                                          const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        const AVRational base = format_->streams[audio_index_]->time_base;
        const auto start = static_cast<std::int64_t>(
            std::llround(static_cast<double>(frame->best_effort_timestamp) * rate * base.num / base.den));
        for (int i = 0; i < converted; ++i) {
            const std::int64_t at = start + i;
            if (at < 0) continue;
            if (static_cast<std::size_t>(at) >= r.sound.size()) r.sound.resize(static_cast<std::size_t>(at) + 1);
            r.sound[static_cast<std::size_t>(at)] = samples[static_cast<std::size_t>(i)];
        }
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int video_index_ = -1, audio_index_ = -1;
    SwsContext* to_rgb_ = nullptr;
    SwrContext* to_float_ = nullptr;
};

// The PSNR of a decoded frame against a picture scaled to its size by
// whole multiples (the combat view's 640 x 480 in 1280 x 960).
double psnr(const std::vector<std::uint8_t>& rgb, int width, int height, const test::Pixels& picture) {
    double squares = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t want = picture.rgb[static_cast<std::size_t>(
                y * picture.height / height * picture.width + x * picture.width / width)];
            for (int c = 0; c < 3; ++c) {
                const double d = static_cast<double>(rgb[static_cast<std::size_t>((y * width + x) * 3 + c)]) -
                                 static_cast<double>((want >> (16 - 8 * c)) & 0xFF);
                squares += d * d;
            }
        }
    }
    const double mean = squares / (3.0 * width * height);
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The sound's level over [from, to) in seconds.
double rms(const std::vector<float>& sound, double from, double to) {
    const auto a = static_cast<std::size_t>(std::max(0.0, from * rate));
    const auto b = std::min(sound.size(), static_cast<std::size_t>(to * rate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(sound[i]) * sound[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

// Where in the sound, in seconds, the digitised samples played at
// `played_rate` begin: the start, within `around` seconds of `near`, at
// which the sound is most like them (normalised correlation over their
// first quarter second). The game's FM sounds playing beside them are
// nothing like them.
double start_of(const std::vector<float>& sound, const std::vector<std::uint8_t>& samples, double played_rate,
                double near, double around) {
    const int length = rate / 4;
    std::vector<double> voice(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const auto at = static_cast<std::size_t>(i * played_rate / rate);
        voice[static_cast<std::size_t>(i)] = at < samples.size() ? samples[at] - 128.0 : 0.0;
    }
    double best = -2, best_start = 0;
    const auto first = static_cast<std::int64_t>((near - around) * rate);
    const auto last = static_cast<std::int64_t>((near + around) * rate);
    for (std::int64_t start = std::max<std::int64_t>(first, 0); start <= last; start += 12) {
        double product = 0, heard = 0, wanted = 0;
        for (int i = 0; i < length; ++i) {
            const auto at = static_cast<std::size_t>(start + i);
            const double s = at < sound.size() ? sound[at] : 0.0;
            product += s * voice[static_cast<std::size_t>(i)];
            heard += s * s;
            wanted += voice[static_cast<std::size_t>(i)] * voice[static_cast<std::size_t>(i)];
        }
        const double likeness = heard > 0 && wanted > 0 ? product / std::sqrt(heard * wanted) : 0;
        if (likeness > best) {
            best = likeness;
            best_start = static_cast<double>(start) / rate;
        }
    }
    return best_start;
}

// --- the tests

class VideoExport : public ::testing::TestWithParam<std::string> {};

TEST_P(VideoExport, AFightReadsBackAtItsTimeWithItsPicturesAndSound) {
    const test::ScratchFolder scratch;
    const std::string recording = test::read_file(test::recordings_dir / "first_mission_won.txt");
    const Reference full = run_reference(recording);
    ASSERT_TRUE(full.explosion) << "the recording plays no explosion";
    // The recording up to a second after the first explosion.
    const std::size_t explosion = *full.explosion;
    const std::string script = test::script_through(recording, static_cast<std::int64_t>(explosion) + fps);
    // A boundary of the fight just before the explosion, and the frame that
    // shows it first.
    const std::size_t chosen = explosion - 10;
    const Reference reference = run_reference(script, {chosen});
    ASSERT_EQ(reference.explosion, full.explosion);
    const std::int64_t chosen_frame = frame_of(reference.micros[chosen]);
    ASSERT_LT(chosen_frame * 1'000'000, reference.micros[chosen + 1] * fps) << "no frame shows the chosen boundary";

    const std::string output = (scratch.path() / ("fight." + GetParam())).string();
    ExportOptions options;
    options.output = output;
    std::ostringstream out, err;
    {
        const test::GameFolder folder;
        ASSERT_EQ(run_export(options, script, {}, "VT_M", make_program, out, err), 0) << err.str();
    }

    Decoding video(output);
    ASSERT_TRUE(video.open()) << output << " does not read back";
    const ReadBack read = video.read({chosen_frame});
    EXPECT_EQ(read.width, 1280);
    EXPECT_EQ(read.height, 960);

    // Frames at 35 a second through the last boundary's time.
    const std::int64_t last = reference.micros.back();
    EXPECT_EQ(read.frames, last * fps / 1'000'000 + 1);
    EXPECT_NEAR(read.duration, static_cast<double>(last) / 1e6, 1.0 / fps);

    ASSERT_TRUE(read.rgb.count(chosen_frame));
    EXPECT_GE(psnr(read.rgb.at(chosen_frame), read.width, read.height, reference.pictures.at(chosen)), 40.0)
        << "the frame of boundary " << chosen;

    // The sound plays the effects, and the explosion from its boundary on,
    // to within a frame.
    const double bang = static_cast<double>(reference.micros[explosion]) / 1e6;
    EXPECT_GT(rms(read.sound, bang, bang + 0.3), 0.02) << "the fight is not heard";
    const double heard = start_of(read.sound, reference.explosion_samples, reference.explosion_rate, bang, 0.25);
    EXPECT_NEAR(heard, bang, 1.0 / fps) << "the explosion of boundary " << explosion;
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoExport, ::testing::Values("webm", "mp4"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// --- the command line

// The folder's names but the game's own files: what an export left.
std::set<std::string> names_beside_game_files(const std::filesystem::path& folder) {
    const std::set<std::string> game = {"VX.CFG", "PILOT.DAT", "CURRENT.VTX", "CAMP1.VTX", "VORANTEX.sfx",
                                        "S.WAV",  "AFT.WAV",   "REV.WAV",     "EXP.WAV",   "VX.LCK"};
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!game.count(entry.path().filename().string())) names.insert(entry.path().filename().string());
    return names;
}

struct Refused {
    std::vector<std::string> args;
    int status;
    std::string said;
};

// Each is refused with its message before anything is written.
TEST(VideoExportCommand, RefusesWhatItCannotWrite) {
    const std::string recording = (test::recordings_dir / "options_screen.txt").string();
    const std::vector<Refused> cases = {
        {{"--replay", recording, "--export", "out.avi"}, 1, "out.avi must end in .webm or .mp4"},
        {{"--export", "out.webm"}, 2, "--export writes the recording that --replay names"},
        {{"--headless", "--replay", recording, "--export", "out.webm"}, 2, "--replay plays in the window"},
        {{"--replay", recording, "--export", "folder.webm"}, 1, "is there and is not a regular file"},
        {{"--replay", recording, "--export", "link.mp4"}, 1, "is there and is not a regular file"},
        {{"--replay", recording, "--export", "out.webm", "--export-size", "1000x700"},
         2,
         "--export-size: 1000x700 is not 4:3 with even sides"},
        {{"--replay", recording, "--export", "out.webm", "--export-size", "640x"}, 2, "is not WIDTHxHEIGHT"},
        {{"--replay", recording, "--export", recording}, 2, "--export names the file that --replay names"},
    };
    for (const Refused& c : cases) {
        const test::GameFolder folder;
        std::filesystem::create_directory("folder.webm");
        folder.write("kept.mp4", "a player's file");
        std::filesystem::create_symlink("kept.mp4", "link.mp4");
        const test::RunResult result = test::run_executable("VT_M", c.args, "");
        const std::string shown = c.args[c.args.size() - 1];
        EXPECT_EQ(result.status, c.status) << shown << ": " << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << shown << ": " << result.err;
        EXPECT_EQ(folder.read("kept.mp4"), "a player's file") << shown;
        EXPECT_TRUE(std::filesystem::is_symlink("link.mp4")) << shown;
        EXPECT_EQ(names_beside_game_files(folder.path()),
                  (std::set<std::string>{"folder.webm", "kept.mp4", "link.mp4"}))
            << shown;
    }
}

// A file already there is replaced whole by the video, and nothing else is
// left beside it.
TEST(VideoExportCommand, ReplacesAFileWhole) {
    const test::GameFolder folder;
    folder.write("menu.mp4", "an older export");
    const test::RunResult result =
        test::run_executable("VT_M",
                             {"--replay", (test::recordings_dir / "options_screen.txt").string(), "--export",
                              "menu.mp4", "--export-size", "640x480"},
                             "");
    ASSERT_EQ(result.status, 0) << result.err;
    Decoding video((folder.path() / "menu.mp4").string());
    ASSERT_TRUE(video.open());
    const ReadBack read = video.read({});
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_GT(read.frames, 35);
    EXPECT_EQ(names_beside_game_files(folder.path()), (std::set<std::string>{"menu.mp4"}));
    // Off a terminal the progress is a line now and then, the last at the end.
    EXPECT_NE(result.err.find(" boundaries, "), std::string::npos) << result.err;
}

// Ctrl+C ends an export with a video of what was done, and says so.
TEST(VideoExportCommand, AnInterruptKeepsThePlayableVideoSoFar) {
    const test::GameFolder folder;
    test::ChildProcess child(
        "VT_M", {"--replay", (test::recordings_dir / "first_mission_won.txt").string(), "--export", "won.webm"});
    // Under way once its new file has grown.
    const auto under_way = [&folder] {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with(".~won.webm.") && entry.file_size() > 100'000) return true;
        return false;
    };
    ASSERT_TRUE(test::wait_until(under_way)) << "the export did not start";
    child.signal(SIGINT);
    const test::RunResult result = child.finish();
    EXPECT_EQ(result.status, 128 + SIGINT) << result.err;
    EXPECT_NE(result.err.find("stopped by signal 2; "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("won.webm holds the first "), std::string::npos) << result.err;
    Decoding video((folder.path() / "won.webm").string());
    ASSERT_TRUE(video.open()) << "the video so far does not read back";
    const ReadBack read = video.read({});
    EXPECT_GT(read.frames, 0);
    EXPECT_NEAR(read.duration, static_cast<double>(read.frames) / fps, 1.0 / fps);
    EXPECT_EQ(names_beside_game_files(folder.path()), (std::set<std::string>{"won.webm"}));
}

}  // namespace
}  // namespace vx
