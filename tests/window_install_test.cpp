// The installed game: `cmake --install` into a fresh prefix, then the
// launcher makes the player's game folder and starts VT_M in it; the
// desktop entry, metainfo, manual page and icons pass their checks; the
// Debian package holds the installed tree.
#include <fcntl.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "test_support.h"
#include "window_icon.h"

namespace vx {
namespace {

using test::read_file;

namespace fs = std::filesystem;
using test::ChildProcess;
using test::RunResult;

// A fresh temporary folder, removed with the object.
struct TemporaryFolder : test::ScratchFolder {
    TemporaryFolder() : ScratchFolder("vx-install") {}
};

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

bool executable(const fs::path& path) { return access(path.c_str(), X_OK) == 0; }

// `cmake --install` of this build into `prefix`.
RunResult install(const fs::path& prefix) {
    const fs::path build = fs::path(VX_GAME_DIR).parent_path();
    return ChildProcess("/usr/bin/env", {"cmake", "--install", build.string(), "--prefix", prefix.string()}).finish();
}

const std::vector<std::string> data_files = {"VX.CFG", "PILOT.DAT", "CURRENT.VTX", "CAMP1.VTX", "VORANTEX.sfx",
                                             "S.WAV",  "AFT.WAV",   "REV.WAV",     "EXP.WAV"};

TEST(Install, InstalledTreeAndTheLauncherMakesTheGameFolderOnceAndKeepsItsFiles) {
    TemporaryFolder prefix, home;
    const RunResult installed = install(prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

    for (const char* program : {"VT_M", "VX_M", "ZEK2", "ZEK_D"})
        EXPECT_TRUE(executable(prefix.path() / "libexec/vx" / program)) << program;
    for (const std::string& name : data_files) {
        EXPECT_EQ(read_file(prefix.path() / "share/vx" / name), read_file(fs::path(VX_GAME_DIR) / name)) << name;
    }
    const fs::path launcher = prefix.path() / "bin/vx";
    ASSERT_TRUE(executable(launcher));
    const std::string desktop = read_file(prefix.path() / "share/applications/vx.desktop");
    EXPECT_TRUE(desktop.starts_with("[Desktop Entry]\n")) << desktop;
    EXPECT_NE(desktop.find("\nExec=vx\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nType=Application\n"), std::string::npos) << desktop;

    // First run: the folder under the XDG data home is made from the data
    // files, and VT_M runs in it (headless here: its script ends at once).
    const fs::path data_home = home.path() / "data";
    const fs::path folder = data_home / "vx";
    const std::vector<std::string> environment = {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + data_home.string(),
                                                  "ASAN_OPTIONS=detect_leaks=0"};
    // Links planted where a copy could be made are never written through.
    fs::create_directories(folder);
    write_file(home.path() / "precious", "precious\n");
    const std::vector<std::string> planted = {".VX.CFG.new", ".VX.CFG", ".PILOT.DAT.new"};
    for (const std::string& name : planted) fs::create_symlink(home.path() / "precious", folder / name);
    // Its help tells of vx itself, where the files are, before the options.
    std::vector<std::string> help_environment = environment;
    help_environment.push_back("XDG_CONFIG_HOME=");
    const RunResult help = ChildProcess(launcher.string(), {"--help"}, help_environment).finish();
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.out.starts_with("Usage: vx [options]\n")) << help.out;
    EXPECT_NE(help.out.find(folder.string() + ","), std::string::npos) << help.out;
    EXPECT_NE(help.out.find((home.path() / ".config/vx/vx.ini").string()), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\nOptions:\n  --fullscreen"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("Usage: VT_M"), std::string::npos) << help.out;

    RunResult run = ChildProcess(launcher.string(), {"--headless", "--script", "-"}, environment).finish();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "started VT_M\n");
    for (const std::string& name : data_files)
        EXPECT_EQ(read_file(folder / name), read_file(prefix.path() / "share/vx" / name)) << name;
    EXPECT_EQ(read_file(home.path() / "precious"), "precious\n");
    for (const std::string& name : planted) {
        EXPECT_EQ(fs::read_symlink(folder / name), home.path() / "precious") << name;
        fs::remove(folder / name);
    }

    // Later runs keep what the player has: changed settings, a pilot and his
    // records; a file that went missing comes back.
    write_file(folder / "VX.CFG", " 400 \r\n 0 \r\n 1 \r\n 0 \r\n");
    write_file(folder / "PILOT.DAT", "ACE   \r\n");
    write_file(folder / "ACE.PLT", " 0 \r\n");
    write_file(folder / "ACE.AVE", "-1 \r\n");
    fs::remove(folder / "CAMP1.VTX");
    run = ChildProcess(launcher.string(), {"--headless", "--script", "-"}, environment).finish("run 20\ntext\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(folder / "VX.CFG"), " 400 \r\n 0 \r\n 1 \r\n 0 \r\n");
    EXPECT_EQ(read_file(folder / "PILOT.DAT"), "ACE   \r\n");
    EXPECT_EQ(read_file(folder / "ACE.PLT"), " 0 \r\n");
    EXPECT_EQ(read_file(folder / "CAMP1.VTX"), read_file(prefix.path() / "share/vx/CAMP1.VTX"));
    // The active pilot is there: the menu, not the callsign entry.
    EXPECT_NE(run.out.find("ACTIVE PILOT: ACE"), std::string::npos) << run.out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();  // no copy left half-done

    // Without XDG_DATA_HOME the folder is ~/.local/share/vx.
    run = ChildProcess(launcher.string(), {"--headless", "--script", "-"},
                       {"HOME=" + home.path().string(), "XDG_DATA_HOME=", "ASAN_OPTIONS=detect_leaks=0"})
              .finish();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(home.path() / ".local/share/vx/VX.CFG"));

    // The files named to the host options are the caller's: relative names
    // are taken from where the launcher was started, not the game folder.
    const fs::path caller = home.path() / "caller";
    fs::create_directories(caller / "shots");
    write_file(caller / "session.txt", "screenshot first.png\ntext screen.txt\nquit\n");
    run = ChildProcess("/bin/sh",
                       {"-c", "cd \"$1\" && exec \"$2\" --headless --script session.txt --out shots --record taken.txt",
                        "sh", caller.string(), launcher.string()},
                       environment)
              .finish();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(caller / "shots/first.png"));
    EXPECT_NE(read_file(caller / "shots/screen.txt"), "");
    EXPECT_NE(read_file(caller / "taken.txt"), "");
    for (const char* name : {"session.txt", "shots", "taken.txt"}) EXPECT_FALSE(fs::exists(folder / name)) << name;

    // A recording carries the player's files: replayed through the launcher
    // it runs in a folder of its own, with the installed sound files, and
    // leaves the player's folder as it was.
    const auto player_files = [&] {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = read_file(entry.path());
        return files;
    };
    const auto in_caller = [&](const std::string& options) {
        return std::vector<std::string>{"-c", "cd \"$1\" && exec \"$2\" --headless --script " + options, "sh",
                                        caller.string(), launcher.string()};
    };
    write_file(folder / "PILOT.DAT", "NONE\r\n");
    run = ChildProcess("/bin/sh", in_caller("- --record carried.txt --frame-hashes carried.hashes"), environment)
              .finish("run 20\ntype bob\nkey ENTER\nrun 20\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(folder / "BOB.PLT"));
    write_file(folder / "PILOT.DAT", "ACE   \r\n");
    const auto before = player_files();
    const fs::path temporary = home.path() / "tmp";
    fs::create_directories(temporary);
    std::vector<std::string> replay_environment = environment;
    replay_environment.push_back("TMPDIR=" + temporary.string());
    run = ChildProcess("/bin/sh", in_caller("carried.txt --check carried.hashes"), replay_environment).finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Warning"), std::string::npos) << run.err;
    EXPECT_TRUE(player_files() == before);
    EXPECT_TRUE(fs::is_empty(temporary));
}

// The environment of a launcher run with its home in `home`.
std::vector<std::string> launcher_environment(const fs::path& home) {
    return {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(), "ASAN_OPTIONS=detect_leaks=0"};
}

// Sets the times of `path` itself (of a link, not its target) two days back.
void make_two_days_old(const fs::path& path) {
    timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 2 * 24 * 60 * 60;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A launcher ended by a signal while it copies a data file leaves no copy
// behind, and ends as by that signal.
TEST(Install, TheLauncherEndedBySignalWhileCopyingRemovesItsCopy) {
    TemporaryFolder prefix;
    const RunResult installed = install(prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const fs::path launcher = prefix.path() / "bin/vx";
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        TemporaryFolder home;
        // A cp that copies, says so, and then waits for its input to end: the
        // launcher gets its signal while the copy is done but not yet in place.
        const fs::path tools = home.path() / "tools";
        fs::create_directories(tools);
        const std::string real_cp = executable("/bin/cp") ? "/bin/cp" : "/usr/bin/cp";
        write_file(tools / "cp", "#!/bin/sh\n" + real_cp + " \"$@\" || exit\necho \"$2\"\nread -r go || :\n");
        fs::permissions(tools / "cp", fs::perms::owner_all);
        std::vector<std::string> environment = launcher_environment(home.path());
        const char* path = ::getenv("PATH");
        environment.push_back("PATH=" + tools.string() + ":" + (path ? path : "/usr/bin:/bin"));

        ChildProcess run(launcher.string(), {"--headless", "--script", "-"}, environment);
        const std::optional<std::string> copy = run.read_line(std::chrono::seconds(60));
        ASSERT_TRUE(copy) << signal_number;
        ASSERT_TRUE(fs::is_regular_file(*copy)) << signal_number << ": " << *copy;
        run.signal(signal_number);
        const RunResult ended = run.finish();
        EXPECT_EQ(ended.status, 128 + signal_number) << signal_number << ": " << ended.err;
        EXPECT_EQ(ended.out, *copy + "\n") << signal_number;
        EXPECT_FALSE(fs::exists(fs::symlink_status(*copy))) << signal_number << ": " << *copy;
        for (const fs::directory_entry& entry : fs::directory_iterator(home.path() / "data/vx"))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << signal_number << ": " << entry.path();
    }
}

// Copies left by a launcher killed outright are removed at the next launch
// once they are a day old (a younger one may be another launch's, still
// copying): regular files of the game folder itself named as the launcher
// names its copies, and nothing else.
TEST(Install, TheLauncherRemovesCopiesADayOldThatAKilledLaunchLeft) {
    TemporaryFolder prefix, home;
    const RunResult installed = install(prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const fs::path folder = home.path() / "data/vx";
    fs::create_directories(folder / "sub");
    write_file(home.path() / "precious", "precious\n");
    make_two_days_old(home.path() / "precious");

    enum class Kind { file, link, folder };
    const struct {
        const char* name;
        Kind kind;
        bool old;
        bool removed;
    } planted[] = {
        {".VX.CFG.abc123", Kind::file, true, true},
        {".PILOT.DAT.Zz09Yy", Kind::file, true, true},
        {".VORANTEX.sfx.000000", Kind::file, true, true},
        {".VX.CFG.def456", Kind::file, false, false},  // another launch may be copying it
        {".VX.CFG.abc12", Kind::file, true, false},  // five letters
        {".VX.CFG.abc1234", Kind::file, true, false},  // seven letters
        {".VX.CFG.ab-123", Kind::file, true, false},  // not a letter of mktemp's
        {".VX.CFGxabc123", Kind::file, true, false},  // the dot is a dot
        {".NOTES.TXT.abc123", Kind::file, true, false},  // no data file of that name
        {"VX.CFG.abc123", Kind::file, true, false},  // no leading dot
        {".hidden", Kind::file, true, false},  // the player's own
        {".CAMP1.VTX.qwerty", Kind::link, true, false},  // a link, and its target
        {".CURRENT.VTX.folder", Kind::folder, true, false},
        {".CURRENT.VTX.abcdef", Kind::folder, true, false},
        {"sub/.VX.CFG.abc123", Kind::file, true, false},  // not in the game folder itself
    };
    for (const auto& p : planted) {
        const fs::path path = folder / p.name;
        if (p.kind == Kind::file) write_file(path, "planted\n");
        if (p.kind == Kind::link) fs::create_symlink(home.path() / "precious", path);
        if (p.kind == Kind::folder) {
            fs::create_directory(path);
            write_file(path / "inside", "planted\n");
        }
        if (p.old) make_two_days_old(path);
    }

    const RunResult run = ChildProcess((prefix.path() / "bin/vx").string(), {"--headless", "--script", "-"},
                                       launcher_environment(home.path()))
                              .finish();
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& p : planted) EXPECT_EQ(fs::exists(fs::symlink_status(folder / p.name)), !p.removed) << p.name;
    EXPECT_EQ(read_file(home.path() / "precious"), "precious\n");
    EXPECT_EQ(read_file(folder / ".CURRENT.VTX.abcdef/inside"), "planted\n");
    for (const std::string& name : data_files)
        EXPECT_EQ(read_file(folder / name), read_file(prefix.path() / "share/vx" / name)) << name;
}

// An installed icon read back as 0xAARRGGBB pixels, with its size.
struct IconPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    std::string error;
};

IconPicture read_icon(const fs::path& path) {
    IconPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        picture.error = image.message;
        return picture;
    }
    image.format = PNG_FORMAT_ARGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        picture.error = image.message;
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        picture.argb.push_back(static_cast<std::uint32_t>(bytes[i]) << 24 |
                               static_cast<std::uint32_t>(bytes[i + 1]) << 16 |
                               static_cast<std::uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3]);
    return picture;
}

// The icon at every size in the hicolor theme and as an SVG: square, its
// corners clear of the rounded square, its middle opaque with the craft's
// light grey in it; the window's compiled-in picture is the 64-pixel one.
TEST(Install, IconsAtEverySizeAndTheWindowsPictureIsTheSixtyFourPixelOne) {
    TemporaryFolder prefix;
    const RunResult installed = install(prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const fs::path theme = prefix.path() / "share/icons/hicolor";
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const IconPicture icon = read_icon(theme / name / "apps/vx.png");
        ASSERT_EQ(icon.error, "") << name;
        ASSERT_EQ(icon.width, size) << name;
        ASSERT_EQ(icon.height, size) << name;
        const auto at = [&](int x, int y) { return icon.argb[static_cast<std::size_t>(y * size + x)]; };
        EXPECT_EQ(at(0, 0) >> 24, 0u) << name;
        EXPECT_EQ(at(size - 1, size - 1) >> 24, 0u) << name;
        EXPECT_EQ(at(size / 2, size / 2) >> 24, 255u) << name;
        const bool light_grey = std::any_of(icon.argb.begin(), icon.argb.end(), [](std::uint32_t p) {
            const std::uint32_t r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
            return r == g && g == b && r >= 160;
        });
        EXPECT_TRUE(light_grey) << name;
        if (size == window_icon_size) {
            const std::vector<std::uint32_t> window(window_icon_argb, window_icon_argb + size * size);
            EXPECT_EQ(icon.argb, window);
        }
    }
    const std::string svg = read_file(theme / "scalable/apps/vx.svg");
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << svg.substr(0, 200);
    EXPECT_NE(svg.find("<path d=\"M"), std::string::npos);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

// Where a checker is missing the test says so and skips.
std::string missing_checkers() {
    std::string missing;
    for (const char* checker : {"/usr/bin/desktop-file-validate", "/usr/bin/appstreamcli", "/usr/bin/man"})
        if (!executable(checker)) missing += std::string(missing.empty() ? "" : ", ") + checker;
    return missing;
}

// The desktop entry names the icon and the window's class, the metainfo
// points at the entry, and each passes its own checker without a word; the
// manual page formats without a warning.
TEST(Install, DesktopEntryMetainfoAndManualPagePassTheirCheckers) {
    if (const std::string missing = missing_checkers(); !missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    TemporaryFolder prefix;
    const RunResult installed = install(prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const fs::path share = prefix.path() / "share";

    const fs::path entry = share / "applications/vx.desktop";
    const std::string desktop = read_file(entry);
    EXPECT_NE(desktop.find("\nIcon=vx\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nStartupWMClass=vx\n"), std::string::npos) << desktop;
    RunResult checked = ChildProcess("/usr/bin/desktop-file-validate", {entry.string()}).finish();
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "");

    const fs::path metainfo = share / "metainfo/internal.vx.vx.metainfo.xml";
    const std::string meta = read_file(metainfo);
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">vx.desktop</launchable>"), std::string::npos);
    EXPECT_EQ(meta.find("<screenshot"), std::string::npos);
    EXPECT_NE(meta.find("<project_license>MIT</project_license>"), std::string::npos);
    // validate-tree also finds the desktop entry the metainfo launches.
    for (const auto& args : {std::vector<std::string>{"validate", "--no-net", metainfo.string()},
                             std::vector<std::string>{"validate-tree", "--no-net", prefix.path().string()}}) {
        checked = ChildProcess("/usr/bin/appstreamcli", args).finish();
        EXPECT_EQ(checked.status, 0) << args[0] << ":\n" << checked.out << checked.err;
        EXPECT_EQ(checked.out.find("W: "), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find("E: "), std::string::npos) << checked.out;
    }

    checked = ChildProcess("/usr/bin/man", {"--warnings", "-l", (share / "man/man6/vx.6").string()}).finish();
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.err, "");
    EXPECT_NE(checked.out.find("XDG_DATA_HOME"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("vx.ini"), std::string::npos) << checked.out;
}

// --- the Debian package

// `command` (found on the PATH) with `args`; its output and status.
RunResult run_tool(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), command);
    return ChildProcess("/usr/bin/env", args).finish({}, std::chrono::seconds(300));
}

// The tools that make and read the package; where one is missing the test
// says so and skips.
std::string missing_package_tools() {
    std::string missing;
    for (const char* tool :
         {"/usr/bin/dpkg-deb", "/usr/bin/dpkg-shlibdeps", "/usr/bin/dpkg-query", "/usr/bin/file", "/usr/bin/objdump"})
        if (!executable(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing;
}

// The fields of a control file; a continuation line is joined to its field
// after a line end, as it stands.
std::map<std::string, std::string> control_fields(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::string last;
    for (const std::string& line : test::lines_of(text)) {
        if (line.starts_with(" ") && !last.empty()) {
            fields[last] += "\n" + line;
        } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            last = line.substr(0, colon);
            fields[last] = line.substr(colon + 1 + (line.size() > colon + 1 && line[colon + 1] == ' '));
        }
    }
    return fields;
}

// The package names of a Depends field, alternatives included.
std::set<std::string> depended_packages(const std::string& depends) {
    std::set<std::string> names;
    std::string name;
    bool in_name = true;
    for (const char c : depends + ",") {
        if (c == ',' || c == '|') {
            if (!name.empty()) names.insert(name);
            name.clear();
            in_name = true;
        } else if (c == ' ' || c == '(' || c == ':') {
            in_name = in_name && name.empty();
        } else if (in_name) {
            name += c;
        }
    }
    return names;
}

std::string gunzip(const fs::path& path) {
    const RunResult result = run_tool("gzip", {"-dc", path.string()});
    return result.status == 0 ? result.out : "gzip failed: " + result.err;
}

// The package, made by CPack from this build into a fresh folder: its control
// fields, its dependencies, every file it holds with its mode, and the files
// Debian wants beside the installed tree.
TEST(Install, DebianPackageHoldsTheInstalledTreeTheDebianFilesAndItsDependencies) {
    if (const std::string missing = missing_package_tools(); !missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
    const fs::path build = fs::path(VX_GAME_DIR).parent_path();
    const fs::path source = fs::path(VX_TEST_DIR).parent_path();
    TemporaryFolder out;
    const RunResult made = run_tool("cpack", {"--config", (build / "CPackConfig.cmake").string(), "-B", out.path()});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    std::vector<fs::path> packages;
    for (const fs::directory_entry& entry : fs::directory_iterator(out.path()))
        if (entry.path().extension() == ".deb") packages.push_back(entry.path());
    ASSERT_EQ(packages.size(), 1u) << made.out;
    const fs::path package = packages[0];

    // Control fields. The version is the one the metainfo's latest release
    // and the changelog name.
    RunResult result = run_tool("dpkg-deb", {"-f", package.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::map<std::string, std::string> fields = control_fields(result.out);
    const std::string architecture = run_tool("dpkg", {"--print-architecture"}).out;
    EXPECT_EQ(fields["Package"], "vx");
    EXPECT_EQ(fields["Architecture"] + "\n", architecture);
    EXPECT_EQ(fields["Section"], "games");
    EXPECT_EQ(fields["Priority"], "optional");
    const std::string metainfo = read_file(source / "data/internal.vx.vx.metainfo.xml");
    const std::size_t release = metainfo.find("<release version=\"");
    ASSERT_NE(release, std::string::npos);
    const std::size_t version_at = release + std::string("<release version=\"").size();
    const std::string version = metainfo.substr(version_at, metainfo.find('"', version_at) - version_at);
    EXPECT_EQ(fields["Version"], version);
    EXPECT_EQ(package.filename().string(), "vx_" + version + "_" + fields["Architecture"] + ".deb");
    const std::string maintainer = fields["Maintainer"];
    EXPECT_TRUE(maintainer.find(" <") != std::string::npos && maintainer.ends_with(">") &&
                maintainer.find('@') != std::string::npos)
        << maintainer;
    const std::vector<std::string> description = test::lines_of(fields["Description"]);
    ASSERT_GE(description.size(), 3u) << fields["Description"];
    EXPECT_FALSE(description[0].empty());
    for (std::size_t i = 1; i < description.size(); ++i) {
        EXPECT_TRUE(description[i].starts_with(" ") && description[i].size() <= 80) << description[i];
        EXPECT_NE(description[i], " ") << "an empty line of the description is written \" .\"";
    }
    EXPECT_FALSE(fields["Installed-Size"].empty());

    // Every library the programs link is declared, by a package that holds it.
    const std::set<std::string> depends = depended_packages(fields["Depends"]);
    result = run_tool("objdump", {"-p", (build / "game/VT_M").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    int libraries = 0;
    for (const std::string& line : test::lines_of(result.out)) {
        std::istringstream words(line);
        std::string tag, library;
        if (!(words >> tag >> library) || tag != "NEEDED") continue;
        ++libraries;
        const RunResult owners = run_tool("dpkg-query", {"-S", "*/" + library});
        ASSERT_EQ(owners.status, 0) << library << ": " << owners.err;
        bool declared = false;
        std::string held_by;
        for (const std::string& owner_line : test::lines_of(owners.out)) {
            const std::string owned_by = owner_line.substr(0, owner_line.find(": "));
            for (const std::string& owner : depended_packages(owned_by)) declared = declared || depends.contains(owner);
            held_by += (held_by.empty() ? "" : ", ") + owned_by;
        }
        EXPECT_TRUE(declared) << library << " (of " << held_by << ") is not in Depends: " << fields["Depends"];
    }
    EXPECT_GE(libraries, 4) << result.out;

    // Every file in its place, with its mode, owned by root; every folder
    // 755 and holding something. Nothing else.
    result = run_tool("dpkg-deb", {"-c", package.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string program = "-rwxr-xr-x", file = "-rw-r--r--";
    std::map<std::string, std::string> expected = {
        {"usr/games/vx", program},
        {"usr/share/applications/vx.desktop", file},
        {"usr/share/icons/hicolor/scalable/apps/vx.svg", file},
        {"usr/share/metainfo/internal.vx.vx.metainfo.xml", file},
        {"usr/share/man/man6/vx.6.gz", file},
        {"usr/share/doc/vx/copyright", file},
        {"usr/share/doc/vx/changelog.gz", file},
    };
    for (const char* name : {"VT_M", "VX_M", "ZEK2", "ZEK_D"})
        expected["usr/libexec/vx/" + std::string(name)] = program;
    for (const std::string& name : data_files) expected["usr/share/vx/" + name] = file;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        expected["usr/share/icons/hicolor/" + folder + "/apps/vx.png"] = file;
    }
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    for (const std::string& line : test::lines_of(result.out)) {
        std::istringstream words(line);
        std::string mode, owner, size, date, time, path;
        ASSERT_TRUE(words >> mode >> owner >> size >> date >> time >> path) << line;
        EXPECT_EQ(owner, "root/root") << line;
        ASSERT_TRUE(path.starts_with("./")) << line;
        path = path.substr(2);
        if (mode.starts_with("d")) {
            EXPECT_EQ(mode, "drwxr-xr-x") << line;
            folders.insert(path);
        } else {
            files[path] = mode;
        }
    }
    EXPECT_EQ(files, expected);
    for (const std::string& folder : folders) {
        const bool holds =
            std::any_of(files.begin(), files.end(), [&](const auto& entry) { return entry.first.starts_with(folder); });
        EXPECT_TRUE(holds) << folder << " is empty";
    }

    // What the files hold: the installed data and desktop files, the
    // programs stripped, the manual page compressed, and Debian's files.
    const fs::path root = out.path() / "root";
    result = run_tool("dpkg-deb", {"-x", package.string(), root.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string& name : data_files)
        EXPECT_EQ(read_file(root / "usr/share/vx" / name), read_file(fs::path(VX_GAME_DIR) / name)) << name;
    EXPECT_EQ(read_file(root / "usr/games/vx"), read_file(build / "install/vx"));
    EXPECT_EQ(read_file(root / "usr/share/applications/vx.desktop"), read_file(source / "data/vx.desktop"));
    EXPECT_EQ(read_file(root / "usr/share/metainfo/internal.vx.vx.metainfo.xml"), metainfo);
    EXPECT_EQ(gunzip(root / "usr/share/man/man6/vx.6.gz"), read_file(source / "data/vx.6"));
    result = run_tool("readelf", {"-S", "-W", (root / "usr/libexec/vx/VT_M").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find(".symtab"), std::string::npos) << "not stripped";
    EXPECT_EQ(result.out.find(".debug_info"), std::string::npos) << "not stripped";

    const std::vector<std::string> changelog = test::lines_of(gunzip(root / "usr/share/doc/vx/changelog.gz"));
    ASSERT_FALSE(changelog.empty());
    EXPECT_TRUE(changelog.front().starts_with("vx (" + version + ") ")) << changelog.front();
    EXPECT_TRUE(std::any_of(changelog.begin(), changelog.end(),
                            [&](const std::string& line) { return line.starts_with(" -- " + maintainer + "  "); }))
        << "no trailer line by " << maintainer;

    // The copyright file in Debian's machine-readable form: the copyright
    // line and the license text of LICENSE, a blank line there written " .".
    const std::string copyright = read_file(root / "usr/share/doc/vx/copyright");
    EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    const std::vector<std::string> license = test::lines_of(read_file(source / "LICENSE"));
    ASSERT_GE(license.size(), 5u);
    EXPECT_EQ(license[0], "MIT License");
    ASSERT_TRUE(license[2].starts_with("Copyright (c) ")) << license[2];
    EXPECT_NE(copyright.find("\nCopyright: " + license[2].substr(14) + "\n"), std::string::npos) << copyright;
    std::string license_text = "\nLicense: Expat\n";
    for (std::size_t i = 4; i < license.size(); ++i)
        license_text += " " + (license[i].empty() ? "." : license[i]) + "\n";
    EXPECT_TRUE(copyright.ends_with(license_text)) << copyright;
}

}  // namespace
}  // namespace vx
