/*
 * Drives the system from a text script and records what it plays, with a virtual clock in place of
 * real time. The constructor takes the setup lines and starts the session; from then on
 * reach_boundary moves the clock, shows and checks the frame, and reads commands once they are
 * due. Lines waiting in pending_ go before those of the script stream. An end noticed here, at
 * whatever depth, is thrown as SystemEnd carrying the exit status. run_headless wraps all this and
 * checks the output stream last, since a failed write overrides the status.
 */
#include "host_headless.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <ostream>

#include "control.h"
#include "end_signals.h"
#include "output_file.h"
#include "recording_limits.h"
#include "script_line.h"

namespace vx {

// The options' hi-res factors are applied before the setup lines, so that a script's own `hires`
// can replace them. The carried folder must be whole before enter_folder gets it, and the session
// starts only after that folder is ready.
HeadlessHost::HeadlessHost(std::istream& script, std::ostream& out, std::ostream& err, HeadlessOptions options)
    : SessionHost({options.seed, options.record, options.frame_hashes}),
      script_(script),
      out_(out),
      err_(err),
      options_(std::move(options)),
      clock_(options_.start_ticks) {
    if (options_.hires) mirror_hires(options_.hires->first, options_.hires->second);
    if (options_.script_header) take_header();
    header_done_ = true;
    check_files_whole();
    if (!carried_.folder().empty() && options_.enter_folder) {
        const std::string error = options_.enter_folder(carried_.folder());
        if (!error.empty()) {
            err_ << error << '\n' << std::flush;
            throw SystemEnd{2};
        }
    }
    if (options_.check) check_.emplace(*options_.check);
    start_session();
}

// The pointer goes to the middle of the plane, where the window host puts
// it too.
void HeadlessHost::centre_pointer() {
    // With this flag set, show_boundary takes y as it stands instead of scaling it by the surface
    // height.
    pointer_on_plane_ = true;
    pointer_x_ = pointer_reset_x;
    pointer_y_ = pointer_reset_y;
}

void HeadlessHost::opl_write(int reg, int value) {
    opl_writes_.emplace_back(reg, value);
    if (options_.view) options_.view->opl_write(reg, value);
}

void HeadlessHost::stop_samples() {
    samples_playing_ = false;
    if (options_.view) options_.view->stop_samples();
}

void HeadlessHost::fm_effect_started(int effect) { sound_events_.push_back("fm " + std::to_string(effect)); }

void HeadlessHost::play_samples(const std::string& name, int requested_rate, double playback_rate,
                                std::vector<std::uint8_t> samples) {
    sound_events_.push_back("wav " + name + " " + std::to_string(requested_rate));
    if (options_.view) options_.view->play_samples(playback_rate, samples);
    // Moved only now, as the view above still reads the buffer.
    last_samples_ = std::move(samples);
    last_playback_rate_ = playback_rate;
    samples_playing_ = true;
}

// The product wraps modulo 2^32. The multiplier is odd, so tick counts that differ in their low 32
// bits give different seeds.
std::uint32_t HeadlessHost::seed_from_clock() { return static_cast<std::uint32_t>(clock_ticks()) * 2654435761u; }

void HeadlessHost::program_starting(const std::string& name) {
    out_ << "started " << name << '\n' << std::flush;
    if (options_.view) options_.view->program_started(name);
}

void HeadlessHost::show_fatal(const std::string& message) { err_ << message << '\n' << std::flush; }

// --- the script

void HeadlessHost::reach_boundary(BoundaryKind kind) {
    // Unwound from here, the run clears away what it made.
    if (const int signal = ending_signal()) throw SystemEnd{128 + signal};
    // The clock moves first because the view is given its time. Commands come last, so the frame
    // shown and checked is the one from before they act.
    clock_.advance(kind);
    ++boundaries_;
    show_boundary();
    if (commands_due()) take_commands();
}

// The view shows the boundary before it is checked, so that a frame that
// differs is the one in view when the run stops.
void HeadlessHost::show_boundary() {
    if (options_.view) {
        ShownPointer pointer;
        if (pointer_shown_) {
            pointer.shown = true;
            pointer.x = std::clamp(pointer_x_, 0, 639);
            // Driver rows are stretched to the plane's 480: on a surface 200 high, y 100 becomes
            // 100 * 480 / 200 = 240. x is not scaled, only clamped.
            pointer.y = std::clamp(pointer_on_plane_ ? pointer_y_ : pointer_y_ * 480 / surface_.height(), 0, 479);
        }
        if (!options_.view->boundary(surface_, pointer, clock_.micros())) {
            // Tells end_check that the rest of the check file was not run, so its remaining lines
            // are no difference.
            stopped_by_view_ = true;
            throw SystemEnd{0};
        }
    }
    if (!check_) return;
    const std::string difference = check_->boundary(program_name(), surface_);
    if (difference.empty()) return;
    err_ << difference << '\n' << std::flush;
    if (options_.view) options_.view->diverged(difference);
    throw SystemEnd{2};
}

// Lines left over in the check file count only after a run that ended with status 0; an earlier
// failure keeps its own status.
int HeadlessHost::end_check(int status) {
    if (!check_ || stopped_by_view_ || status != 0) return status;
    const std::string difference = check_->end();
    if (difference.empty()) return status;
    err_ << difference << '\n' << std::flush;
    if (options_.view) options_.view->diverged(difference);
    return 2;
}

// --- the game folder a script carries

void HeadlessHost::carried(const ScriptLine& line, const std::string& fault) {
    if (fault.empty()) return;
    // A file cut short is named at its file line.
    if (fault == carried_.whole()) line_number_ = carried_line_;
    line.fail(fault);
}

void HeadlessHost::check_files_whole() {
    const std::string missing = carried_.whole();
    if (missing.empty()) return;
    line_number_ = carried_line_;
    script_error(missing);
}

// run_left_ counts boundaries down: at 3, two boundaries pass and the third is due. At 0 the next
// boundary is due at once and nothing is subtracted, so the count never drops below zero here.
// During an `until` the same counter is the limit. The program name is tested before the count, so
// a program that arrives on the last permitted boundary still succeeds.
bool HeadlessHost::commands_due() {
    if (until_program_) {
        if (program_name() == *until_program_) {
            until_program_.reset();
            run_left_ = 0;
            return true;
        }
        if (--run_left_ > 0) return false;
        script_error("until " + *until_program_ + ": still running " + program_name());
    }
    return run_left_ == 0 || --run_left_ == 0;
}

bool HeadlessHost::next_script_line(std::string& line) {
    switch (read_limited_line(script_, line, max_script_line_bytes, script_bytes_)) {
    case LineRead::end:
        // A read error also looks like the end of the script, but must not pass for a normal
        // finish with status 0.
        if (script_.bad()) script_failed();
        return false;
    case LineRead::too_long:
        // Counted before the error so that the message names the line at fault; script_error does
        // not return, so the next case is not entered.
        ++line_number_;
        script_error("longer than " + size_text(max_script_line_bytes) + ", the longest line a script may have");
    case LineRead::line: break;
    }
    ++line_number_;
    if (script_bytes_ > max_recording_bytes)
        script_error("the script goes on past " + size_text(max_recording_bytes) + ", the largest a recording may be");
    // As editors write it at the start of a text file.
    if (line_number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    return true;
}

// Reading stops at the first line that is not a setup command, an unknown command included. That
// line has already been taken from the stream, so it is queued for take_commands; line_number_
// still points at it, and an error in it is reported under the right number.
void HeadlessHost::take_header() {
    for (std::string line; next_script_line(line);) {
        const ScriptLine parsed(line);
        if (parsed.empty()) continue;
        const ScriptCommand* c = find_command(parsed.name());
        if (!c || c->setup == ScriptSetup::never) {
            pending_.push_back(line);
            return;
        }
        command(line);
    }
}

InputState HeadlessHost::input() { return {pointer_on_plane_, pointer_x_, pointer_y_, buttons_, axes_, button_held_}; }

// Runs until a command lets the system go on or the script ends, which ends the run with status 0.
// Output is flushed after each command, so that a process driving the host can read the answer
// before it sends the next line.
void HeadlessHost::take_commands() {
    for (;;) {
        std::string line;
        if (!pending_.empty()) {
            line = pending_.front();
            pending_.erase(pending_.begin());
        } else if (!next_script_line(line)) {
            throw SystemEnd{0};
        }
        const bool run_on = command(line);
        out_.flush();
        if (run_on) return;
    }
}

void HeadlessHost::script_failed() {
    err_ << "cannot read the script after line " << line_number_ << '\n' << std::flush;
    throw SystemEnd{2};
}

void HeadlessHost::script_error(const std::string& message) {
    // The line's words are the script's bytes: shown escaped, they cannot
    // act on the terminal.
    err_ << "script line " << line_number_ << ": " << printable_text(message) << '\n' << std::flush;
    throw SystemEnd{2};
}

// The name is judged before the file system is touched, so a refused name creates or empties
// nothing.
std::FILE* HeadlessHost::open_output(const ScriptLine& line) const {
    const std::string fault = output_name_fault(line.word(1));
    if (!fault.empty()) line.fail(line.name() + ": " + fault);
    std::string error;
    std::FILE* file = open_output_file(options_.out_dir, line.word(1), error);
    if (!file) line.fail(line.name() + ": cannot write " + error);
    return file;
}

void HeadlessHost::close_output(std::FILE* file, const ScriptLine& line) const {
    std::string error;
    if (!close_output_file(file, output_path(options_.out_dir, line.word(1)), error))
        line.fail(line.name() + ": cannot write " + error);
}

// One line per text row; codes below 32 show as '?' so that each row stays
// one line.
void HeadlessHost::write_text(std::ostream& to) {
    // Rows and columns count from 1. A cell holding 7 becomes '?', while codes from 32 up go out
    // as one byte each, without conversion to another character set.
    for (int row = 1; row <= surface_.text_rows(); ++row) {
        std::string cells;
        for (int column = 1; column <= surface_.text_columns(); ++column) {
            const int code = surface_.read_text_cell(row, column);
            cells += code < 32 ? '?' : static_cast<char>(code);
        }
        to << cells << '\n';
    }
}

// The host lives inside the try block, so it is gone before the streams are checked.
int run_headless(std::istream& script, std::ostream& out, std::ostream& err, const HeadlessOptions& options,
                 const std::string& first_program, const ProgramFactory& factory) {
    int status = 0;
    try {
        HeadlessHost host(script, out, err, options);
        status = host.end_check(run_system(host, first_program, factory));
    } catch (const SystemEnd& end) {
        // A faulty setup line at the top of the script.
        status = end.status;
    } catch (const FolderTooLarge& error) {
        // The session's recording cannot start.
        err << "cannot record: " << error.what() << '\n';
        status = 2;
    }
    // What the commands printed is the run's result too.
    out.flush();
    // A stream keeps its failed state, so this also catches a write that failed long before the
    // last flush.
    if (!out) {
        err << "cannot write the standard output\n";
        status = 2;
    }
    err.flush();
    return status;
}

}  // namespace vx
