#pragma once
// A recorded session watched in the window: the headless runner drives the
// programs from the recording (input and clock), and the window shows the
// picture of every frame boundary and plays the sound, paced so that the
// recording's virtual clock runs as real time. Space pauses, + and - change
// the speed (1x, 2x, 4x, 8x), Escape or closing the window ends it; other
// input is ignored.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "host_headless.h"
#include "window_options.h"

namespace vx {

// A step of the recording's clock longer than this (a clock set anew) is
// not waited for, and not shown as time.
inline constexpr std::int64_t longest_replay_step_micros = 5'000'000;

// The window's title during a replay: "VX — Replay — Combat", then the speed
// when it is not 1x and whether it is paused: "(8x, paused)".
std::string replay_title(const std::string& program, int speed, bool paused);

// Plays `script` in a window opened with `window` (its record and
// frame-hash streams unused: `headless` has those of the replay). Returns
// the exit status of run_headless: 0 when the recording ends or the player
// ends it, 2 when a frame differs from headless.check (named on standard
// error and in the title, the picture held until a key or the
// window's close button), 1 when no window can be opened.
int run_replay_window(const WindowOptions& window, std::istream& script, HeadlessOptions headless,
                      const std::string& first_program, const ProgramFactory& factory,
                      std::optional<WindowPlacement>* end = nullptr);

}  // namespace vx
