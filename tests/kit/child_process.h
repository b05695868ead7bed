#pragma once
// The test kit's child processes: a built executable, or any program, running
// with pipes on its standard streams. Free of the hosts, so that the tests
// and the benchmarks can both use it.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

// Where a child's standard error goes: into RunResult::err, or nowhere (a
// server that may write more than anyone reads).
enum class ErrorOutput { kept, discarded };

// A program running as a child process in the current directory, with pipes
// on its standard input and output.
class ChildProcess {
public:
    // `command` is a name in the game folder, or an absolute path. The child
    // gets this process's environment with `extra_environment` ("NAME=value")
    // over it.
    ChildProcess(const std::string& command, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra_environment = {}, ErrorOutput errors = ErrorOutput::kept);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(const std::string& text);
    // Next line of standard output without its line end; nullopt when the
    // output ends or nothing complete arrives in time.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void signal(int signal_number);
    // The child's process id, -1 once it has been waited for.
    pid_t pid() const { return pid_; }
    // Whether the child has ended (it is still to be waited for by finish).
    bool ended() const;
    // Writes `input`, closes standard input, reads both outputs to their ends
    // and waits for the exit. A child still running after `timeout` is
    // killed and reports status -1.
    RunResult finish(const std::string& input = {}, std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // What the child used, once finish() has waited for it (ru_maxrss: its
    // peak resident size in KiB).
    const rusage& resource_use() const { return usage_; }

private:
    bool read_some(int fd, std::string& into);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
    std::size_t out_taken_ = 0;
    rusage usage_{};
};

// Runs a game executable from the game folder with `args`, in the current
// directory, feeding it stdin_text.
RunResult run_executable(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdin_text);

}  // namespace vx::test
