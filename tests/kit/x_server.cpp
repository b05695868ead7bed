/*
 * Runs Xvfb as a child process for as long as the object lives. The constructor blocks until the
 * server has reported its display number or closed the pipe without one.
 */
#include "x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace vx::test {

bool XvfbServer::installed() { return access(path, X_OK) == 0; }

XvfbServer::XvfbServer(int width, int height, const std::vector<std::string>& extra) {
    if (!installed()) return;
    // The server writes its display number into the pipe once it takes
    // clients; only the server gets the writing end.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    // Both ends were made close-on-exec; this one must survive the exec, as its number is passed
    // after -displayfd.
    fcntl(ready[1], F_SETFD, 0);
    std::vector<std::string> args = {"-displayfd",
                                     std::to_string(ready[1]),
                                     "-screen",
                                     "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten",
                                     "tcp",
                                     "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    try {
        server_.emplace(path, args, std::vector<std::string>{}, ErrorOutput::discarded);
    } catch (...) {
        close(ready[0]);
        close(ready[1]);
        throw;
    }
    // While this copy stayed open, a server that died early would never give the read below its
    // end of file.
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    // "99\n" gives ":99"; no digits leave started() false.
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (!server_) return;
    server_->signal(SIGTERM);
    server_->finish();
}

}  // namespace vx::test
