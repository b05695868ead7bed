/*
 * Reduces a script line to its command and arguments, and reads arguments as range-checked
 * integers. The constructor strips the comment once and keeps both the remaining text and its
 * words, so rest() and the word readers agree on where the line ends. An argument that
 * parse_integer turns down, or that is out of range, leaves number() as a thrown ScriptError.
 */
#include "script_line.h"

#include <charconv>
#include <sstream>

namespace vx {

namespace {

// Cuts a comment: `#` at the start of the line or after a blank.
std::string strip_comment(const std::string& line) {
    std::string text = line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A `#` inside a word stays: `type a#b # note` becomes `type a#b`.
        if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            text.erase(i);
            break;
        }
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The text after the command word and the blanks that follow it.
std::string argument_text(const std::string& text) {
    const std::size_t word = text.find_first_not_of(" \t");
    if (word == std::string::npos) return {};
    const std::size_t blank = text.find_first_of(" \t", word);
    if (blank == std::string::npos) return {};
    const std::size_t start = text.find_first_not_of(" \t", blank);
    return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

// words_ is split from text_, so text_ must stay declared first in the class.
ScriptLine::ScriptLine(const std::string& line) : text_(strip_comment(line)), words_(split_words(text_)) {}

std::string ScriptLine::rest() const { return argument_text(text_); }

// Indexes words_ unchecked: the caller must know that word i exists. Both bounds are allowed
// values.
std::int64_t ScriptLine::number(std::size_t i, std::int64_t lo, std::int64_t hi) const {
    auto value = parse_integer(words_[i]);
    if (!value || *value < lo || *value > hi) fail(name() + ": bad argument '" + words_[i] + "'");
    return *value;
}

std::optional<std::int64_t> parse_integer(const std::string& word) {
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    auto [next, error] = std::from_chars(word.data(), end, value);
    // `12x` stops short of the end; an empty word, `+5` or a value beyond 64 bits sets the error.
    if (error != std::errc() || next != end) return std::nullopt;
    return value;
}

}  // namespace vx
