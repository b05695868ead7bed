#include "settings.h"

#include "control.h"
#include "number_text.h"
#include "text_file.h"

namespace vx {

Settings read_settings() {
    TextReader file(settings_file);
    Settings s;
    s.detail = file.read_number("the detail value");
    s.sound = file.read_number("the sound value");
    s.frame_pacing = file.read_number("the frame pacing value");
    s.joystick = file.read_number("the joystick value");
    return s;
}

void check_star_detail(const Settings& s) {
    if (s.detail > max_detail)
        fatal(std::string(settings_file) + ": detail" + number_text(s.detail) + "is above" + number_text(max_detail) +
              "(the most star points)");
}

namespace {

void write_first_three(TextWriter& file, const Settings& s) {
    file.write_number(s.detail);
    file.write_number(s.sound);
    file.write_number(s.frame_pacing);
}

}  // namespace

void write_settings(const Settings& s) {
    TextWriter file(settings_file, TextWriter::Mode::rewrite);
    write_first_three(file, s);
    file.write_number(s.joystick);
    file.close();
}

void write_settings_joystick_on(const Settings& s) {
    TextWriter file(settings_file, TextWriter::Mode::rewrite);
    write_first_three(file, s);
    file.write_text("1");
    file.close();
}

float toggled(float flag) {
    if (flag == 1) return 0;
    if (flag == 0) return 1;
    return flag;
}

}  // namespace vx
