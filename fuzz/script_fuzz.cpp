// The headless runner's script: the setup lines at its top (the carried game
// folder among them) and the commands after them, run on a probe program
// instead of the game's. Whatever the script says, the runner ends with
// status 0, 1 or 2; its messages are printable ASCII lines; a failure says
// why and a success says nothing; and it writes only plain names into the
// --out folder, never elsewhere in the folder it runs in. A write anywhere
// outside the private folder is stopped before it happens, as a finding.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "folder_lock.h"
#include "fuzz_folder.h"
#include "host_headless.h"
#include "plain_file_name.h"
#include "program.h"
#include "recorded_folder.h"

namespace {

namespace fs = std::filesystem;

// --- the guard on writes

// The private folder while a script runs; empty otherwise (libFuzzer writes
// its corpus between runs).
thread_local std::string guarded_folder;
// Where libFuzzer writes the input of a crash, a leak or a timeout, which may
// happen while a script runs: -artifact_prefix and -exact_artifact_path.
std::vector<std::string> artifact_paths;

// `path` (relative to `base`, a folder) made absolute without "." and "..".
std::string absolute_path(const std::string& base, const char* path) {
    const fs::path p(path);
    return (p.is_absolute() ? p : fs::path(base) / p).lexically_normal().string();
}

std::string current_folder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string folder_of_descriptor(int fd) {
    if (fd == AT_FDCWD) return current_folder();
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// A path that is about to be created, written or removed: a finding unless
// it lies inside the private folder.
void check_write(int dirfd, const char* path) {
    if (guarded_folder.empty() || !path) return;
    const std::string base = folder_of_descriptor(dirfd);
    const std::string where = absolute_path(base, path);
    if (where == guarded_folder || where.starts_with(guarded_folder + "/")) return;
    for (const std::string& artifact : artifact_paths)
        if (where.starts_with(absolute_path(base, artifact.c_str()))) return;
    // Off, so that libFuzzer can write down the input that did it.
    guarded_folder.clear();
    vx::fuzz::require(false);
}

bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0; }

bool writes(const char* mode) {
    for (const char* c = mode; c && *c; ++c)
        if (*c == 'w' || *c == 'a' || *c == '+') return true;
    return false;
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A mode argument is there when the file may be created.
mode_t mode_argument(int flags, std::va_list& arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

}  // namespace

// The C library's ways of opening, creating and removing files, each passed
// on to the C library after the guard (the runner, libstdc++'s file streams
// and libpng reach the files through these).
extern "C" {

int open(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    if (writes(flags)) check_write(AT_FDCWD, path);
    static const auto next = real<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    if (writes(flags)) check_write(AT_FDCWD, path);
    static const auto next = real<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    if (writes(flags)) check_write(dirfd, path);
    static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
    return next(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    if (writes(flags)) check_write(dirfd, path);
    static const auto next = real<int (*)(int, const char*, int, ...)>("openat64");
    return next(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    check_write(AT_FDCWD, path);
    static const auto next = real<int (*)(const char*, mode_t)>("creat");
    return next(path, mode);
}

FILE* fopen(const char* path, const char* mode) {
    if (writes(mode)) check_write(AT_FDCWD, path);
    static const auto next = real<FILE* (*)(const char*, const char*)>("fopen");
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    if (writes(mode)) check_write(AT_FDCWD, path);
    static const auto next = real<FILE* (*)(const char*, const char*)>("fopen64");
    return next(path, mode);
}

int unlink(const char* path) noexcept {
    check_write(AT_FDCWD, path);
    static const auto next = real<int (*)(const char*)>("unlink");
    return next(path);
}

int remove(const char* path) noexcept {
    check_write(AT_FDCWD, path);
    static const auto next = real<int (*)(const char*)>("remove");
    return next(path);
}

int rename(const char* from, const char* to) noexcept {
    check_write(AT_FDCWD, from);
    check_write(AT_FDCWD, to);
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

}  // extern "C"

namespace {

// --- the probe program

// Boundaries a run may pass before the probe ends the system: `run` and
// `until` take counts up to a billion.
constexpr int boundary_budget = 3000;

// Shared by the programs of one run.
struct ProbeRun {
    int boundaries = 0;
};

// Draws a marker, then on every tick reads the pointer, the stick and the
// BLASTER text and acts on a key: n hands over, m hands over to a program
// that does not exist, f is fatal, q returns (the system ends), s plays
// sounds, d draws, r runs 20 unpaced frames.
class Probe : public vx::Program {
public:
    Probe(vx::Host& host, ProbeRun& probe_run, std::string next, vx::ScreenMode mode)
        : Program(host), run_(probe_run), next_(std::move(next)), mode_(mode) {}

    void run() override {
        screen.set_mode(mode_);
        screen.set_palette_rgb(4, 63, 32, 0);
        screen.fill_box(0, 0, 9, 9, 4);
        screen.set_text_cursor(2, 2);
        screen.print_text("PROBE", false);
        for (;;) {
            wait_tick();
            count_boundary();
            const vx::MouseReading m = host.mouse();
            buttons_ = m.buttons;
            for (int i = 0; i < 4; ++i) axes_[i] = joystick_axis(i);
            pressed_ = joystick_button(0) != 0 || joystick_button(4) != 0;
            blaster_size_ = host.blaster().size();
            const std::string key = poll_key();
            if (key == "n") start_program(next_);
            if (key == "m") start_program("MISSING");
            if (key == "f") vx::fatal("PROBE.DAT: broken");
            if (key == "q") return;
            if (key == "s") {
                host.fm_effect_started(3);
                host.opl_write(0xB0, 0x31);
                host.play_samples("S.WAV", 11025, 11025.0, {128, 130, 126});
            }
            if (key == "d") {
                screen.plot_pixel(static_cast<float>(m.x % screen.width()), static_cast<float>(m.y % screen.height()),
                                  random_unit() * 15);
                screen.print_number(clock_seconds(), true);
            }
            if (key == "r")
                for (int i = 0; i < 20; ++i) {
                    host.frame_boundary();
                    count_boundary();
                }
        }
    }

    void dump_world(std::ostream& out) const override {
        out << "buttons " << buttons_ << "\naxes " << axes_[0] << ' ' << axes_[1] << ' ' << axes_[2] << ' ' << axes_[3]
            << "\npressed " << pressed_ << "\nblaster " << blaster_size_ << '\n';
    }

private:
    void count_boundary() {
        if (++run_.boundaries >= boundary_budget) throw vx::SystemEnd{0};
    }

    ProbeRun& run_;
    std::string next_;
    vx::ScreenMode mode_;
    int buttons_ = 0;
    int axes_[4] = {};
    bool pressed_ = false;
    std::size_t blaster_size_ = 0;
};

// --- the folder

struct Entry {
    bool directory = false;
    std::uintmax_t size = 0;
    fs::file_time_type written;
    bool operator==(const Entry&) const = default;
};

// Every entry under `root` by its relative path, links not followed.
std::map<std::string, Entry> listing(const fs::path& root) {
    std::map<std::string, Entry> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        Entry entry;
        entry.directory = e.is_directory() && !e.is_symlink();
        if (e.is_regular_file() && !e.is_symlink()) entry.size = e.file_size();
        entry.written =
            fs::symlink_status(e.path()).type() == fs::file_type::symlink ? fs::file_time_type() : e.last_write_time();
        entries[fs::relative(e.path(), root).string()] = entry;
    }
    return entries;
}

bool in_out_folder(const std::string& relative) { return relative == "out" || relative.starts_with("out/"); }

std::map<std::string, Entry> outside_out(const std::map<std::string, Entry>& entries) {
    std::map<std::string, Entry> outside;
    for (const auto& [name, entry] : entries)
        if (!in_out_folder(name)) outside.emplace(name, entry);
    return outside;
}

// Printable ASCII and line feeds only.
bool printable_lines(const std::string& text) {
    for (const char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

// What the runner says it carries: the game's own plain file names, and
// delivered sound files.
std::string check_carried(const vx::RecordedFolder& carried) {
    vx::fuzz::require(!carried.empty());
    for (const auto& [name, bytes] : carried.files)
        vx::fuzz::require(vx::game_text_file(name) && vx::test::plain_file_name(name));
    for (const auto& [name, hash] : carried.sounds)
        vx::fuzz::require(vx::delivered_sound_file(name) && vx::test::plain_file_name(name) &&
                          !vx::game_text_file(name));
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const std::string_view argument = (*argv)[i];
        for (const std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="})
            if (argument.starts_with(flag)) artifact_paths.emplace_back(argument.substr(flag.size()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx;
    fuzz::enter_private_folder();
    static const fs::path folder = fs::current_path();
    static const bool prepared = [] {
        // The folder as a game folder after an earlier run: the lock file,
        // and settings that a run which wrote carried files here would
        // change.
        fuzz::write_file(folder_lock_file, "");
        fuzz::write_file("VX.CFG", "1\n1\n0\n1\n");
        fs::create_directory("out");
        return true;
    }();
    (void)prepared;
    // Each run starts from an empty --out folder.
    for (const fs::directory_entry& e : fs::directory_iterator(folder / "out")) fs::remove_all(e.path());
    const auto before = listing(folder);

    ProbeRun probe_run;
    const ProgramFactory factory = [&probe_run](const std::string& name, Host& host) -> std::unique_ptr<Program> {
        if (name == "A") return std::make_unique<Probe>(host, probe_run, "B", ScreenMode::low);
        if (name == "B") return std::make_unique<Probe>(host, probe_run, "A", ScreenMode::high);
        return nullptr;
    };
    HeadlessOptions options;
    options.out_dir = "out";
    options.seed = 1234;
    options.script_header = true;
    options.enter_folder = check_carried;

    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, err;
    guarded_folder = folder.string();
    const int status = run_headless(script, out, err, options, "A", factory);
    guarded_folder.clear();

    fuzz::require(status == 0 || status == 1 || status == 2);
    const std::string message = err.str();
    fuzz::require(printable_lines(message));
    // A failure says why; a success says nothing (no warning can arise
    // here).
    fuzz::require((status == 0) == message.empty());
    const std::string printed = out.str();
    fuzz::require(printed.empty() || printed.back() == '\n');
    // The runner leaves its folder alone, and writes plain files into out.
    const auto after = listing(folder);
    fuzz::require(outside_out(after) == outside_out(before));
    for (const auto& [name, entry] : after) {
        if (!in_out_folder(name) || name == "out") continue;
        const fs::path relative(name);
        fuzz::require(relative.parent_path() == "out" && !entry.directory &&
                      !relative.filename().string().starts_with("."));
    }
    return 0;
}
