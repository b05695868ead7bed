#include "program.h"

#include <iostream>

#include "clock.h"
#include "folder_lock.h"

namespace vx {

void fatal(const std::string& message) { throw FatalError(printable_text(message)); }

std::string printable_text(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127) {
            shown += c;
        } else {
            shown += "\\x";
            shown += digits[u >> 4];
            shown += digits[u & 15];
        }
    }
    return shown;
}

float clock_seconds_of(std::int64_t ticks) {
    return static_cast<float>(static_cast<double>(ticks % ticks_per_day) * seconds_per_tick);
}

Program::Program(Host& h) : host(h), screen(h.surface()), random_(h.random_seed()) {}

void Program::start_program(const std::string& name) { throw ProgramSwitch{name}; }

void Program::wait_seconds(float seconds) { vx::wait_seconds(host, seconds); }

bool Program::wait_seconds_or_key(float seconds) { return vx::wait_seconds_or_key(host, seconds); }

namespace {

// Ticks elapsed from `start` to `now`, counting across midnight.
std::int64_t ticks_since(std::int64_t start, std::int64_t now) {
    return ((now - start) % ticks_per_day + ticks_per_day) % ticks_per_day;
}

}  // namespace

void wait_seconds(Host& host, float seconds) {
    const std::int64_t start = host.clock_ticks();
    while (static_cast<double>(ticks_since(start, host.clock_ticks())) * seconds_per_tick <= seconds) host.wait_tick();
}

bool wait_seconds_or(Host& host, float seconds, const std::function<bool()>& stop) {
    const std::int64_t start = host.clock_ticks();
    while (static_cast<double>(ticks_since(start, host.clock_ticks())) * seconds_per_tick < seconds) {
        if (stop()) return true;
        host.wait_tick();
    }
    return stop();
}

bool wait_seconds_or_key(Host& host, float seconds) {
    return wait_seconds_or(host, seconds, [&host] { return host.keys().pending(); });
}

int run_system(Host& host, const std::string& first, const ProgramFactory& factory) {
    std::string name = first;
    try {
        // Held until the system ends, whichever program runs.
        const FolderLock lock;
        for (;;) {
            host.surface().set_mode(ScreenMode::high);
            host.set_pointer_reading(PointerReading::driver);
            std::unique_ptr<Program> program = factory(name, host);
            if (!program) fatal("Program not found: " + name);
            host.program_started(name, *program);
            try {
                program->run();
                return 0;
            } catch (const ProgramSwitch& next) {
                name = next.name;
            }
        }
    } catch (const SystemEnd& end) {
        return end.status;
    } catch (const FatalError& error) {
        host.show_fatal(error.what());
        return 1;
    } catch (const std::exception& error) {
        host.show_fatal(printable_text(std::string("Internal error: ") + error.what()));
        return 1;
    }
}

}  // namespace vx
