#pragma once
// A program of the system (VT_M, VX_M, ZEK2, ZEK_D): one object holding all of
// its state, built afresh at each start and destroyed when it ends. Its
// procedures are member functions named as the game names them. This base
// gives every program the system services of the machine.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "control.h"
#include "host.h"
#include "random.h"
#include "surface.h"

namespace vx {

class Program {
public:
    explicit Program(Host& host);
    virtual ~Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs the program from its start-up. It ends by start_program (which
    // unwinds), or by returning, which ends the whole system.
    virtual void run() = 0;

    // The headless runner's `world` command: every scalar as `name value`,
    // every used table entry as `name[i] value`. Only the combat program has
    // a world model; others write nothing.
    virtual void dump_world(std::ostream&) const {}

protected:
    // --- system services
    // Next key without waiting: empty, one character, or 0 + scan code.
    std::string poll_key() { return host.keys().poll(); }
    // Seconds since midnight, advancing in ticks of about 1/18.2 s.
    float clock_seconds() { return clock_seconds_of(host.clock_ticks()); }
    float random_unit() { return random_.next(); }
    int joystick_axis(int n) { return host.joystick_axis(n); }
    // -1 (true) or 0 (false), n as Host::joystick_button.
    float joystick_button(int n) { return host.joystick_button(n) ? -1.0f : 0.0f; }
    // Ends this program and starts the named one in its place.
    [[noreturn]] void start_program(const std::string& name);

    // --- waiting, all through the host's clock
    // Waits until clock_seconds returns a different value (one tick).
    void wait_tick() { host.wait_tick(); }
    // Waits until the clock has advanced by more than `seconds`.
    void wait_seconds(float seconds);
    // Waits `seconds`, or less when a key is pressed (the key stays in the
    // buffer). Returns true when a key ended the wait.
    bool wait_seconds_or_key(float seconds);

    Host& host;
    Surface& screen;

private:
    Random random_;
};

// Builds the named program, or returns nullptr for an unknown name.
using ProgramFactory = std::function<std::unique_ptr<Program>(const std::string& name, Host& host)>;

// Runs the system from `first`: builds each program, runs it, follows its
// start_program hand-overs, until a program returns, the host ends the
// system, or a fatal error. It holds the lock of the current folder all the
// while (folder_lock.h): another copy running there is a fatal error. Returns
// the process exit status (0, or 1 after a fatal error, whose message the
// host has shown).
int run_system(Host& host, const std::string& first, const ProgramFactory& factory);

}  // namespace vx
