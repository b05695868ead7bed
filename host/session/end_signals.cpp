/*
 * Notes the first end signal for the run to poll and lets a second one end the process. Nested
 * EndSignals objects share one handler: the first installs it, the last restores what was there.
 */
#include "end_signals.h"

#include <csignal>

#include "platform.h"

namespace vx {

namespace {

volatile std::sig_atomic_t noted = 0;
int holders = 0;

void note(int signal) {
    if (noted != 0) {
        // Asked twice: at once.
        platform::end_by_signal(signal);
        return;
    }
    noted = signal;
}

}  // namespace

EndSignals::EndSignals() {
    if (holders++ > 0) return;
    platform::catch_end_signals(note);
}

EndSignals::~EndSignals() {
    if (--holders > 0) return;
    platform::restore_end_signals();
}

int ending_signal() { return noted; }

void end_by_noted_signal() {
    const int signal = noted;
    if (signal == 0) return;
    platform::end_by_signal(signal);
}

}  // namespace vx
