#pragma once
// Helpers of the end-to-end tests: a fresh game folder, in-process headless
// runs, and runs of the built executables as child processes.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "host_headless.h"

namespace vx::test {

// A fresh temporary folder holding copies of the game folder's data files
// (not the executables). It is the current directory while the object
// lives, and is removed afterwards.
// A fresh temporary folder, removed with everything in it when the object
// goes; the current folder stays where it is.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "vx-scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fresh game folder that is the current folder while the object lives:
// with a copy of the delivered data files, or empty.
class GameFolder {
public:
    enum class Files { delivered, none };
    explicit GameFolder(Files files = Files::delivered);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    void write(const std::string& name, const std::string& content) const;
    // The whole file; throws when it cannot be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void remove(const std::string& name) const;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs the system from first_program on the headless host in this process,
// in the current directory, with the script given as text.
RunResult run_script(const std::string& first_program, const std::string& script, HeadlessOptions options = {});

// A built executable of the game folder running as a child process in the
// current directory, with pipes on its standard streams.
class ChildProcess {
public:
    // `command` is a name in the game folder, or an absolute path.
    ChildProcess(const std::string& command, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra_environment = {});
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
    // Writes `input`, closes standard input, reads both outputs to their ends
    // and waits for the exit. A child still running after `timeout` is
    // killed and reports status -1.
    RunResult finish(const std::string& input = {}, std::chrono::milliseconds timeout = std::chrono::seconds(120));

private:
    bool read_some(int fd, std::string& into);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
    std::size_t out_taken_ = 0;
};

// Runs a game executable from the game folder with `args`, in the current
// directory, feeding it stdin_text.
RunResult run_executable(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdin_text);

// The whole content of a file ("" when it cannot be read), and a text's lines.
std::string read_file(const std::filesystem::path& path);
std::vector<std::string> lines_of(const std::string& text);

}  // namespace vx::test
