#pragma once
// Game folders of the benchmarks that run the game's programs.
#include <sstream>
#include <string>

#include "combat.h"
#include "game_texts.h"
#include "host_headless.h"
#include "test_folders.h"

// Files that let every program start: an active pilot and a mission.
inline void write_files_for_every_program(const vx::test::GameFolder& folder) {
    folder.write("PILOT.DAT", "ACE   \r\n");
    folder.write("ACE.PLT", "0\r\n");
    folder.write("ACE.AVE", "-1\r\n");
    folder.write("MISSION.DAT", " 3 \r\n 2 \r\n 4 \r\n 5 \r\n 0 \r\nREGULAR\r\n");
}

// A game folder of its own for combat: HIFI detail and no sound, the given
// mission, an active pilot and a silent effect file.
struct BenchCombatFolder {
    explicit BenchCombatFolder(const std::string& mission) {
        folder.write("VX.CFG", vx::test::settings_text(400, 0, 0, 0));
        folder.write("MISSION.DAT", mission);
        folder.write("PILOT.DAT", "ACE   \r\n");
        folder.write("VORANTEX.sfx", vx::test::silent_effects_text());
    }
    vx::test::GameFolder folder{vx::test::GameFolder::Files::none};
};

// Combat started on the headless host in its own folder, past its first
// frame boundary; every later boundary passes without reading a command.
struct BenchCombat {
    explicit BenchCombat(const std::string& mission) : folder(mission) {
        combat.start_up();
        combat.run_frame();  // the first boundary takes the script's command
    }

    BenchCombatFolder folder;
    std::istringstream script{"run 1000000000\n"};
    std::ostringstream out, err;
    vx::HeadlessHost host{script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5}};
    vx::CombatProgram combat{host};
};
