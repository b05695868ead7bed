#include "video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform.h"

namespace vx {

namespace {

std::string av_text(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// The muxer's writes and seeks, on the new file.
int write_packet(void* file, std::uint8_t* data, int size) {
    return std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(file)) ==
                   static_cast<std::size_t>(size)
               ? size
               : AVERROR(EIO);
}

std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<std::FILE*>(opaque);
    if (whence == AVSEEK_SIZE) {
        const long here = std::ftell(file);
        if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return AVERROR(EIO);
        const long size = std::ftell(file);
        return std::fseek(file, here, SEEK_SET) == 0 && size >= 0 ? size : AVERROR(EIO);
    }
    if (std::fseek(file, static_cast<long>(offset), whence & ~AVSEEK_FORCE) != 0) return AVERROR(EIO);
    const long at = std::ftell(file);
    return at < 0 ? AVERROR(EIO) : at;
}

// The encoders and their settings for each container, the fastest each has
// on one core: the frames are the game's flat colours and few moving
// pixels, which keep a high quality even so (at least 44 dB of PSNR in each
// frame of a fight, against a lossless export).
struct CodecChoice {
    const char* video;
    const char* audio;
    std::int64_t audio_bit_rate;
    std::vector<std::pair<const char*, const char*>> video_options;
};

CodecChoice codec_choice(VideoContainer container) {
    if (container == VideoContainer::webm)
        return {"libvpx-vp9",
                "libopus",
                96000,
                {{"deadline", "realtime"},
                 {"cpu-used", "8"},
                 {"crf", "24"},
                 {"aq-mode", "0"},
                 {"static-thresh", "1000"},
                 {"lag-in-frames", "0"}}};
    return {"libx264", "aac", 128000, {{"preset", "ultrafast"}, {"crf", "18"}}};
}

}  // namespace

std::optional<VideoContainer> container_of(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t separator = platform::last_separator(name);
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::nullopt;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "webm") return VideoContainer::webm;
    if (extension == "mp4") return VideoContainer::mp4;
    return std::nullopt;
}

struct VideoEncoder::Codecs {
    std::string name, temporary;
    std::FILE* file = nullptr;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    SwsContext* to_yuv = nullptr;
    SwrContext* to_audio = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    // Samples not yet a whole frame of the audio encoder.
    std::vector<std::int16_t> pending;
    std::int64_t frames = 0, samples = 0;
    bool finished = false;

    ~Codecs() {
        sws_freeContext(to_yuv);
        swr_free(&to_audio);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
        avformat_free_context(format);
        if (file) std::fclose(file);
        platform::Failure ignored;
        if (!finished && !temporary.empty()) platform::remove_file(temporary, ignored);
    }

    [[noreturn]] void fail(const std::string& what, int error) const {
        throw VideoError("cannot write " + name + ": " + what + (error < 0 ? ": " + av_text(error) : std::string()));
    }
    void check(int result, const char* what) const {
        if (result < 0) fail(what, result);
    }

    AVCodecContext* open_codec(const char* encoder, AVMediaType type) {
        const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
        if (!codec || codec->type != type) fail(std::string("this system's FFmpeg has no encoder ") + encoder, 0);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context) fail("out of memory", 0);
        context->thread_count = 1;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return context;
    }

    AVStream* add_stream(AVCodecContext* context) {
        AVStream* stream = avformat_new_stream(format, nullptr);
        if (!stream) fail("out of memory", 0);
        check(avcodec_parameters_from_context(stream->codecpar, context), "the stream's parameters");
        stream->time_base = context->time_base;
        return stream;
    }

    void open_video(const VideoFormat& f, const CodecChoice& choice) {
        video = open_codec(choice.video, AVMEDIA_TYPE_VIDEO);
        video->width = f.width;
        video->height = f.height;
        video->time_base = AVRational{1, f.frames_per_second};
        video->framerate = AVRational{f.frames_per_second, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        // A key frame every five seconds, for seeking.
        video->gop_size = 5 * f.frames_per_second;
        video->color_range = AVCOL_RANGE_MPEG;
        video->colorspace = AVCOL_SPC_SMPTE170M;
        video->color_primaries = AVCOL_PRI_SMPTE170M;
        video->color_trc = AVCOL_TRC_SMPTE170M;
        for (const auto& [key, value] : choice.video_options)
            check(av_opt_set(video->priv_data, key, value, 0), "the video encoder's options");
        check(avcodec_open2(video, nullptr, nullptr), "the video encoder");
        video_stream = add_stream(video);
        picture = av_frame_alloc();
        if (!picture) fail("out of memory", 0);
        picture->format = video->pix_fmt;
        picture->width = f.width;
        picture->height = f.height;
        check(av_frame_get_buffer(picture, 0), "a frame");
        to_yuv = sws_getContext(f.width, f.height, AV_PIX_FMT_BGRA, f.width, f.height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                nullptr, nullptr, nullptr);
        if (!to_yuv) fail("the colour conversion", 0);
        const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(to_yuv, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    }

    void open_audio(const CodecChoice& choice) {
        audio = open_codec(choice.audio, AVMEDIA_TYPE_AUDIO);
        const AVCodec* codec = audio->codec;
        audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        audio->sample_rate = VideoFormat::sample_rate;
        audio->time_base = AVRational{1, VideoFormat::sample_rate};
        audio->bit_rate = choice.audio_bit_rate;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        check(av_channel_layout_copy(&audio->ch_layout, &mono), "the sound's channels");
        check(avcodec_open2(audio, nullptr, nullptr), "the sound encoder");
        audio_stream = add_stream(audio);
        sound = av_frame_alloc();
        if (!sound) fail("out of memory", 0);
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        sound->nb_samples = audio->frame_size;
        check(av_channel_layout_copy(&sound->ch_layout, &mono), "the sound's channels");
        check(av_frame_get_buffer(sound, 0), "a sound frame");
        check(swr_alloc_set_opts2(&to_audio, &mono, audio->sample_fmt, audio->sample_rate, &mono, AV_SAMPLE_FMT_S16,
                                  VideoFormat::sample_rate, 0, nullptr),
              "the sound's conversion");
        check(swr_init(to_audio), "the sound's conversion");
    }

    // Writes the packets the encoder has ready.
    void drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            check(received, "encoding");
            // Each frame lasts one frame (the last one too, which MP4's edit
            // list would cut without it).
            if (codec == video && packet->duration == 0) packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(format, packet), "writing");
        }
    }
    void encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        check(avcodec_send_frame(codec, frame), "encoding");
        drain(codec, stream);
    }

    // One frame of the audio encoder from the first frame_size samples
    // pending.
    void encode_sound() {
        check(av_frame_make_writable(sound), "a sound frame");
        const auto* in = reinterpret_cast<const std::uint8_t*>(pending.data());
        check(swr_convert(to_audio, sound->data, sound->nb_samples, &in, sound->nb_samples), "the sound's conversion");
        sound->pts = samples;
        samples += sound->nb_samples;
        pending.erase(pending.begin(), pending.begin() + sound->nb_samples);
        encode(audio, audio_stream, sound);
    }
};

VideoEncoder::VideoEncoder(const std::string& name, const VideoFormat& format) : codecs_(std::make_unique<Codecs>()) {
    // The libraries' own notes (versions, statistics) would break the
    // progress's lines: only their errors are said.
    av_log_set_level(AV_LOG_ERROR);
    Codecs& c = *codecs_;
    c.name = name;
    c.width = format.width;
    c.height = format.height;
    // Replaced only whole, and only where it is a regular file.
    if (const std::optional<platform::FileInfo> there = platform::info_of(name);
        there && there->kind != platform::FileInfo::Kind::file)
        throw VideoError(name + " is there and is not a regular file; choose another name");
    const std::size_t separator = platform::last_separator(name);
    const std::string folder = separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
    platform::Failure failure;
    platform::File made =
        platform::create_temporary_file(folder + ".~" + name.substr(folder.size()) + ".", c.temporary, failure);
    if (!made.is_open()) throw VideoError("cannot write " + name + ": " + failure.text);
    c.file = made.to_stream("w+b");
    if (!c.file) c.fail("cannot open the new file", 0);

    const CodecChoice choice = codec_choice(format.container);
    c.check(avformat_alloc_output_context2(&c.format, nullptr,
                                           format.container == VideoContainer::webm ? "webm" : "mp4", nullptr),
            "the container");
    constexpr int io_buffer = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer));
    if (!buffer) c.fail("out of memory", 0);
    c.io = avio_alloc_context(buffer, io_buffer, 1, c.file, nullptr, write_packet, seek);
    if (!c.io) {
        av_free(buffer);
        c.fail("out of memory", 0);
    }
    c.format->pb = c.io;
    c.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    c.packet = av_packet_alloc();
    if (!c.packet) c.fail("out of memory", 0);
    c.open_video(format, choice);
    c.open_audio(choice);
    c.check(avformat_write_header(c.format, nullptr), "the header");
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::add_frame(const std::uint32_t* argb) {
    Codecs& c = *codecs_;
    // A buffer of its own (from the frame pool), as the encoder may still
    // hold the last one.
    av_frame_unref(c.picture);
    c.picture->format = c.video->pix_fmt;
    c.picture->width = c.width;
    c.picture->height = c.height;
    c.check(av_frame_get_buffer(c.picture, 0), "a frame");
    const auto* rows = reinterpret_cast<const std::uint8_t*>(argb);
    const int pitch = c.width * 4;
    sws_scale(c.to_yuv, &rows, &pitch, 0, c.height, c.picture->data, c.picture->linesize);
    repeat_frame();
}

void VideoEncoder::repeat_frame() {
    Codecs& c = *codecs_;
    c.picture->pts = c.frames++;
    c.encode(c.video, c.video_stream, c.picture);
}

void VideoEncoder::add_samples(const std::int16_t* samples, std::size_t count) {
    Codecs& c = *codecs_;
    c.pending.insert(c.pending.end(), samples, samples + count);
    while (c.pending.size() >= static_cast<std::size_t>(c.sound->nb_samples)) c.encode_sound();
}

void VideoEncoder::finish() {
    Codecs& c = *codecs_;
    // The last samples: a short frame where the encoder takes one (the
    // container then knows where the sound ends), else a whole frame with
    // silence after them.
    if (!c.pending.empty()) {
        if (c.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
            av_frame_unref(c.sound);
            c.sound->format = c.audio->sample_fmt;
            c.sound->sample_rate = c.audio->sample_rate;
            c.sound->nb_samples = static_cast<int>(c.pending.size());
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            c.check(av_channel_layout_copy(&c.sound->ch_layout, &mono), "the sound's channels");
            c.check(av_frame_get_buffer(c.sound, 0), "a sound frame");
        } else {
            c.pending.resize(static_cast<std::size_t>(c.sound->nb_samples), 0);
        }
        c.encode_sound();
    }
    c.encode(c.video, c.video_stream, nullptr);
    c.encode(c.audio, c.audio_stream, nullptr);
    c.check(av_write_trailer(c.format), "the end of the file");
    avio_flush(c.io);
    const bool written = std::fflush(c.file) == 0 && std::ferror(c.file) == 0;
    const bool closed = std::fclose(c.file) == 0;
    c.file = nullptr;
    if (!written || !closed) c.fail("the disk", AVERROR(EIO));
    platform::Failure failure;
    if (!platform::rename_over(c.temporary, c.name, failure)) c.fail(failure.text, 0);
    c.finished = true;
}

std::int64_t VideoEncoder::frames() const { return codecs_->frames; }

}  // namespace vx
