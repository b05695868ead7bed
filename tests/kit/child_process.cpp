#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace vx::test {

namespace {

std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries = extra;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) entries.push_back(entry);
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& command, const std::vector<std::string>& args,
                           const std::vector<std::string>& extra_environment, ErrorOutput errors) {
    // A child that exits before reading all its input must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    // Close-on-exec, so that no other child inherits these ends; dup2 gives
    // the child its own copies without the flag.
    if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (errors == ErrorOutput::kept) posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const std::string path = command.starts_with('/') ? command : std::string(VX_GAME_DIR) + "/" + command;
    std::vector<std::string> argv_texts = {path};
    argv_texts.insert(argv_texts.end(), args.begin(), args.end());
    std::vector<std::string> env_texts = child_environment(extra_environment);
    std::vector<char*> argv = pointers(argv_texts), envp = pointers(env_texts);
    const int error = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    err_ = err_pipe[0];
    if (errors == ErrorOutput::discarded) {
        close(err_);
        err_ = -1;
    }
    if (error) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0) close(fd);
}

void ChildProcess::send(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void ChildProcess::signal(int signal_number) {
    if (pid_ > 0) kill(pid_, signal_number);
}

bool ChildProcess::ended() const {
    if (pid_ <= 0) return true;
    siginfo_t info{};
    // WNOWAIT: the child stays to be waited for.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

// Reads what is there; false at the end of the stream.
bool ChildProcess::read_some(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t end = out_text_.find('\n', out_taken_);
        if (end != std::string::npos) {
            std::string line = out_text_.substr(out_taken_, end - out_taken_);
            out_taken_ = end + 1;
            return line;
        }
        if (out_ < 0) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        const nfds_t count = err_ >= 0 ? 2 : 1;
        if (poll(fds, count, static_cast<int>(left.count())) <= 0) continue;
        if (fds[0].revents && !read_some(out_, out_text_)) {
            close(out_);
            out_ = -1;
        }
        if (count == 2 && fds[1].revents && !read_some(err_, err_text_)) {
            close(err_);
            err_ = -1;
        }
    }
}

RunResult ChildProcess::finish(const std::string& input, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t written = 0;
    if (in_ >= 0) fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) | O_NONBLOCK);
    bool timed_out = false;
    while (in_ >= 0 || out_ >= 0 || err_ >= 0) {
        if (in_ >= 0 && written == input.size()) {
            close(in_);
            in_ = -1;
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (in_ >= 0) fds[count++] = {in_, POLLOUT, 0};
        if (out_ >= 0) fds[count++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
        if (poll(fds, count, static_cast<int>(left.count())) <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (!fds[i].revents) continue;
            int& fd = fds[i].fd == in_ ? in_ : fds[i].fd == out_ ? out_ : err_;
            if (fd == in_) {
                const ssize_t n = write(in_, input.data() + written, input.size() - written);
                if (n > 0) {
                    written += static_cast<std::size_t>(n);
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    written = input.size();  // the child closed its input
                }
            } else if (!read_some(fd, fd == out_ ? out_text_ : err_text_)) {
                close(fd);
                fd = -1;
            }
        }
    }
    RunResult result;
    if (timed_out) kill(pid_, SIGKILL);
    int status = 0;
    wait4(pid_, &status, 0, &usage_);
    pid_ = -1;
    result.status = timed_out ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = out_text_;
    result.err = err_text_;
    return result;
}

RunResult run_executable(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdin_text) {
    ChildProcess child(program, args);
    return child.finish(stdin_text);
}

}  // namespace vx::test
