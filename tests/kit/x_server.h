#pragma once
// The test kit's virtual X server: Xvfb with one screen, the picture
// rendered in software as on a machine without a GPU.
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace vx::test {

class XvfbServer {
public:
    static constexpr const char* path = "/usr/bin/Xvfb";
    static bool installed();

    // Starts the server on a free display with a screen of width x height
    // and `extra` options (a font path, say). No TCP, and no reset when the
    // last client goes: a server resetting refuses the connections made
    // meanwhile. Its complaints on standard error are not kept.
    XvfbServer(int width, int height, const std::vector<std::string>& extra = {});
    // Ends the server with SIGTERM, so that it removes its socket and lock.
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    bool started() const { return !display_.empty(); }

private:
    std::optional<ChildProcess> server_;
    std::string display_;
};

}  // namespace vx::test
