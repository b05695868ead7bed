// The platform layer, as the game's files use it: the same answers on every
// system (these tests also run on Windows, under Wine).
#include "platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vx {
namespace {

namespace fs = std::filesystem;
using platform::Failure;
using platform::Fault;
using platform::FileInfo;
using platform::Open;

// A folder of its own for each test, with a name that is not ASCII, as a
// player's folder under a user name like Jürgen is.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::string> made =
            platform::create_temporary_folder(platform::utf8_of(fs::temp_directory_path() / "vx-platform-"));
        ASSERT_TRUE(made);
        root_ = platform::path_of(*made);
        folder_ = root_ / platform::path_of("J\xC3\xBCrgen");
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // A name in the folder, as UTF-8.
    std::string name(const std::string& file) const { return platform::utf8_of(folder_) + "/" + file; }
    std::string read(const std::string& file) const {
        std::ifstream in(platform::path_of(name(file)), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path root_, folder_;
};

TEST_F(PlatformTest, FilesAreMadeWrittenReadAndRemovedUnderNamesOfAnyLetters) {
    Failure failure;
    const std::string file = name("PILOT-\xC3\x84.DAT");
    platform::File made = platform::open_file(file, Open::write | Open::create | Open::exclusive, failure);
    ASSERT_TRUE(made.is_open()) << failure.text;
    ASSERT_TRUE(made.write_all("ACE\r\n"));
    ASSERT_TRUE(made.sync());
    made.close();

    // A second exclusive make finds it there.
    EXPECT_FALSE(platform::open_file(file, Open::write | Open::create | Open::exclusive, failure).is_open());
    EXPECT_EQ(failure.fault, Fault::exists);

    platform::File opened = platform::open_file(file, Open::read, failure);
    ASSERT_TRUE(opened.is_open()) << failure.text;
    const std::optional<FileInfo> info = opened.info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, FileInfo::Kind::file);
    EXPECT_EQ(info->size, 5u);
    EXPECT_EQ(info->links, 1u);
    char bytes[8] = {};
    EXPECT_EQ(opened.read_at(bytes, 3, 2), 3);
    EXPECT_EQ(std::string(bytes, 3), "E\r\n");
    // The name leads to the very file that is open.
    const std::optional<FileInfo> named = platform::info_of(file);
    ASSERT_TRUE(named);
    EXPECT_TRUE(platform::same_file(*info, *named));
    opened.close();

    const std::vector<std::string> names = platform::folder_names(platform::utf8_of(folder_));
    EXPECT_EQ(names, std::vector<std::string>{"PILOT-\xC3\x84.DAT"});

    ASSERT_TRUE(platform::remove_file(file, failure)) << failure.text;
    EXPECT_FALSE(platform::info_of(file));
    // Removing what is not there is no failure.
    EXPECT_TRUE(platform::remove_file(file, failure));
    EXPECT_FALSE(platform::open_file(file, Open::read, failure).is_open());
    EXPECT_EQ(failure.fault, Fault::missing);
}

// A rewrite: a temporary file of its own beside the file, renamed over it.
TEST_F(PlatformTest, ATemporaryFileRenamedOverAFileReplacesIt) {
    { std::ofstream(platform::path_of(name("VX.CFG")), std::ios::binary) << "old"; }
    Failure failure;
    std::string first, second;
    platform::File one = platform::create_temporary_file(name(".~VX.CFG."), first, failure);
    platform::File two = platform::create_temporary_file(name(".~VX.CFG."), second, failure);
    ASSERT_TRUE(one.is_open() && two.is_open()) << failure.text;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), name(".~VX.CFG.").size() + 6);
    ASSERT_TRUE(one.write_all("new") && one.sync());
    one.close();
    two.close();
    ASSERT_TRUE(platform::rename_over(first, name("VX.CFG"), failure)) << failure.text;
    EXPECT_EQ(read("VX.CFG"), "new");
    EXPECT_FALSE(platform::info_of(first));
    platform::sync_folder(platform::utf8_of(folder_));
}

// An append writes at the end whatever was read before, and truncates back.
TEST_F(PlatformTest, AnAppendWritesAtTheEndUnderItsLock) {
    { std::ofstream(platform::path_of(name("KILLS.PLT")), std::ios::binary) << "1\r\n"; }
    Failure failure;
    platform::File file = platform::open_file(name("KILLS.PLT"), Open::read | Open::append, failure);
    ASSERT_TRUE(file.is_open()) << failure.text;
    ASSERT_TRUE(file.lock(true, failure)) << failure.text;
    char bytes[4] = {};
    EXPECT_EQ(file.read_at(bytes, 1, 0), 1);
    ASSERT_TRUE(file.write_all("2\r\n"));
    EXPECT_EQ(read("KILLS.PLT"), "1\r\n2\r\n");
    ASSERT_TRUE(file.truncate(3));
    ASSERT_TRUE(file.write_all("3\r\n"));
    EXPECT_EQ(read("KILLS.PLT"), "1\r\n3\r\n");
}

// A lock that another open of the file holds is busy, until it goes.
TEST_F(PlatformTest, ALockHeldByAnotherOpenIsBusy) {
    Failure failure;
    platform::File first = platform::open_file(name("VX.LCK"), Open::read | Open::create, failure);
    ASSERT_TRUE(first.is_open()) << failure.text;
    ASSERT_TRUE(first.lock(false, failure)) << failure.text;
    platform::File second = platform::open_file(name("VX.LCK"), Open::read, failure);
    ASSERT_TRUE(second.is_open()) << failure.text;
    EXPECT_FALSE(second.lock(false, failure));
    EXPECT_EQ(failure.fault, Fault::busy);
    first.close();
    EXPECT_TRUE(second.lock(false, failure)) << failure.text;
}

// A link in a file's place is never followed; a second name is counted.
TEST_F(PlatformTest, LinksAreRefusedAndSecondNamesCounted) {
    { std::ofstream(platform::path_of(name("target")), std::ios::binary) << "outside"; }
    std::error_code error;
    fs::create_hard_link(folder_ / "target", folder_ / "second", error);
    if (!error) {
        const std::optional<FileInfo> info = platform::info_of(name("second"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->links, 2u);
    }
    fs::create_symlink(folder_ / "target", folder_ / "link", error);
    if (error) GTEST_SKIP() << "no symbolic link could be made here: " << error.message();
    const std::optional<FileInfo> link = platform::info_of(name("link"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->kind, FileInfo::Kind::link);
    Failure failure;
    EXPECT_FALSE(platform::open_file(name("link"), Open::read, failure).is_open());
    EXPECT_EQ(failure.fault, Fault::link);
    EXPECT_FALSE(platform::open_file(name("link"), Open::write | Open::create, failure).is_open());
    EXPECT_EQ(failure.fault, Fault::link);
    EXPECT_EQ(read("target"), "outside");
}

TEST_F(PlatformTest, AFolderIsNoFileAndOpensAsAFolder) {
    Failure failure;
    platform::File file = platform::open_file(platform::utf8_of(folder_), Open::write | Open::create, failure);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(failure.fault, Fault::not_a_file);
    platform::File folder = platform::open_folder(platform::utf8_of(folder_), failure);
    ASSERT_TRUE(folder.is_open()) << failure.text;
    const std::optional<FileInfo> info = folder.info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, FileInfo::Kind::folder);
}

TEST(Platform, TheExecutableKnowsItsOwnPath) {
    const fs::path path = platform::executable_path();
    EXPECT_TRUE(fs::is_regular_file(path)) << platform::utf8_of(path);
    EXPECT_NE(platform::utf8_of(path.filename()).find("tests"), std::string::npos);
}

}  // namespace
}  // namespace vx
