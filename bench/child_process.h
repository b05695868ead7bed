#pragma once
// A game executable running as a child process with pipes on its standard
// input and output, for benchmarks that steer the headless runner from
// outside and measure the process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // quiet: the child's standard error goes nowhere (instead of to ours).
    ChildProcess(const std::string& path, const std::vector<std::string>& args, bool quiet = false) {
        // A child that ends early must not end this process on a write.
        ::signal(SIGPIPE, SIG_IGN);
        // Closed on exec, so that no other child holds this one's pipes
        // open; the copies on the child's standard streams stay open.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> words = {path};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        if (failed != 0) throw std::runtime_error("cannot start " + path);
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait_for_exit();
        }
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(in_, text.data() + done, text.size() - done);
            if (n <= 0) throw std::runtime_error("the child stopped reading");
            done += static_cast<std::size_t>(n);
        }
    }

    // The next line of standard output without its line end; nullopt at
    // the end of the output, or when nothing comes for timeout_ms
    // (none: wait for as long as it takes).
    std::optional<std::string> read_line(int timeout_ms = -1) {
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{out_, POLLIN, 0};
            if (poll(&ready, 1, timeout_ms) <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t pid() const { return pid_; }
    void signal(int signal_number) const {
        if (pid_ > 0) kill(pid_, signal_number);
    }

    // Closes standard input, waits for the exit and returns the child's
    // resource use (its peak resident size among it).
    rusage finish() {
        close(in_);
        in_ = -1;
        while (read_line()) {}
        return wait_for_exit();
    }

private:
    rusage wait_for_exit() {
        rusage usage{};
        int status = 0;
        wait4(pid_, &status, 0, &usage);
        pid_ = -1;
        return usage;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};
