// Long runs: the built game under the sanitizers, driven through the
// headless runner by seeded random input (keys, pointer, buttons, joystick)
// across many hand-overs, with no crash, no hang, no sanitizer report, no
// NaN in the combat world and memory that stays flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rounding.h"
#include "test_support.h"

namespace vx {
namespace {

// Frame boundaries in all, shared out over the seeds.
constexpr long total_frames = 100000;
// The last seed runs without the sanitizer's quarantine, so that resident
// memory shows what the game holds.
constexpr struct {
    std::uint32_t seed;
    int quarantine_mb;
} seeds[] = {{101, 64}, {202, 64}, {303, 64}, {404, 0}};
// Longest a single answer of the runner may take: more is a hang.
constexpr auto answer_time = std::chrono::seconds(60);

long resident_kib(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

struct Figures {
    long frames = 0;
    long handovers = 0;
    long systems = 0;  // processes started: the command center's EXIT ends one
    long world_checks = 0;
    long untils = 0;
    long memory_runs =
        0;  // runs whose growth was measured  // each must be reached within its bound, or the runner fails
    long peak_kib = 0;
    long growth_kib = 0;  // largest rise of resident memory from the first half of a run to the second
    std::map<std::string, long> visits;
    float most_waypoints = 0;  // highest waypoint index seen in combat
    float most_kills = 0;
    float lowest_shields = 1e9f;
};

// One game process driven in a closed loop: every burst of input ends with
// `program`, whose answer says where the system is.
class Driver {
public:
    // quarantine_mb: how much freed memory the address sanitizer holds back
    // to find uses after free; resident memory is watched only without.
    Driver(const std::string& first_program, std::uint32_t seed, int quarantine_mb, Figures& figures)
        : random_(seed),
          figures_(figures),
          watch_memory_(quarantine_mb == 0),
          game_(first_program, {"--headless", "--script", "-", "--seed", std::to_string(seed)},
                environment(quarantine_mb)) {
        ++figures_.systems;
    }

    // Drives until `frames` boundaries have passed or the system ends.
    // False when the system ended by itself (the EXIT tab).
    bool drive(long frames) {
        const long start = figures_.frames;
        long half_rss = 0;
        bool measured = false;
        std::string last;
        while (figures_.frames - start < frames) {
            const std::optional<std::string> now = where();
            if (!now) return false;
            if (*now != last) {
                ++figures_.visits[*now];
                visit_start(*now);
                last = *now;
                continue;
            }
            if (*now == "ZEK2" && ++bursts_ % 2 == 0) check_world();
            burst(*now);
            if (::testing::Test::HasFatalFailure()) return false;
            // Growth is measured on runs long enough to have settled: the
            // most resident memory of the second half over that of the first.
            const long rss = resident_kib(game_.pid(), "VmRSS:");
            if (figures_.frames - start < frames / 2) half_rss = std::max(half_rss, rss);
            else if (watch_memory_ && frames >= 10000 && half_rss > 0) {
                figures_.growth_kib = std::max(figures_.growth_kib, rss - half_rss);
                measured = true;
            }
        }
        figures_.peak_kib = std::max(figures_.peak_kib, resident_kib(game_.pid(), "VmHWM:"));
        figures_.memory_runs += measured ? 1 : 0;
        return true;
    }

    // Ends the process and checks how it ended.
    void finish(bool ended_itself) {
        const test::RunResult r = game_.finish(ended_itself ? "" : "quit\n", std::chrono::seconds(120));
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 4000) << "last commands:\n" << transcript_;
        for (const char* report : {"runtime error", "Sanitizer", "ERROR"})
            EXPECT_EQ(r.err.find(report), std::string::npos) << r.err.substr(0, 4000);
    }

private:
    static std::vector<std::string> environment(int quarantine_mb) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "quarantine_size_mb=" + std::to_string(quarantine_mb)};
    }

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    void send(const std::string& commands) {
        if (commands.starts_with("until ")) ++figures_.untils;
        game_.send(commands);
        transcript_ += commands;
        if (transcript_.size() > 3000) transcript_.erase(0, transcript_.size() - 2000);
    }
    void run(int n) {
        send("run " + std::to_string(n) + "\n");
        figures_.frames += n;
    }
    void click(int x, int y) {
        buttons_ = 0;
        send("click " + std::to_string(x) + " " + std::to_string(y) + "\n");
        figures_.frames += 2;
    }

    // The running program; nullopt when the process has ended.
    std::optional<std::string> where() {
        send("program\n");
        for (;;) {
            const std::optional<std::string> line = game_.read_line(answer_time);
            if (!line) return std::nullopt;
            if (line->starts_with("started ")) {
                ++figures_.handovers;
                continue;
            }
            return line;
        }
    }

    // On arrival: most visits take the plain road to the next program, with
    // every step known, so `until` must be reached; the others get random
    // input first.
    void visit_start(const std::string& program) {
        // A button still held from the last program has already clicked
        // somewhere: the road is no longer known.
        random_visit_ = buttons_ != 0 || chance(0.35);
        if (random_visit_) return;
        if (program == "VT_M") {
            run(20);
            send("type ACE\nkey ENTER\n");
            run(20);
            click(400, 5);  // BEGIN
            send("until VX_M 100\n");
        } else if (program == "VX_M") {
            run(5);
            const int road = uniform(0, 3);
            if (road == 3) {  // back to the command center
                click(50, 5);
                send("until VT_M 100\n");
                return;
            }
            click(50, 165);  // MISSION
            run(10);
            switch (road) {
            case 0:  // instant action
                click(50, 165);
                run(10);
                break;
            case 1:  // random mission: briefing, preview, a click that ends it
                click(170, 165);
                run(10);
                click(50, 50);
                run(40);
                click(50, 50);
                run(20);
                break;
            default:  // campaign briefing
                click(260, 165);
                run(10);
                click(50, 50);
                run(10);
                break;
            }
            click(50, 195);  // LAUNCH
            send("until ZEK2 100\n");
        } else if (program == "ZEK_D") {
            run(120);
            const bool replay = chance(0.5);
            click(replay ? uniform(0, 300) : uniform(340, 639), uniform(82, 118));
            send(replay ? "until ZEK2 50\n" : "until VT_M 50\n");
        } else {
            // Combat is flown at random, mostly toward the waypoint marker so
            // that waves come, fight, kill or are killed.
            // Most flights are short; the others last until the pilot is
            // killed, the mission ends or a long while has passed.
            random_visit_ = true;
            steering_ = chance(0.8);
            if (steering_ && chance(0.5)) send("key TAB\n");
            flight_left_ = chance(0.6) ? uniform(100, 800) : uniform(3000, 8000);
        }
    }

    void random_key() {
        static const char* const keys[] = {"ESC", "ENTER", "SPACE", "TAB", "BACKSPACE", "UP", "DOWN",  "LEFT", "RIGHT",
                                           "F1",  "F10",   "`",     "+",   "-",         "=",  "H",     "c",    "J",
                                           "e",   "G",     "n",     "r",   "x",         "1",  "code 0"};
        send(std::string("key ") + keys[uniform(0, static_cast<int>(std::size(keys)) - 1)] + "\n");
    }

    // Random input for a few boundaries: pointer, buttons, keys, joystick.
    void burst(const std::string& program) {
        const bool combat = program == "ZEK2";
        const int height = combat ? 479 : 199;
        for (int i = uniform(1, 4); i > 0; --i) {
            switch (uniform(0, 7)) {
            case 0:
            case 1:
                send("mouse " + std::to_string(uniform(0, 639)) + " " + std::to_string(uniform(0, height)) + "\n");
                break;
            case 2:
                buttons_ = uniform(0, 7);
                send("buttons " + std::to_string(buttons_) + "\n");
                break;
            case 3:
                if (!combat) click(uniform(0, 639), uniform(0, height));
                break;
            case 4: random_key(); break;
            case 5:
                if (!combat) send("type " + std::string(1, static_cast<char>(uniform('A', 'Z'))) + "\n");
                break;
            case 6:
                send(chance(0.2) ? std::string("joystick none\n")
                                 : "joystick " + std::to_string(uniform(10, 190)) + " " +
                                       std::to_string(uniform(10, 190)) + "\n");
                break;
            default: send("joybutton " + std::to_string(uniform(1, 2)) + (chance(0.5) ? " down\n" : " up\n")); break;
            }
        }
        if (combat && steering_ && marker_) {
            const float spread = aiming_ ? 0 : 15;
            const int x = round_clamped(marker_->first + uniform(-1, 1) * spread, 0, 639);
            const int y = round_clamped(480 - marker_->second + uniform(-1, 1) * spread, 0, 479);
            send("mouse " + std::to_string(x) + " " + std::to_string(y) + "\n");
            if (aiming_ && chance(0.9)) {
                buttons_ = 1;
                send("buttons 1\n");  // the trigger
            }
        }
        const int n = uniform(1, combat ? (steering_ ? 6 : 30) : 12);
        run(n);
        flight_left_ -= n;
        // Now and then the way out, so that the walk goes on.
        if (combat && flight_left_ <= 0) {
            buttons_ = 0;
            send("buttons 0\nkey ESC\n");
            run(2);
            send("key y\n");
            run(2);
        } else if (!combat && random_visit_ && chance(0.05)) {
            click(program == "VT_M" ? 400 : 50, program == "VX_M" ? (chance(0.5) ? 195 : 5) : 5);
        }
    }

    // Every value of the combat world is a number. Keeps the place to steer
    // at: the first craft of the wave still flying once it has come, the
    // waypoint marker before.
    void check_world() {
        send("world\n");
        ++figures_.world_checks;
        std::optional<float> mx, my;
        std::map<std::string, float> enemy;  // enemy_hp[i], enemy_x[i], enemy_y[i]
        bool combat_active = false;
        for (;;) {
            const std::optional<std::string> line = game_.read_line(answer_time);
            ASSERT_TRUE(line) << "no answer to world";
            if (*line == ".") {
                marker_.reset();
                aiming_ = false;
                if (mx && my) marker_.emplace(*mx, *my);
                for (int i = 1; combat_active && i <= 10; ++i) {
                    const std::string n = std::string("[").append(std::to_string(i)).append("]");
                    if (enemy.count("enemy_hp" + n) && enemy["enemy_hp" + n] != 0) {
                        marker_.emplace(enemy["enemy_x" + n], enemy["enemy_y" + n]);
                        aiming_ = true;
                        break;
                    }
                }
                return;
            }
            if (line->starts_with("started ")) {
                ++figures_.handovers;
                continue;
            }
            std::istringstream fields(*line);
            std::string name, value;
            fields >> name >> value;
            std::string lower = value;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            ASSERT_TRUE(lower.find("nan") == std::string::npos && lower.find("inf") == std::string::npos) << *line;
            const float v = std::strtof(value.c_str(), nullptr);
            if (name == "waypoint_index") figures_.most_waypoints = std::max(figures_.most_waypoints, v);
            if (name == "kills") figures_.most_kills = std::max(figures_.most_kills, v);
            if (name == "shields") figures_.lowest_shields = std::min(figures_.lowest_shields, v);
            if (name == "combat_active") combat_active = v == 1;
            if (name.starts_with("enemy_hp[") || name.starts_with("enemy_x[") || name.starts_with("enemy_y["))
                enemy[name] = v;
            if (name == "marker_x") mx = std::strtof(value.c_str(), nullptr);
            if (name == "marker_y") my = std::strtof(value.c_str(), nullptr);
        }
    }

    std::mt19937 random_;
    Figures& figures_;
    bool watch_memory_;
    test::ChildProcess game_;
    bool random_visit_ = false;
    bool steering_ = false;
    int buttons_ = 0;  // the mouse buttons held now
    long flight_left_ = 0;  // boundaries of combat before the pilot abandons the mission
    std::optional<std::pair<float, float>> marker_;
    bool aiming_ = false;  // marker_ is a craft of the wave
    long bursts_ = 0;
    std::string transcript_;  // the last commands sent, for a failure's message
};

TEST(LongRun, RandomInputAcrossHandOversStaysSoundAndFlat) {
    Figures figures;
    const auto started = std::chrono::steady_clock::now();
    for (const auto& [seed, quarantine_mb] : seeds) {
        test::GameFolder folder;
        const long until = figures.frames + total_frames / static_cast<long>(std::size(seeds));
        // Each system starts at another of the four programs, as each
        // executable does; combat and the casualty screen need a mission.
        static const char* const programs[] = {"VT_M", "ZEK_D", "VX_M", "ZEK2"};
        for (std::uint32_t restart = 0; figures.frames < until && !::testing::Test::HasFatalFailure(); ++restart) {
            if (!folder.exists("MISSION.DAT"))
                folder.write("MISSION.DAT", " 2 \r\n 2 \r\n 3 \r\n 4 \r\n 1 \r\nREGULAR\r\n");
            Driver driver(programs[(seed / 101 + restart) % 4], seed + 1000 * restart, quarantine_mb, figures);
            const bool ended_itself = !driver.drive(until - figures.frames);
            driver.finish(ended_itself);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "[ figures  ] long run: %ld frame boundaries, %ld hand-overs, %ld systems started, %ld world checks "
        "without NaN, peak resident memory %ld KiB, %.0f s\n",
        figures.frames, figures.handovers, figures.systems, figures.world_checks, figures.peak_kib, seconds);
    std::printf(
        "[ figures  ] long run: resident memory of the second half over the first: at most %ld KiB "
        "(%ld runs of 10,000 boundaries or more without the quarantine)\n",
        figures.growth_kib, figures.memory_runs);
    std::printf("[ figures  ] long run: %ld until commands, %s\n", figures.untils,
                ::testing::Test::HasFailure() ? "not all reached" : "each reached within its bound");
    std::printf(
        "[ figures  ] long run: combat reached waypoint index %.0f, %.0f kills in one mission at most, "
        "lowest shields %g\n",
        figures.most_waypoints, figures.most_kills, figures.lowest_shields);
    for (const auto& [program, visits] : figures.visits)
        std::printf("[ figures  ] long run: %s visited %ld times\n", program.c_str(), visits);
    EXPECT_GE(figures.frames, total_frames);
    EXPECT_GT(figures.handovers, 100);
    EXPECT_GT(figures.memory_runs, 0);
    EXPECT_LT(figures.growth_kib, 4 * 1024);
}

}  // namespace
}  // namespace vx
