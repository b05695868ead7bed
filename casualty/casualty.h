#pragma once
// ZEK_D, the casualty screen: the pilot's ship explodes over a drifting star
// field, the stars coast to a stop, "YOU'RE KIA" glows in a frame, and a
// mouse click on the left half replays the mission (ZEK2) while one on the
// right half gives it up (MISSION.DAT deleted, VT_M).
#include <array>

#include "digital_sound.h"
#include "mouse.h"
#include "program.h"
#include "settings.h"

namespace vx {

class CasualtyProgram : public Program {
public:
    explicit CasualtyProgram(Host& host) : Program(host) {}

    void run() override;

    // --- start-up
    void start_up();
    void set_casualty_palette();
    void place_stars();
    void place_particles();

    // --- animation
    void explosion();
    void explosion_frame();
    // Lets the stars slow down until drift_speed falls below 20; returns the
    // number of frames it took.
    int coasting();
    void update_stars();

    // --- prompt and choice
    void draw_frame_and_prompt();
    // Polls the mouse once a tick until a left-button click inside the
    // frame's rows; true for replay (left half), false for exit.
    bool wait_for_choice();
    // True when the last poll is a click that chooses at all.
    bool is_choice_click() const;
    // Replay keeps the mission for ZEK2; exit deletes it and starts VT_M.
    [[noreturn]] void carry_out_choice(bool replay);

    // --- star classes (by index): near stars rush outwards, big stars are
    // drawn as small crosses, the rest are single points
    bool is_near_star(int s) const { return static_cast<float>(s) <= detail * 0.05f; }
    bool is_big_star(int s) const { return static_cast<float>(s) > detail * 0.75f; }

    static constexpr int star_count = 201;
    static constexpr int particle_count = 301;
    static constexpr int explosion_frames = 76;

    DigitalSound card{host};
    Mouse mouse{host};
    Settings settings;

    // The star field always has this many points, whatever VX.CFG says.
    float detail = 200;

    std::array<float, star_count> star_x{};
    std::array<float, star_count> star_y{};
    std::array<float, star_count> star_z{};  // colour value

    float drift_speed = 1000;
    float spin_x = 10;
    float spin_y = 10;

    std::array<float, particle_count> particle_x{};
    std::array<float, particle_count> particle_y{};
    std::array<float, particle_count> particle_c{};  // colour value; dead below 190
    float cx = 300;  // explosion centre
    float cy = 190;

private:
    void new_star_colour(int s);
    void restart_near_star(int s);
};

}  // namespace vx
