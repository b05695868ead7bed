#include "end_signals.h"

#include <signal.h>

#include <array>

namespace vx {

namespace {

constexpr std::array<int, 3> held_signals = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t noted = 0;
std::array<struct sigaction, held_signals.size()> previous{};
int holders = 0;

void note(int signal) {
    if (noted != 0) {
        // Asked twice: at once.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    noted = signal;
}

}  // namespace

EndSignals::EndSignals() {
    if (holders++ > 0) return;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < held_signals.size(); ++i) sigaction(held_signals[i], &action, &previous[i]);
}

EndSignals::~EndSignals() {
    if (--holders > 0) return;
    for (std::size_t i = 0; i < held_signals.size(); ++i) sigaction(held_signals[i], &previous[i], nullptr);
}

int ending_signal() { return noted; }

void end_by_noted_signal() {
    const int signal = noted;
    if (signal == 0) return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace vx
