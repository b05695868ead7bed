#pragma once
// Sequential text files and byte files in the current directory.
//
// Items: a number is read by skipping blanks and line ends and taking the
// characters up to a blank, comma or line end; a text item skips leading
// blanks and runs to a comma or line end (a text starting with a double quote
// runs to the next double quote). After an item its terminator (trailing
// blanks, then one comma or one line end) is consumed. Numbers are written as
// number_text writes them; a line end is carriage return and line feed.
//
// A file that is rewritten whole goes through a temporary file in the same
// folder that is flushed to disk and renamed over the old one, so it is
// always either the old file or the new one. Appends add whole lines at once;
// a last line cut off mid-line by a crash (no line end, not a number) is
// dropped first, one that is a number gets its line end, and an append that
// fails part way is taken back.
//
// Game files are regular files: a link, a folder or a device in a file's
// place is refused, never followed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TextReader {
public:
    // Opens the file; a missing file is fatal ("File not found: NAME (in FOLDER)"),
    // as is a directory or a file that cannot be read.
    explicit TextReader(std::string name);

    // A number item. Anything that is not a finite single-precision number
    // ("abc", "nan", "1e999", an empty item) is fatal, naming the file and line.
    float read_number();
    // A number item read the lenient way: its leading_number. Only a file's
    // end is fatal.
    float read_number_lenient();
    // A text item. Reading past the end is fatal.
    std::string read_text();
    // Forgets a last line that has no line end and does not read as one
    // number: a write cut off mid-line. A last line that is a number
    // without its line end is kept.
    void drop_cut_last_line();
    // True when nothing but blanks and line ends is left.
    bool at_end() const;

    const std::string& name() const { return name_; }
    int line() const { return line_; }

private:
    std::string token(bool number);
    void skip_terminator();
    [[noreturn]] void fail(const std::string& what) const;

    std::string name_;
    std::string data_;
    std::size_t pos_ = 0;
    int line_ = 1;       // line of the next character
    int item_line_ = 1;  // line of the item read last, for messages
};

// The value of the decimal number an item begins with (sign, digits, point,
// exponent), 0 when it does not begin with one; held within +-1e30.
float leading_number(std::string_view item);

class TextWriter {
public:
    enum class Mode { rewrite, append };
    // Nothing touches the disk until close().
    TextWriter(std::string name, Mode mode);
    ~TextWriter();  // a writer never closed leaves the file as it was
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void write_number(float value, bool line_end = true);
    void write_text(std::string_view text, bool line_end = true);
    // Commits the file; a failure (full disk, read-only folder) is fatal and
    // leaves the old file as it was.
    void close();

private:
    std::string name_;
    Mode mode_;
    std::string content_;
    bool closed_ = false;
};

// True for a regular file (not a link).
bool file_exists(const std::string& name);
// Deletes the file if it is there; a missing file is not an error.
void delete_file(const std::string& name);

// Byte-file access: the length of a file (0 when it is missing or empty) and
// up to `count` bytes from byte position `offset` (fewer at the file's end).
std::size_t file_length(const std::string& name);
std::vector<std::uint8_t> read_bytes(const std::string& name, std::size_t offset, std::size_t count);

}  // namespace vx
