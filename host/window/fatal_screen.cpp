/*
 * Lays a message out as lines of words and draws it over fixed rows of a 30-row text screen. The
 * drawing wraps first, then cuts the list to the rows it has, so the prompt below always finds
 * room.
 */
#include "fatal_screen.h"

#include <algorithm>
#include <utility>

namespace vx {

namespace {

constexpr int left_column = 5;
constexpr int text_width = 70;
constexpr int title_row = 3;
constexpr int message_row = 6;
// Rows left for the message above the prompt and its blank row.
constexpr int message_rows = 30 - message_row - 2;

}  // namespace

// Runs of blanks shrink to one and empty lines between line ends are kept, but an empty text gives
// no lines.
std::vector<std::string> wrap_text(const std::string& text, int columns) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    // Also runs once at the very end, where the word is empty; the step past `end` then stops it.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string word = text.substr(at, end - at);
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (!word.empty()) {
            // The 1 is the joining blank: at width 10, words of 4 and 5 letters just fit.
            if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, {}));
            if (!line.empty()) line += ' ';
            line += word;
        }
        if (end < text.size() && text[end] == '\n') lines.push_back(std::exchange(line, {}));
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void draw_fatal_screen(Surface& surface, const std::string& message) {
    surface.set_mode(ScreenMode::high);
    surface.set_text_cursor(title_row, left_column);
    surface.print_text(fatal_title, false);
    // Underlined in light red, one pixel row below the title's cells.
    const float underline_y = static_cast<float>(title_row * surface.cell_height() + 2);
    // Columns count from 1, so this spans x = 32 to 591.
    surface.draw_line(static_cast<float>((left_column - 1) * 8), underline_y,
                      static_cast<float>((left_column - 1 + text_width) * 8 - 1), underline_y, 12);

    std::vector<std::string> lines = wrap_text(message, text_width);
    if (static_cast<int>(lines.size()) > message_rows) {
        lines.resize(static_cast<std::size_t>(message_rows));
        lines.back() = lines.back().substr(0, text_width - 3) + "...";
    }
    int row = message_row;
    for (const std::string& line : lines) {
        surface.set_text_cursor(row++, left_column);
        surface.print_text(line, false);
    }
    // With all 22 message rows used, `row` is 28 and the prompt lands on 29.
    surface.set_text_cursor(row + 1, left_column);
    surface.print_text(fatal_prompt, false);
}

}  // namespace vx
