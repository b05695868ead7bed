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
// A UTF-8 byte-order mark at the start of a file is not part of its text.
//
// A file that is rewritten whole goes through a temporary file in the same
// folder that is flushed to disk and renamed over the old one, so it is
// always either the old file or the new one. Appends add whole lines at once,
// holding an exclusive lock on the file, so that no two appends interleave:
// a last line without its line end gets one first, or is dropped when it
// holds no number at all (a write cut off by a crash), and an append that
// fails part way is taken back. A file an append creates reaches the disk
// with its folder.
//
// Game files are regular files of their own: a symbolic link, a second name
// of a file (a hard link), a folder or a device in a file's place is refused,
// never followed.
#include <array>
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
    // ("abc", "nan", "1e999", an empty item) is fatal, naming the file and
    // line. At the file's end it is fatal too, naming the last line and
    // `what` ("VX.CFG ends after line 4: the sound value is missing").
    float read_number(std::string_view what = "a number");
    // A number item read the lenient way: its leading_number. Only a file's
    // end is fatal.
    float read_number_lenient(std::string_view what = "a number");
    // A text item. Reading past the end is fatal, as for read_number.
    std::string read_text(std::string_view what = "a text");
    // Forgets a last line that has no line end and holds no number at all:
    // a write cut off by a crash. A last line without its line end that
    // holds numbers is kept, every number of it.
    void drop_cut_last_line();
    // True when nothing but blanks and line ends is left.
    bool at_end() const;

    const std::string& name() const { return name_; }
    int line() const { return line_; }

private:
    std::string token(bool number, std::string_view what);
    void skip_terminator();
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void fail_at_end(std::string_view what) const;

    std::string name_;
    std::string data_;
    std::size_t pos_ = 0;
    int line_ = 1;  // line of the next character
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

// No game file comes near this size; a larger one is refused rather than
// read or appended to.
inline constexpr std::size_t max_game_file_size = 4u << 20;

// The files every game folder is delivered with.
inline constexpr std::array<const char*, 9> delivered_files = {
    "VX.CFG", "PILOT.DAT", "CURRENT.VTX", "CAMP1.VTX", "VORANTEX.sfx", "S.WAV", "AFT.WAV", "REV.WAV", "EXP.WAV"};

// True for a regular file (not a symbolic link).
bool file_exists(const std::string& name);
// Deletes the file if it is there; a missing file is not an error.
void delete_file(const std::string& name);

// Byte-file access: the length of a file (0 when it is missing or empty) and
// up to `count` bytes from byte position `offset` (fewer at the file's end).
std::size_t file_length(const std::string& name);
std::vector<std::uint8_t> read_bytes(const std::string& name, std::size_t offset, std::size_t count);

// Removes the temporary files that rewrites cut off by a crash left in the
// current folder. Only for the holder of the folder lock: in another
// process's hands such a file may be a rewrite still in progress.
void remove_leftover_temporaries();

}  // namespace vx
