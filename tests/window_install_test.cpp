// The installed game: `cmake --install` into a fresh prefix, then the
// launcher makes the player's game folder and starts VT_M in it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace vx {
namespace {

using test::read_file;

namespace fs = std::filesystem;
using test::ChildProcess;
using test::RunResult;

// A fresh temporary folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "vx-install-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

bool executable(const fs::path& path) { return access(path.c_str(), X_OK) == 0; }

const std::vector<std::string> data_files = {"VX.CFG",       "PILOT.DAT", "CURRENT.VTX", "CAMP1.VTX", "VORANTEX.sfx",
                                             "S.WAV",        "AFT.WAV",   "REV.WAV",     "EXP.WAV"};

TEST(Install, InstalledTreeAndTheLauncherMakesTheGameFolderOnceAndKeepsItsFiles) {
    TemporaryFolder prefix, home;
    const fs::path build = fs::path(VX_GAME_DIR).parent_path();
    const RunResult installed =
        ChildProcess("/usr/bin/env", {"cmake", "--install", build.string(), "--prefix", prefix.path().string()}).finish();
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
}

}  // namespace
}  // namespace vx
