#pragma once
// Stands in for a program that is not built yet: says so and ends the system.
#include <string>

#include "program.h"

namespace vx {

class PlaceholderProgram : public Program {
public:
    PlaceholderProgram(Host& host, std::string name) : Program(host), name_(std::move(name)) {}
    void run() override {
        screen.set_mode(ScreenMode::high);
        screen.set_text_cursor(2, 3);
        screen.print_text(name_ + " is not available yet.", true);
        wait_seconds_or_key(2);
    }

private:
    std::string name_;
};

}  // namespace vx
