#pragma once
// A recorded session written as a video: the headless runner replays it at
// full speed, and every frame boundary's picture and sound go into the file
// as the window would have shown and played them, against the recording's
// virtual clock instead of the audio device's.
//
// Frames are at a constant 35 a second of the virtual clock; each shows the
// picture of the last boundary at or before its time, drawn by the window's
// one pass (window_frame.h) at the export's size. The sound is the window's
// mixer rendered offline at 48 kHz: the register writes and sounds that
// follow a boundary start at that boundary's sample.
#include <iosfwd>
#include <string>

#include "host_headless.h"

namespace vx {

struct ExportOptions {
    // The video file, its container by its extension.
    std::string output;
    // A 4:3 size with even sides.
    int width = 1280, height = 960;
    // The hi-res picture, at the factors of that size.
    bool hires = false;
    // Progress as a bar redrawn in place (a terminal), else a line every ten
    // seconds.
    bool progress_bar = false;
};

// Replays `script` and writes the video. Returns run_headless's status (0
// when the recording ended, 128 + the signal when one stopped it; the file
// then holds the video so far, as `err` says), or 1 when the video cannot
// be written (the message on `err`).
int run_export(const ExportOptions& options, const std::string& script, HeadlessOptions headless,
               const std::string& first_program, const ProgramFactory& factory, std::ostream& out, std::ostream& err);

}  // namespace vx
