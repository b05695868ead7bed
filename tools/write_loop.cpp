// Writes one kind of game file again and again with the game's own writers,
// in the current directory, for the test that kills a writer part way.
//
// usage: write_loop settings|pilot|mission|campaign|records
// For each line read from standard input it forks a writer that writes in a
// loop until it is killed, and prints "ready PID" once that writer has
// written the file once and "ended N" (the signal that ended it) when it is
// gone. Forking keeps each round quick; the writer is the game's code all
// the same.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "campaign_progress.h"
#include "control.h"
#include "mission_file.h"
#include "pilot_files.h"
#include "settings.h"

namespace {

void write_settings_forms(long round) {
    if (round % 2 == 0) vx::write_settings({400, 2, 0, 0});
    else vx::write_settings_joystick_on({50, 1, 1, 0});
}

void write_pilot(long round) { vx::write_active_callsign(round % 2 == 0 ? "BOB   " : "ALICE "); }

void write_mission(long round) {
    vx::MissionRecord mission;
    mission.waypoint_count = round % 2 == 0 ? 1 : 3;
    mission.mission_mode = round % 2 == 0 ? 0 : 2;
    for (int i = 1; i <= 3; ++i) mission.craft_at_waypoint[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    vx::write_mission_file(mission);
}

// A won campaign mission: the number goes up to the last one and stays.
void write_campaign(long) { vx::advance_campaign(1, 1); }

void write_records(long round) { vx::append_mission_result("ACE   ", static_cast<float>(round % 10), 50); }

void say(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
}

[[noreturn]] void write_until_killed(void (*write)(long)) {
    try {
        for (long round = 0;; ++round) {
            write(round);
            if (round == 0) say("ready " + std::to_string(::getpid()));
        }
    } catch (const vx::FatalError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        _exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* kind;
        void (*write)(long);
    } kinds[] = {
        {"settings", write_settings_forms}, {"pilot", write_pilot},     {"mission", write_mission},
        {"campaign", write_campaign},       {"records", write_records},
    };
    void (*write)(long) = nullptr;
    for (const auto& k : kinds)
        if (argc == 2 && std::strcmp(argv[1], k.kind) == 0) write = k.write;
    if (!write) {
        std::fprintf(stderr, "usage: write_loop settings|pilot|mission|campaign|records\n");
        return 2;
    }
    for (std::string line; std::getline(std::cin, line);) {
        const pid_t writer = ::fork();
        if (writer < 0) return 1;
        if (writer == 0) write_until_killed(write);
        int status = 0;
        ::waitpid(writer, &status, 0);
        say("ended " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    }
    return 0;
}
