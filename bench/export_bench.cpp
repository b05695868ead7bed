// A recording written as a video (--export), on one core: the whole export
// of a fight, and beside it FFmpeg's encoding alone of the same frames and
// sound (read back from the export's own video), so that what is left is the
// game's part: the replay, the window's one pass and the mixer.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "programs.h"
#include "recording_text.h"
#include "test_folders.h"
#include "video_encoder.h"
#include "video_export.h"

namespace {

// The first start of first_mission_won through twelve seconds of its fight.
constexpr int clip_boundaries = 540;

// A recording that cannot be opened reads as an empty string, since the iterators then meet at
// once.
std::string fight_clip() {
    std::ifstream file(std::filesystem::path(VX_TEST_DIR) / "recordings" / "first_mission_won.txt");
    const std::string recording((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return vx::test::script_through(recording, clip_boundaries);
}

// Zero is WebM and any other number MP4. The encode-only benchmark chooses its container by the
// same test, so the two have to change together.
const char* extension(int container) { return container == 0 ? "webm" : "mp4"; }

// Exports the clip in a fresh game folder to `output`; the video's seconds.
double export_clip(const std::string& clip, const std::string& output) {
    // Lives until the return, through both the export and the reading of the video's length. The
    // caller's output path points into its own scratch folder instead.
    const vx::test::GameFolder folder;
    vx::ExportOptions options;
    // The output's name is the only option set here, so its ending is all that tells the export
    // which container is wanted.
    options.output = output;
    std::ostringstream out, err;
    // Zero seconds stands for failure throughout: a failed export and a video that cannot be
    // opened both return it, and the callers test for it.
    if (vx::run_export(options, clip, {}, "VT_M", vx::make_program, out, err) != 0) return 0;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, output.c_str(), nullptr, nullptr) < 0) return 0;
    avformat_find_stream_info(format, nullptr);
    // FFmpeg gives the duration in millionths of a second, so 15400000 becomes 15.4.
    const double seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    avformat_close_input(&format);
    return seconds;
}

void export_fight(benchmark::State& state) {
    const std::string clip = fight_clip();
    const vx::test::ScratchFolder scratch;
    const std::string output = (scratch.path() / (std::string("fight.") + extension(state.range(0)))).string();
    double seconds = 0;
    for (auto _ : state) seconds = export_clip(clip, output);
    // The text does not start with "skipped", so the summary table prints it behind "FAILED: ".
    if (seconds == 0) state.SkipWithError("the export failed");
    // The summary divides the CPU time by this counter: 3 s of CPU for a 15 s video gives 0.2 s
    // per second, a ratio of 0.8 to the quarter second allowed.
    state.counters["seconds"] = seconds;
}
// The argument's name makes this "export_fight/container:0" and "/container:1", the keys by which
// the figures table finds the values.
BENCHMARK(export_fight)->Arg(0)->Arg(1)->ArgName("container")->Unit(benchmark::kMillisecond)->Iterations(1);

// The export's video decoded a frame at a time, as 0xAARRGGBB pixels, and
// its sound as 16-bit samples.
class ReadBack {
public:
    explicit ReadBack(const std::string& path) {
        avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format_, nullptr);
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVCodecParameters* parameters = format_->streams[i]->codecpar;
            // A reference to the member, so that the lines below fill either decoder. Every stream
            // that is not video lands in the sound decoder, so the file is taken to hold one of
            // each.
            AVCodecContext*& context = parameters->codec_type == AVMEDIA_TYPE_VIDEO ? video_ : audio_;
            context = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
            avcodec_parameters_to_context(context, parameters);
            avcodec_open2(context, nullptr, nullptr);
            (parameters->codec_type == AVMEDIA_TYPE_VIDEO ? video_index_ : audio_index_) = static_cast<int>(i);
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
    }
    ~ReadBack() {
        // The converters are made only when a first frame needs them and may still be null here,
        // which these calls accept.
        sws_freeContext(to_argb_);
        swr_free(&to_s16_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        avformat_close_input(&format_);
    }
    ReadBack(const ReadBack&) = delete;
    ReadBack& operator=(const ReadBack&) = delete;

    int width() const { return video_->width; }
    int height() const { return video_->height; }

    // Up to `count` more frames, and the sound that came with them; false
    // at the end.
    bool next(std::size_t count, std::vector<std::vector<std::uint32_t>>& frames, std::vector<std::int16_t>& sound) {
        frames.clear();
        sound.clear();
        // The count is tested before the read, so a full batch does not take a packet from the
        // file and lose it. Sound packets do not count towards the batch.
        while (frames.size() < count && av_read_frame(format_, packet_) >= 0) {
            AVCodecContext* context = packet_->stream_index == video_index_ ? video_ : audio_;
            // One packet may give several frames, so the decoder is emptied before it gets the
            // next packet.
            if (avcodec_send_packet(context, packet_) >= 0)
                while (avcodec_receive_frame(context, frame_) == 0) take(context, frames, sound);
            av_packet_unref(packet_);
        }
        return !frames.empty();
    }

private:
    void take(AVCodecContext* context, std::vector<std::vector<std::uint32_t>>& frames,
              std::vector<std::int16_t>& sound) {
        if (context == video_) {
            // Returns the same converter while size and format stay the same and replaces it when
            // they change, hence the assignment back. BGRA names the order in memory: on a
            // little-endian machine the bytes 30 20 10 FF read as the pixel 0xFF102030.
            to_argb_ = sws_getCachedContext(to_argb_, frame_->width, frame_->height,
                                            static_cast<AVPixelFormat>(frame_->format), frame_->width, frame_->height,
                                            AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            std::vector<std::uint32_t>& pixels =
                frames.emplace_back(static_cast<std::size_t>(frame_->width) * static_cast<std::size_t>(frame_->height));
            auto* rows = reinterpret_cast<std::uint8_t*>(pixels.data());
            // Bytes per row, without padding: 1280 pixels make 5120.
            const int pitch = frame_->width * 4;
            sws_scale(to_argb_, frame_->data, frame_->linesize, 0, frame_->height, &rows, &pitch);
        } else {
            // Made from the first sound frame, which carries the decoder's real layout, format and
            // rate, and kept for the rest because it may hold samples over between calls.
            if (!to_s16_) {
                AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
                swr_alloc_set_opts2(&to_s16_, &mono, AV_SAMPLE_FMT_S16, vx::VideoFormat::sample_rate,
                                    &frame_->ch_layout, static_cast<AVSampleFormat>(frame_->format),
                                    frame_->sample_rate, 0, nullptr);
                swr_init(to_s16_);
            }
            // Room is made for the whole frame, then cut to what was converted: with 960 samples
            // in and 948 out, the last 12 places go again. An error is negative and adds nothing.
            const std::size_t at = sound.size();
            sound.resize(at + static_cast<std::size_t>(frame_->nb_samples));
            auto* out = reinterpret_cast<std::uint8_t*>(sound.data() + at);
            const int converted =
                swr_convert(to_s16_, &out, frame_->nb_samples, const_cast<const std::uint8_t**>(frame_->extended_data),
                            frame_->nb_samples);
            sound.resize(at + static_cast<std::size_t>(std::max(converted, 0)));
        }
        av_frame_unref(frame_);
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    // No packet has stream -1, so a stream that was not found matches none.
    int video_index_ = -1, audio_index_ = -1;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* to_argb_ = nullptr;
    SwrContext* to_s16_ = nullptr;
};

// FFmpeg's encoding alone, through the export's own encoder: the decoding
// of the frames it is fed is not timed.
void export_encode_only(benchmark::State& state) {
    const vx::test::ScratchFolder scratch;
    const std::string source = (scratch.path() / (std::string("fight.") + extension(state.range(0)))).string();
    // Exported once, outside the timed loop, so none of the game's own work counts here.
    const double seconds = export_clip(fight_clip(), source);
    if (seconds == 0) {
        state.SkipWithError("the export failed");
        return;
    }
    const std::string output = (scratch.path() / (std::string("again.") + extension(state.range(0)))).string();
    for (auto _ : state) {
        state.PauseTiming();
        ReadBack video(source);
        vx::VideoFormat format;
        format.container = state.range(0) == 0 ? vx::VideoContainer::webm : vx::VideoContainer::mp4;
        format.width = video.width();
        format.height = video.height();
        std::vector<std::vector<std::uint32_t>> frames;
        std::vector<std::int16_t> sound;
        state.ResumeTiming();
        // Opening the encoder and finishing the file are timed too, as they are part of the whole
        // export this is compared with.
        vx::VideoEncoder encoder(output, format);
        for (;;) {
            state.PauseTiming();
            // Batches of 35 bound the memory, about 164 MiB of pixels at 1280x960, and keep the
            // clock from being stopped for every single frame.
            const bool more = video.next(35, frames, sound);
            state.ResumeTiming();
            if (!more) break;
            for (const std::vector<std::uint32_t>& frame : frames) encoder.add_frame(frame.data());
            encoder.add_samples(sound.data(), sound.size());
        }
        encoder.finish();
    }
    // The same divisor as in export_fight, so the ratio of the two figures is the encoder's share
    // of the export.
    state.counters["seconds"] = seconds;
}
BENCHMARK(export_encode_only)->Arg(0)->Arg(1)->ArgName("container")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
