#pragma once
// One line of the headless host's script, read as its command table
// (HeadlessHost::script_commands) reads it: the words without the comment,
// and readers of the arguments that refuse a bad one, naming the command.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// A script line that cannot be carried out, with the message that says why.
struct ScriptError {
    std::string message;
};

class ScriptLine {
public:
    explicit ScriptLine(const std::string& line);

    bool empty() const { return words_.empty(); }
    const std::string& name() const { return words_[0]; }
    std::size_t arguments() const { return words_.size() - 1; }
    // Word i of the line: 0 the command, 1 its first argument.
    const std::string& word(std::size_t i) const { return words_[i]; }
    const std::vector<std::string>& words() const { return words_; }
    // The text after the command word and the blanks that follow it.
    std::string rest() const;

    // Argument i as a whole number lo..hi.
    std::int64_t number(std::size_t i, std::int64_t lo, std::int64_t hi) const;
    int integer(std::size_t i, int lo, int hi) const { return static_cast<int>(number(i, lo, hi)); }

    [[noreturn]] void fail(const std::string& message) const { throw ScriptError{message}; }
    [[noreturn]] void wrong_count() const { fail(name() + ": wrong number of arguments"); }

private:
    std::string text_;
    std::vector<std::string> words_;
};

// A whole word as a decimal integer, none when it is not one.
std::optional<std::int64_t> parse_integer(const std::string& word);

}  // namespace vx
