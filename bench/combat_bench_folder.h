#pragma once
// A game folder of its own for the combat benchmarks, the current directory
// while it lives: HIFI detail and no sound, the given mission, an active
// pilot and a silent effect file; and combat started in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "combat.h"
#include "host_headless.h"

class BenchFolder {
public:
    explicit BenchFolder(const std::string& mission) : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
        std::filesystem::current_path(path_);
        write("VX.CFG", " 400 \r\n 0 \r\n 0 \r\n 0 \r\n");
        write("MISSION.DAT", mission);
        write("PILOT.DAT", "ACE   \r\n");
        std::string effects;
        for (int n = 0; n < 26; ++n) {
            for (int k = 0; k < 15; ++k) effects += "&h20";
            effects += "&h00\r\n";
        }
        write("VORANTEX.sfx", effects);
    }
    ~BenchFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    void write(const std::string& name, const std::string& content) {
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Combat started on the headless host in its own folder, past its first
// frame boundary; every later boundary passes without reading a command.
struct BenchCombat {
    explicit BenchCombat(const std::string& mission) : folder(mission) {
        combat.start_up();
        combat.run_frame();  // the first boundary takes the script's command
    }

    BenchFolder folder;
    std::istringstream script{"run 1000000000\n"};
    std::ostringstream out, err;
    vx::HeadlessHost host{script, out, err, vx::HeadlessOptions{.out_dir = ".", .seed = 5}};
    vx::CombatProgram combat{host};
};
