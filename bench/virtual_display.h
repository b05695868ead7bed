#pragma once
// A virtual X server (Xvfb) for the benchmarks that measure the window: the
// picture rendered in software, as on a machine without a GPU. Started at
// the first use and ended with the process; while it runs, this process and
// its children draw on it (DISPLAY, SDL_VIDEODRIVER=x11) with no sound
// device (SDL_AUDIODRIVER=dummy: the audio callback still runs in real
// time, it only plays nowhere).
#include <cstdlib>
#include <memory>
#include <string>

#include "x_server.h"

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
            why_not =
                vx::test::XvfbServer::installed() ? "skipped: Xvfb did not start" : "skipped: Xvfb is not installed";
        return display.get();
    }

private:
    VirtualDisplay() = default;

    static std::unique_ptr<VirtualDisplay> start() {
        std::unique_ptr<VirtualDisplay> display(new VirtualDisplay);
        if (!display->server_.started()) return nullptr;
        setenv("DISPLAY", display->server_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return display;
    }

    vx::test::XvfbServer server_{desktop_width, desktop_height};
};
