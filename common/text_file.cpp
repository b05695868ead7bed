#include "text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "control.h"
#include "number_text.h"

namespace vx {

namespace {

// Longest item any game file holds by far.
constexpr std::size_t max_item_length = 4096;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// UTF-8's, as some editors write it at the start of a text file.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

enum class NumberForm { number, not_a_number, out_of_range };

// An item as the number reader takes it: only plain decimal forms (digits,
// sign, point, exponent with E or D), which keeps out "nan", "inf" and
// hexadecimal that strtod would take; finite in single precision.
NumberForm parse_number(std::string_view item, float& value) {
    if (item.empty()) return NumberForm::not_a_number;
    std::string text(item);
    for (char& c : text) {
        if (!std::strchr("0123456789+-.eEdD", c)) return NumberForm::not_a_number;
        if (c == 'd' || c == 'D') c = 'e';
    }
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return NumberForm::not_a_number;
    if (errno == ERANGE || std::fabs(parsed) > 3.4028234663852886e38) return NumberForm::out_of_range;
    value = static_cast<float>(parsed);
    return NumberForm::number;
}

// Where the cut-off part of a record file begins: a last line without its
// line end that holds no number at all (a writer stopped before the
// digits); the first line begins after a byte-order mark. A last line with
// numbers is records like any other, only missing its line end. data.size()
// when nothing is cut off.
std::size_t cut_tail_start(std::string_view data) {
    if (data.empty() || is_line_end(data.back())) return data.size();
    const auto last_end = data.find_last_of("\r\n");
    std::size_t tail = last_end == std::string_view::npos ? 0 : last_end + 1;
    if (tail == 0 && data.starts_with(byte_order_mark)) tail = byte_order_mark.size();
    const std::string_view line = data.substr(tail);
    // Its items as the number reader takes them: separated by blanks and commas.
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t end = std::min(line.find_first_of(" ,", start), line.size());
        float value = 0;
        if (end > start && parse_number(line.substr(start, end - start), value) != NumberForm::not_a_number)
            return data.size();
        start = end + 1;
    }
    return tail;
}

std::string system_error(const std::string& name) { return name + ": " + std::strerror(errno); }

// Opening never follows a link (so no file outside the game folder is read
// or written in place of a game file) and never waits (a FIFO in a file's
// place would block the open).
constexpr int open_flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

[[noreturn]] void open_failed(const std::string& action, const std::string& name) {
    if (errno == ELOOP) fatal(action + " " + name + ": it is a link, not a file");
    fatal(action + " " + system_error(name));
}

// A missing file named with the folder it was looked for in; in a folder
// that holds none of the delivered files the game was started outside its
// game folder, and the message says how to start it.
std::string not_found_message(const std::string& name) {
    char folder[PATH_MAX];
    std::string message = "File not found: " + name + " (in " +
                          (::getcwd(folder, sizeof folder) ? std::string(folder) : std::string("the current folder")) +
                          ")";
    struct stat info {};
    const bool game_folder = std::any_of(delivered_files.begin(), delivered_files.end(),
                                         [&](const char* file) { return ::lstat(file, &info) == 0; });
    if (!game_folder) message += ". Start the game in its game folder, or run vx.";
    return message;
}

// A file with a second name may be reached from outside the game folder
// through that name: such a file is not the game's own.
[[noreturn]] void hard_link_refused(const std::string& action, const std::string& name) {
    fatal(action + " " + name + ": it is a hard link, not a file of its own");
}

// Reads a whole regular file; fatal when it is missing, not a file of its
// own or unreadable.
std::string read_whole_file(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | open_flags);
    if (fd < 0) {
        if (errno == ENOENT) fatal(not_found_message(name));
        open_failed("Cannot open", name);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fatal("Cannot read " + name + ": not a file");
    }
    // Checked on the file opened, so no other file can take its place between.
    if (info.st_nlink > 1) {
        ::close(fd);
        hard_link_refused("Cannot open", name);
    }
    if (static_cast<std::size_t>(info.st_size) > max_game_file_size) {
        ::close(fd);
        fatal("Cannot read " + name + ": the file is too large");
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string message = "Cannot read " + system_error(name);
            ::close(fd);
            fatal(message);
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > max_game_file_size) {
            ::close(fd);
            fatal("Cannot read " + name + ": the file is too large");
        }
    }
    ::close(fd);
    return data;
}

// A text file's content, without a byte-order mark at its start.
std::string read_text_file(const std::string& name) {
    std::string data = read_whole_file(name);
    if (data.starts_with(byte_order_mark)) data.erase(0, byte_order_mark.size());
    return data;
}

bool write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary files of rewrites are named ".~NAME.XXXXXX" (mkstemp's letters).
constexpr std::string_view temporary_mark = ".~";
constexpr std::size_t temporary_letters = 6;

// Makes a new name in the file's folder (a created or renamed file) reach the
// disk with the folder.
void sync_folder_of(const std::string& name) {
    const auto slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Rewrites `name` whole: temporary file in the same folder, flushed, renamed.
void replace_file(const std::string& name, const std::string& content) {
    const auto slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string temp = folder + std::string(temporary_mark) + name.substr(slash == std::string::npos ? 0 : slash + 1) +
                       "." + std::string(temporary_letters, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fatal("Cannot write " + system_error(name));
    // mkstemp makes the file private; the game's files are plain ones.
    const bool ok = ::fchmod(fd, 0644) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), name.c_str()) != 0) {
        errno = ok ? errno : saved;
        const std::string message = "Cannot write " + system_error(name);
        ::unlink(temp.c_str());
        fatal(message);
    }
    sync_folder_of(name);
}

// Where an append may start: the file's length, less a last line that holds
// no number (which the reader leaves out too), so that the new line is not
// glued to it. A last line with numbers but no line end is kept; `prefix`
// then gets its line end. Only under the file's lock: the end seen here is
// then no other append's line in progress.
bool append_start(int fd, off_t size, off_t& start, std::string& prefix) {
    start = size;
    if (size == 0) return true;
    if (static_cast<std::size_t>(size) > max_game_file_size) {
        errno = EFBIG;
        return false;
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // shorter than it was a moment ago: what is there counts
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    const std::size_t cut = cut_tail_start(data);
    start = static_cast<off_t>(cut);
    if (cut < data.size() && ::ftruncate(fd, start) != 0) return false;
    // A kept last line without its line end gets one first.
    const std::string_view kept = std::string_view(data).substr(0, cut);
    if (!kept.empty() && kept != byte_order_mark && !is_line_end(kept.back())) prefix = "\r\n";
    return true;
}

// Opens the file for an append and takes its lock, creating the file when it
// is missing; `created` tells. Fatal when it is not a regular file of its own.
int open_for_append(const std::string& name, bool& created, struct stat& info) {
    for (;;) {
        created = true;
        int fd = ::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | open_flags, 0644);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = ::open(name.c_str(), O_RDWR | O_APPEND | open_flags);
        }
        if (fd < 0) open_failed("Cannot write", name);
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        if (locked != 0 || ::fstat(fd, &info) != 0) {
            const std::string message = "Cannot write " + system_error(name);
            ::close(fd);
            fatal(message);
        }
        // Removed by a failed append that had created it, while this one
        // waited for the lock: the name may be free again.
        if (info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            fatal("Cannot write " + name + ": not a file");
        }
        if (info.st_nlink > 1) {
            ::close(fd);
            hard_link_refused("Cannot write", name);
        }
        return fd;
    }
}

// Appends whole lines in one write, under the file's lock. A write that
// fails part way (a full disk) is taken back, and a file this append
// created is removed again, so the file keeps only whole lines.
void append_file(const std::string& name, const std::string& content) {
    bool created = false;
    struct stat info {};
    const int fd = open_for_append(name, created, info);
    off_t start = 0;
    std::string prefix;
    bool ok = append_start(fd, info.st_size, start, prefix);
    ok = ok && write_all(fd, prefix + content) && ::fsync(fd) == 0;
    const std::string message = ok ? std::string() : "Cannot write " + system_error(name);
    if (!ok) {
        if (created) ::unlink(name.c_str());
        else if (::ftruncate(fd, start) == 0) ::fsync(fd);
    }
    ::close(fd);
    if (!ok) fatal(message);
    if (created) sync_folder_of(name);
}

}  // namespace

// ---------------------------------------------------------------- reading

TextReader::TextReader(std::string name) : name_(std::move(name)), data_(read_text_file(name_)) {}

void TextReader::fail(const std::string& what) const {
    fatal(name_ + ", line " + std::to_string(item_line_) + ": " + what);
}

void TextReader::fail_at_end(std::string_view what) const {
    int lines = 0;
    for (std::size_t i = 0; i < data_.size(); ++i)
        if (data_[i] == '\n' || (data_[i] == '\r' && (i + 1 >= data_.size() || data_[i + 1] != '\n'))) ++lines;
    if (!data_.empty() && !is_line_end(data_.back())) ++lines;
    const std::string where = lines == 0 ? name_ + " is empty" : name_ + " ends after line " + std::to_string(lines);
    fatal(where + ": " + std::string(what) + " is missing");
}

void TextReader::drop_cut_last_line() { data_.resize(cut_tail_start(data_)); }

bool TextReader::at_end() const {
    for (std::size_t i = pos_; i < data_.size(); ++i)
        if (data_[i] != ' ' && !is_line_end(data_[i])) return false;
    return true;
}

void TextReader::skip_terminator() {
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    if (pos_ >= data_.size()) return;
    if (data_[pos_] == ',') {
        ++pos_;
    } else if (data_[pos_] == '\r') {
        ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        ++line_;
    } else if (data_[pos_] == '\n') {
        ++pos_;
        ++line_;
    }
}

std::string TextReader::token(bool number, std::string_view what) {
    // Leading blanks; a number also skips line ends.
    while (pos_ < data_.size() && (data_[pos_] == ' ' || (number && is_line_end(data_[pos_])))) {
        if (data_[pos_] == '\n' || (data_[pos_] == '\r' && (pos_ + 1 >= data_.size() || data_[pos_ + 1] != '\n')))
            ++line_;
        ++pos_;
    }
    item_line_ = line_;
    if (pos_ >= data_.size()) fail_at_end(what);

    std::string item;
    if (!number && data_[pos_] == '"') {
        const auto close = data_.find('"', pos_ + 1);
        if (close == std::string::npos) fail("unterminated quoted text");
        item = data_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
    } else {
        while (pos_ < data_.size() && data_[pos_] != ',' && !is_line_end(data_[pos_]) &&
               !(number && data_[pos_] == ' '))
            item += data_[pos_++];
    }
    if (item.size() > max_item_length) fail("line too long");
    if (item.find('\0') != std::string::npos) fail("NUL byte in the file");
    skip_terminator();
    return item;
}

float TextReader::read_number(std::string_view what) {
    const std::string item = token(true, what);
    if (item.empty()) fail(std::string(what) + " is missing");
    float value = 0;
    switch (parse_number(item, value)) {
    case NumberForm::number: break;
    case NumberForm::not_a_number: fail("\"" + item + "\" is not a number");
    case NumberForm::out_of_range: fail("\"" + item + "\" is out of range");
    }
    return value;
}

float TextReader::read_number_lenient(std::string_view what) { return leading_number(token(true, what)); }

float leading_number(std::string_view item) {
    const auto digit = [&](std::size_t at) {
        return at < item.size() && std::isdigit(static_cast<unsigned char>(item[at]));
    };
    std::size_t i = 0;
    std::string text;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) text += item[i++];
    while (digit(i) || (i < item.size() && item[i] == '.')) text += item[i++];
    // An exponent (E or D, as the number reader takes them) only where its
    // digits follow: "2D ATTACK" is 2.
    if (i < item.size() && std::strchr("eEdD", item[i])) {
        std::size_t j = i + 1;
        if (j < item.size() && (item[j] == '+' || item[j] == '-')) ++j;
        if (digit(j)) {
            text += 'e';
            text.append(item.substr(i + 1, j - i - 1));
            for (i = j; digit(i); ++i) text += item[i];
        }
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return 0.0f;
    // Held far inside single precision: any such value is too large alike.
    return static_cast<float>(std::clamp(value, -1e30, 1e30));
}

std::string TextReader::read_text(std::string_view what) { return token(false, what); }

// ---------------------------------------------------------------- writing

TextWriter::TextWriter(std::string name, Mode mode) : name_(std::move(name)), mode_(mode) {}

TextWriter::~TextWriter() = default;

void TextWriter::write_number(float value, bool line_end) {
    content_ += number_text(value);
    if (line_end) content_ += "\r\n";
}

void TextWriter::write_text(std::string_view text, bool line_end) {
    content_ += text;
    if (line_end) content_ += "\r\n";
}

void TextWriter::close() {
    if (closed_) return;
    closed_ = true;
    if (mode_ == Mode::rewrite) replace_file(name_, content_);
    else append_file(name_, content_);
}

// ---------------------------------------------------------------- files

bool file_exists(const std::string& name) {
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void delete_file(const std::string& name) {
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) fatal("Cannot delete " + system_error(name));
}

std::size_t file_length(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::size_t>(info.st_size);
}

std::vector<std::uint8_t> read_bytes(const std::string& name, std::size_t offset, std::size_t count) {
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(name.c_str(), O_RDONLY | open_flags);
    if (fd < 0) return bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
        offset < static_cast<std::size_t>(info.st_size)) {
        bytes.resize(std::min(count, static_cast<std::size_t>(info.st_size) - offset));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

void remove_leftover_temporaries() {
    DIR* dir = ::opendir(".");
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool temporary = name.size() > temporary_mark.size() + temporary_letters + 1 &&
                               name.starts_with(temporary_mark) && name[name.size() - temporary_letters - 1] == '.';
        if (temporary) ::unlink(entry->d_name);
    }
    ::closedir(dir);
}

}  // namespace vx
