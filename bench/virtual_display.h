#pragma once
// A virtual X server (Xvfb) for the benchmarks that measure the window: the
// picture rendered in software, as on a machine without a GPU. Started at
// the first use and ended with the process; while it runs, this process and
// its children draw on it (DISPLAY, SDL_VIDEODRIVER=x11) with no sound
// device (SDL_AUDIODRIVER=dummy: the audio callback still runs in real
// time, it only plays nowhere).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "child_process.h"

// The desktop: the window starts at 1280 x 960 (twice 640 x 480), the
// largest whole multiple that fits.
inline constexpr int desktop_width = 1920;
inline constexpr int desktop_height = 1080;

class VirtualDisplay {
public:
    // The server, or nullptr with the reason in `why_not`.
    static const VirtualDisplay* get(std::string& why_not) {
        static const std::unique_ptr<VirtualDisplay> display = start();
        if (!display)
            why_not = access(server, X_OK) != 0 ? "skipped: Xvfb is not installed" : "skipped: Xvfb did not start";
        return display.get();
    }

    ~VirtualDisplay() {
        // SIGTERM, so the server removes its socket and lock file.
        server_->signal(SIGTERM);
        server_->finish();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

private:
    static constexpr const char* server = "/usr/bin/Xvfb";

    VirtualDisplay() = default;

    static std::unique_ptr<VirtualDisplay> start() {
        if (access(server, X_OK) != 0) return nullptr;
        // The server writes its display number into the pipe when it is
        // ready for clients. Its complaints about the displays that other
        // servers hold, which it passes over, are not shown. It must not
        // reset when its last client goes: a window opened while it resets
        // is refused, and a connection still open is cut.
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return nullptr;
        fcntl(ready[1], F_SETFD, 0);
        std::unique_ptr<VirtualDisplay> display(new VirtualDisplay);
        const std::string screen = std::to_string(desktop_width) + "x" + std::to_string(desktop_height) + "x24";
        display->server_ =
            std::make_unique<ChildProcess>(server,
                                           std::vector<std::string>{"-displayfd", std::to_string(ready[1]), "-screen",
                                                                    "0", screen, "-nolisten", "tcp", "-noreset"},
                                           true);
        close(ready[1]);
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) return nullptr;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return display;
    }

    std::unique_ptr<ChildProcess> server_;
};
