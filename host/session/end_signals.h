#pragma once
// A run that has something to clear away when it ends (a replay's temporary
// folder) is not ended at once by SIGTERM, SIGINT or SIGHUP while an
// EndSignals object lives: the signal is noted, the run stops at its next
// frame boundary and unwinds, and the process then ends by that signal. A
// second signal ends it at once.
namespace vx {

class EndSignals {
public:
    EndSignals();
    // The signals act as they did before.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;
};

// The signal noted, or 0.
int ending_signal();

// When a signal was noted, ends the process by it, as it would have ended
// had the signal not been held back. Returns otherwise.
void end_by_noted_signal();

}  // namespace vx
