#include "text_file.h"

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
#include "platform.h"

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

using platform::Failure;
using platform::Fault;
using platform::FileInfo;

std::string system_error(const std::string& name, const Failure& failure) { return name + ": " + failure.text; }

[[noreturn]] void open_failed(const std::string& action, const std::string& name, const Failure& failure) {
    if (failure.fault == Fault::link) fatal(action + " " + name + ": it is a link, not a file");
    fatal(action + " " + system_error(name, failure));
}

// A missing file named with the folder it was looked for in; in a folder
// that holds none of the delivered files the game was started outside its
// game folder, and the message says how to start it.
std::string not_found_message(const std::string& name) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    std::string message = "File not found: " + name + " (in " +
                          (error ? std::string("the current folder") : platform::utf8_of(folder)) + ")";
    const bool game_folder = std::any_of(delivered_files.begin(), delivered_files.end(),
                                         [&](const char* file) { return platform::info_of(file).has_value(); });
    if (!game_folder) message += ". Start the game in its game folder, or run vx.";
    return message;
}

// A file with a second name may be reached from outside the game folder
// through that name: such a file is not the game's own.
[[noreturn]] void hard_link_refused(const std::string& action, const std::string& name) {
    fatal(action + " " + name + ": it is a hard link, not a file of its own");
}

// Reads a whole regular file; fatal when it is missing, not a file of its
// own or unreadable. Opening never follows a link (so no file outside the
// game folder is read in place of a game file) and never waits (a FIFO in
// a file's place would block the open).
std::string read_whole_file(const std::string& name) {
    Failure failure;
    platform::File file = platform::open_file(name, platform::Open::read, failure);
    if (!file.is_open()) {
        if (failure.fault == Fault::missing) fatal(not_found_message(name));
        open_failed("Cannot open", name, failure);
    }
    const std::optional<FileInfo> info = file.info();
    if (!info || info->kind != FileInfo::Kind::file) fatal("Cannot read " + name + ": not a file");
    // Checked on the file opened, so no other file can take its place between.
    if (info->links > 1) hard_link_refused("Cannot open", name);
    if (info->size > max_game_file_size) fatal("Cannot read " + name + ": the file is too large");
    std::string data;
    char buffer[65536];
    for (;;) {
        const std::ptrdiff_t n = file.read(buffer, sizeof buffer);
        if (n < 0) fatal("Cannot read " + name + ": " + std::strerror(errno));
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > max_game_file_size) fatal("Cannot read " + name + ": the file is too large");
    }
    return data;
}

// A text file's content, without a byte-order mark at its start.
std::string read_text_file(const std::string& name) {
    std::string data = read_whole_file(name);
    if (data.starts_with(byte_order_mark)) data.erase(0, byte_order_mark.size());
    return data;
}

// Temporary files of rewrites are named ".~NAME.XXXXXX" (six letters).
constexpr std::string_view temporary_mark = ".~";
constexpr std::size_t temporary_letters = 6;

// The folder part of a name, with its slash; empty for a name of the
// current folder.
std::string folder_of(const std::string& name) {
    const auto slash = platform::last_separator(name);
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Rewrites `name` whole: temporary file in the same folder, flushed, renamed.
void replace_file(const std::string& name, const std::string& content) {
    const std::string folder = folder_of(name);
    Failure failure;
    std::string temp;
    platform::File file = platform::create_temporary_file(
        folder + std::string(temporary_mark) + name.substr(folder.size()) + ".", temp, failure);
    if (!file.is_open()) fatal("Cannot write " + system_error(name, failure));
    const bool ok = file.write_all(content) && file.sync();
    if (!ok) failure = {Fault::other, std::strerror(errno)};
    file.close();
    if (!ok || !platform::rename_over(temp, name, failure)) {
        Failure ignored;
        platform::remove_file(temp, ignored);
        fatal("Cannot write " + system_error(name, failure));
    }
    platform::sync_folder(folder);
}

// Where an append may start: the file's length, less a last line that holds
// no number (which the reader leaves out too), so that the new line is not
// glued to it. A last line with numbers but no line end is kept; `prefix`
// then gets its line end. Only under the file's lock: the end seen here is
// then no other append's line in progress.
bool append_start(platform::File& file, std::uint64_t size, std::uint64_t& start, std::string& prefix) {
    start = size;
    if (size == 0) return true;
    if (size > max_game_file_size) {
        errno = EFBIG;
        return false;
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const std::ptrdiff_t n = file.read_at(data.data() + done, data.size() - done, done);
        if (n < 0) return false;
        if (n == 0) break;  // shorter than it was a moment ago: what is there counts
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    const std::size_t cut = cut_tail_start(data);
    start = cut;
    if (cut < data.size() && !file.truncate(start)) return false;
    // A kept last line without its line end gets one first.
    const std::string_view kept = std::string_view(data).substr(0, cut);
    if (!kept.empty() && kept != byte_order_mark && !is_line_end(kept.back())) prefix = "\r\n";
    return true;
}

// Opens the file for an append and takes its lock, creating the file when it
// is missing; `created` tells. Fatal when it is not a regular file of its own.
platform::File open_for_append(const std::string& name, bool& created, FileInfo& info) {
    using platform::Open;
    for (;;) {
        created = true;
        Failure failure;
        platform::File file =
            platform::open_file(name, Open::read | Open::append | Open::create | Open::exclusive, failure);
        if (!file.is_open() && failure.fault == Fault::exists) {
            created = false;
            file = platform::open_file(name, Open::read | Open::append, failure);
        }
        if (!file.is_open()) open_failed("Cannot write", name, failure);
        if (!file.lock(true, failure)) fatal("Cannot write " + system_error(name, failure));
        const std::optional<FileInfo> opened = file.info();
        if (!opened) fatal("Cannot write " + name + ": " + std::strerror(errno));
        info = *opened;
        // Removed by a failed append that had created it, while this one
        // waited for the lock: the name may be free again.
        if (info.links == 0) continue;
        if (info.kind != FileInfo::Kind::file) fatal("Cannot write " + name + ": not a file");
        if (info.links > 1) hard_link_refused("Cannot write", name);
        return file;
    }
}

// Appends whole lines in one write, under the file's lock. A write that
// fails part way (a full disk) is taken back, and a file this append
// created is removed again, so the file keeps only whole lines.
void append_file(const std::string& name, const std::string& content) {
    bool created = false;
    FileInfo info;
    platform::File file = open_for_append(name, created, info);
    std::uint64_t start = 0;
    std::string prefix;
    bool ok = append_start(file, info.size, start, prefix);
    ok = ok && file.write_all(prefix + content) && file.sync();
    const std::string message = ok ? std::string() : "Cannot write " + name + ": " + std::strerror(errno);
    if (!ok) {
        Failure ignored;
        if (created) platform::remove_file(name, ignored);
        else if (file.truncate(start)) file.sync();
    }
    file.close();
    if (!ok) fatal(message);
    if (created) platform::sync_folder(folder_of(name));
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
    const std::optional<FileInfo> info = platform::info_of(name);
    return info && info->kind == FileInfo::Kind::file;
}

void delete_file(const std::string& name) {
    Failure failure;
    if (!platform::remove_file(name, failure)) fatal("Cannot delete " + system_error(name, failure));
}

std::size_t file_length(const std::string& name) {
    const std::optional<FileInfo> info = platform::info_of(name);
    return info && info->kind == FileInfo::Kind::file ? static_cast<std::size_t>(info->size) : 0;
}

std::vector<std::uint8_t> read_bytes(const std::string& name, std::size_t offset, std::size_t count) {
    std::vector<std::uint8_t> bytes;
    Failure failure;
    platform::File file = platform::open_file(name, platform::Open::read, failure);
    if (!file.is_open()) return bytes;
    const std::optional<FileInfo> info = file.info();
    if (info && info->kind == FileInfo::Kind::file && info->links == 1 && offset < info->size) {
        bytes.resize(std::min<std::uint64_t>(count, info->size - offset));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::ptrdiff_t n = file.read_at(bytes.data() + done, bytes.size() - done, offset + done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    return bytes;
}

void remove_leftover_temporaries() {
    for (const std::string& name : platform::folder_names(".")) {
        const bool temporary = name.size() > temporary_mark.size() + temporary_letters + 1 &&
                               name.starts_with(temporary_mark) && name[name.size() - temporary_letters - 1] == '.';
        Failure ignored;
        if (temporary) platform::remove_file(name, ignored);
    }
}

}  // namespace vx
