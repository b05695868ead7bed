#pragma once
// How a running program is left. Programs never return to their caller in the
// middle of a loop: they unwind with one of these, and the dispatcher of
// program.h decides what comes next.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

// A fault the program cannot go on from (a missing or malformed file). The
// message names the file and what was wrong; the process exits with status 1.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws a FatalError with the message as a terminal or a message box can
// show it safely: printable_text of it.
[[noreturn]] void fatal(const std::string& message);

// The text with every byte outside printable ASCII written as \xNN, so that
// bytes of a file quoted in a message (an escape sequence, a broken UTF-8
// sequence) cannot act on the terminal that shows it.
std::string printable_text(std::string_view text);

// start_program: end the running program and build the named one.
// Deliberately not a std::exception, so no catch of those swallows it.
struct ProgramSwitch {
    std::string name;
};

// The whole system ends: the command center's EXIT, a closed window, the end
// of a headless script. status is the process exit status.
struct SystemEnd {
    int status = 0;
};

}  // namespace vx
