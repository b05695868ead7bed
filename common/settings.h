#pragma once
// VX.CFG: the player's four settings, one number per line.

namespace vx {

inline constexpr const char* settings_file = "VX.CFG";

struct Settings {
    float detail = 200;  // 50 LOW, 100 MED, 200 HIGH, 400 HIFI: star points
    float sound = 2;  // 0 off, 1 FM, 2 FM and digitised
    float frame_pacing = 0;  // 1: each combat frame waits for a clock tick
    float joystick = 0;  // 1: fly with the joystick
};

// The most star points the combat star tables hold.
inline constexpr float max_detail = 400;

// Reads the four numbers. A missing file, too few numbers or a value that is
// not a number is fatal, naming the file.
Settings read_settings();
// A detail above max_detail is fatal, naming the file: for the program whose
// star table it sizes. The others read such a file, so that the options
// screen can repair it.
void check_star_detail(const Settings& settings);
void write_settings(const Settings& settings);
// The joystick activation's form: the first three values, then the text "1".
void write_settings_joystick_on(const Settings& settings);

// A 0/1 field toggled by a key: 1 becomes 0, 0 becomes 1, anything else stays.
float toggled(float flag);

}  // namespace vx
