#include "video_export.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "audio_mixer.h"
#include "end_signals.h"
#include "replay_window.h"
#include "video_encoder.h"
#include "window_frame.h"

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int frames_per_second = 35;
constexpr std::int64_t micros_per_second = 1'000'000;

// "1:23" of a time in microseconds.
std::string minutes_and_seconds(std::int64_t micros) {
    const std::int64_t seconds = micros / micros_per_second;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// How far the export is, on standard error: a bar redrawn in place on a
// terminal, else a line every ten seconds.
class ExportProgress {
public:
    ExportProgress(std::ostream& err, bool bar, std::int64_t total)
        : err_(err), bar_(bar), total_(std::max<std::int64_t>(total, 1)) {}

    void update(std::int64_t boundaries, std::int64_t video_micros) {
        const Clock::time_point now = Clock::now();
        if (now < next_) return;
        next_ = now + (bar_ ? std::chrono::milliseconds(100) : std::chrono::seconds(10));
        if (bar_) err_ << '\r';
        err_ << line(boundaries, video_micros, now);
        if (!bar_) err_ << '\n';
        err_ << std::flush;
    }
    // The last state, on a line of its own.
    void end(std::int64_t boundaries, std::int64_t video_micros) {
        if (bar_) err_ << '\r';
        err_ << line(boundaries, video_micros, Clock::now()) << '\n' << std::flush;
    }

private:
    std::string line(std::int64_t boundaries, std::int64_t video_micros, Clock::time_point now) const {
        const std::int64_t total = std::max(total_, boundaries);
        constexpr std::int64_t width = 30;
        const std::int64_t filled = boundaries * width / total;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::ostringstream text;
        text << '[';
        for (std::int64_t i = 0; i < width; ++i) text << (i < filled ? '#' : '-');
        text << "] " << boundaries << '/' << total << " boundaries, " << minutes_and_seconds(video_micros)
             << " of video, " << std::fixed << std::setprecision(1)
             << (seconds > 0 ? static_cast<double>(video_micros) / 1e6 / seconds : 0.0) << "x real time";
        return text.str();
    }

    std::ostream& err_;
    bool bar_;
    std::int64_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point next_ = start_;
};

// The boundaries a script runs, as its run lines count them (the
// recordings the window writes run by them alone): the progress's total.
std::int64_t script_boundaries(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    // The first boundary comes before the first command.
    std::int64_t total = 1;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command;
        std::int64_t count = 0;
        if (words >> command && command == "run" && words >> count && count > 0) total += count;
    }
    return total;
}

// The view of the run that writes the video.
class VideoExport : public HeadlessView {
public:
    VideoExport(VideoEncoder& encoder, int width, int height, ExportProgress& progress)
        : encoder_(encoder), frame_(width, height), progress_(progress), mixer_(VideoFormat::sample_rate) {}

    bool boundary(const Surface& surface, const ShownPointer& pointer, std::int64_t clock_micros) override {
        // The virtual clock's steps, but those of a clock set anew, as the
        // window's replay waits them.
        const std::int64_t step = last_micros_ ? clock_micros - *last_micros_ : 0;
        last_micros_ = clock_micros;
        if (step > 0 && step <= longest_replay_step_micros) video_micros_ += step;
        // Up to here the sound is what followed the last boundary, and the
        // frames show its picture.
        sound_until(video_micros_);
        if (drawn_) frames_before(video_micros_);
        picture_ =
            &frame_.draw(surface, pointer.shown ? std::optional<PlanePoint>({pointer.x, pointer.y}) : std::nullopt);
        drawn_ = true;
        picture_added_ = false;
        ++boundaries_;
        progress_.update(boundaries_, video_micros_);
        return true;
    }
    void program_started(const std::string&) override {}
    void opl_write(int reg, int value) override { mixer_.opl_write(reg, value); }
    void play_samples(double playback_rate, const std::vector<std::uint8_t>& samples) override {
        mixer_.play_samples(samples, playback_rate);
    }
    void stop_samples() override { mixer_.stop_samples(); }
    void diverged(const std::string&) override {}

    // The last boundary's picture for one frame at least, and the sound to
    // the video's end.
    void finish() {
        if (drawn_) frames_before(video_micros_ + 1);
        sound_until(frame_time(frames_));
        encoder_.finish();
        progress_.end(boundaries_, video_micros_);
    }
    std::int64_t video_micros() const { return frame_time(frames_); }

private:
    static std::int64_t frame_time(std::int64_t frame) { return frame * micros_per_second / frames_per_second; }

    // Every frame due before `micros`, with the picture drawn last.
    void frames_before(std::int64_t micros) {
        for (; frame_time(frames_) < micros; ++frames_) {
            if (picture_added_) encoder_.repeat_frame();
            else encoder_.add_frame(picture_->data());
            picture_added_ = true;
        }
    }
    // The mixer's samples up to the time `micros`.
    void sound_until(std::int64_t micros) {
        const std::int64_t until = micros * VideoFormat::sample_rate / micros_per_second;
        while (samples_ < until) {
            const auto count = static_cast<int>(std::min<std::int64_t>(until - samples_, block_));
            mixer_.render(block_samples_.data(), count);
            encoder_.add_samples(block_samples_.data(), static_cast<std::size_t>(count));
            samples_ += count;
        }
    }

    static constexpr int block_ = 4096;
    VideoEncoder& encoder_;
    WindowFrame frame_;
    ExportProgress& progress_;
    AudioMixer mixer_;
    std::vector<std::int16_t> block_samples_ = std::vector<std::int16_t>(block_);
    const std::vector<std::uint32_t>* picture_ = nullptr;
    bool drawn_ = false;
    // Whether the picture drawn last is in the video already.
    bool picture_added_ = false;
    std::optional<std::int64_t> last_micros_;
    std::int64_t video_micros_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t samples_ = 0;
    std::int64_t boundaries_ = 0;
};

}  // namespace

int run_export(const ExportOptions& options, const std::string& script, HeadlessOptions headless,
               const std::string& first_program, const ProgramFactory& factory, std::ostream& out, std::ostream& err) {
    VideoFormat format;
    const std::optional<VideoContainer> container = container_of(options.output);
    if (!container) {
        err << first_program << ": --export: " << options.output << " must end in .webm or .mp4\n";
        return 1;
    }
    format.container = *container;
    format.width = options.width;
    format.height = options.height;
    format.frames_per_second = frames_per_second;
    try {
        VideoEncoder encoder(options.output, format);
        ExportProgress progress(err, options.progress_bar, script_boundaries(script));
        VideoExport view(encoder, options.width, options.height, progress);
        headless.view = &view;
        if (options.hires) {
            const HiresFactors factors = hires_factors(options.width, options.height);
            headless.hires = {factors.low, factors.high};
        }
        std::istringstream lines(script);
        const int status = run_headless(lines, out, err, headless, first_program, factory);
        const int signal = ending_signal();
        // A replay that failed leaves no video (and a file there as it was).
        if (status != 0 && !signal) return status;
        view.finish();
        if (signal)
            err << first_program << ": stopped by signal " << signal << "; " << options.output << " holds the first "
                << minutes_and_seconds(view.video_micros()) << " of the recording\n";
        return status;
    } catch (const VideoError& error) {
        err << first_program << ": " << error.what() << '\n';
        return 1;
    }
}

}  // namespace vx
