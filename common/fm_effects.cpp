#include "fm_effects.h"

#include <cctype>

#include "control.h"
#include "text_file.h"

namespace vx {

namespace {

// One text per channel: the 15 registers an effect writes, in write order.
// o is the channel's operator offset (0x00, 0x01, 0x02, 0x08, 0x09, 0x0A,
// 0x10, 0x11, 0x12): key-on, the two operators' 0x20/0x40/0x60/0x80 groups,
// frequency low bits, rhythm and depth, feedback and connection, the two
// wave selects, key-on again.
constexpr const char* channel_texts[9] = {
    "&hB0&h20&h23&h40&h43&h60&h63&h80&h83&hA0&HBD&HC0&HE0&HE3&hB0",
    "&hB1&h21&h24&h41&h44&h61&h64&h81&h84&hA1&HBD&HC1&HE1&HE4&hB1",
    "&hB2&h22&h25&h42&h45&h62&h65&h82&h85&hA2&HBD&HC2&HE2&HE5&hB2",
    "&hB3&h28&h2B&h48&h4B&h68&h6B&h88&h8B&hA3&HBD&HC3&HE8&HEB&hB3",
    "&hB4&h29&h2C&h49&h4C&h69&h6C&h89&h8C&hA4&HBD&HC4&HE9&HEC&hB4",
    "&hB5&h2A&h2D&h4A&h4D&h6A&h6D&h8A&h8D&hA5&HBD&HC5&HEA&HED&hB5",
    "&hB6&h30&h33&h50&h53&h70&h73&h90&h93&hA6&HBD&HC6&HF0&HF3&hB6",
    "&hB7&h31&h34&h51&h54&h71&h74&h91&h94&hA7&HBD&HC7&HF1&HF4&hB7",
    "&hB8&h32&h35&h52&h55&h72&h75&h92&h95&hA8&HBD&HC8&HF2&HF5&hB8",
};

constexpr int field_width = 4;
constexpr int register_count = 15;
// Fifteen value fields, then the channel field.
constexpr std::size_t line_length = field_width * (register_count + 1);

// Field k (1-based) of a line of four-character fields.
std::string_view field_of(std::string_view line, int k) {
    const int before = k - 1;
    return line.substr(static_cast<std::size_t>(before) * field_width, field_width);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

int FmEffects::decode_field(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    int value = 0;
    if (i + 1 < field.size() && field[i] == '&' && (field[i + 1] == 'H' || field[i + 1] == 'h')) {
        for (i += 2; i < field.size() && hex_digit(field[i]) >= 0; ++i) value = value * 16 + hex_digit(field[i]);
        return value;
    }
    // Decimal: an optional sign, then digits as far as they go.
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i)
        value = value * 10 + (field[i] - '0');
    return negative ? -value : value;
}

int FmEffects::channel_register(int channel, int position) const {
    if (channel < 0 || channel > 8 || position < 1 || position > register_count || channel_lists_[channel].empty())
        fatal("No FM register for channel " + std::to_string(channel) + ", position " + std::to_string(position));
    return decode_field(field_of(channel_lists_[channel], position));
}

void FmEffects::load_fm_effects() {
    for (int c = 0; c < 9; ++c) channel_lists_[c] = channel_texts[c];

    TextReader file(fm_effects_file);
    for (int n = 0; n < fm_effect_count; ++n) {
        if (file.at_end())
            fatal(std::string(fm_effects_file) + ": " + std::to_string(n) + " effect lines, " +
                  std::to_string(fm_effect_count) + " are needed");
        const std::string where = std::string(fm_effects_file) + ", line " + std::to_string(file.line()) + ": ";
        std::string line = file.read_text();
        // Checked here once so that a bad line stops the program at start,
        // not in the middle of a mission, and never writes a stray register.
        if (line.size() < line_length)
            fatal(where + "effect " + std::to_string(n) + " has " + std::to_string(line.size()) + " characters, " +
                  std::to_string(line_length) + " are needed");
        const int channel = decode_field(field_of(line, register_count + 1));
        if (channel < 0 || channel > 8)
            fatal(where + "effect " + std::to_string(n) + " names channel " + std::to_string(channel) +
                  ", not one of 0..8");
        for (int k = 1; k <= register_count; ++k) {
            const int value = decode_field(field_of(line, k));
            if (value < 0 || value > 255)
                fatal(where + "effect " + std::to_string(n) + ", field " + std::to_string(k) + " holds " +
                      std::to_string(value) + ", not a register value 0..255");
        }
        effect_lines_[n] = std::move(line);
    }
}

void FmEffects::play_fm_effect(int n) {
    if (n < 0 || n >= fm_effect_count || effect_lines_[n].size() < line_length)
        fatal("FM effect " + std::to_string(n) + " is not loaded");
    const std::string_view line = effect_lines_[n];
    const int channel = decode_field(field_of(line, register_count + 1));
    host_.fm_effect_started(n);
    // On the card each write is followed by settling reads of the address
    // port; the emulation needs no such delay.
    for (int k = 1; k <= register_count; ++k)
        host_.opl_write(channel_register(channel, k), decode_field(field_of(line, k)));
}

}  // namespace vx
