/*
 * Checks how the game's text files are read and written: strict and lenient numbers, text items,
 * line ends, missing files and cut last lines, then the byte-file helpers. The tests put exact
 * bytes into the fixture's folder and open them by bare name, so that folder has to be the current
 * directory. Failures are expected as FatalError, in several tests with the exact message, because
 * the player sees that text.
 */
#include "text_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "control.h"
#include "test_support.h"

namespace vx {
namespace {

class TextFileTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so files written or removed in one test do
    // not reach the next.
    test::GameFolder folder;
};

TEST_F(TextFileTest, ReadsEveryNumberFormTheGameWrites) {
    // Mixes the separators on purpose: CR LF, a bare LF, commas with and without blanks, and a
    // last number with no line end.
    folder.write("N.DAT", " 3 \r\n1\r\n-7 \r\n2.5,4, 5 ,6\r\n 1E+07 \r\n-.25\n12");
    TextReader file("N.DAT");
    for (const float expected : {3.0f, 1.0f, -7.0f, 2.5f, 4.0f, 5.0f, 6.0f, 1e7f, -0.25f, 12.0f})
        EXPECT_EQ(file.read_number(), expected);
    EXPECT_TRUE(file.at_end());
}

TEST_F(TextFileTest, RejectsWhatIsNotAFiniteNumber) {
    // "3x" fails here because the whole item must be a number, while the lenient reader would take
    // the 3; "1e999" fails because it overflows.
    for (const char* bad : {"abc", "nan", "inf", "1e999", "&H10", "3x", ",", "-"}) {
        folder.write("BAD.DAT", std::string(" ") + bad + " \r\n");
        TextReader file("BAD.DAT");
        try {
            file.read_number();
            ADD_FAILURE() << "accepted " << bad;
        } catch (const FatalError& e) {
            EXPECT_NE(std::string(e.what()).find("BAD.DAT"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
        }
    }
}

TEST_F(TextFileTest, ReadingPastTheEndIsFatalAndNamesTheFile) {
    folder.write("SHORT.DAT", " 1 \r\n");
    TextReader file("SHORT.DAT");
    EXPECT_EQ(file.read_number(), 1.0f);
    try {
        file.read_number();
        ADD_FAILURE() << "read past the end";
    } catch (const FatalError& e) {
        // The line named is the last one that was read, not the one where the missing number would
        // have stood.
        EXPECT_EQ(std::string(e.what()), "SHORT.DAT ends after line 1: a number is missing");
    }
}

// A missing file names the folder it was looked for in; outside a game
// folder (none of the delivered files there) the message says how to start.
TEST_F(TextFileTest, MissingFileIsFileNotFoundInTheFolderNamed) {
    const std::string hint = ". Start the game in its game folder, or run vx.";
    struct Case {
        const char* what;
        std::vector<const char*> removed;
        bool hinted;
    };
    // The rows build on each other: removals add up in the one folder, so the second leaves
    // VORANTEX.sfx and the third takes that away too. Reordering them changes what they test.
    const Case cases[] = {
        {"game folder", {}, false},
        {"one delivered file left",
         {"VX.CFG", "PILOT.DAT", "CURRENT.VTX", "CAMP1.VTX", "S.WAV", "AFT.WAV", "REV.WAV", "EXP.WAV"},
         false},
        {"no delivered file", {"VORANTEX.sfx"}, true},
    };
    for (const Case& c : cases) {
        for (const char* name : c.removed) folder.remove(name);
        const std::string expected =
            "File not found: NOPE.DAT (in " + std::filesystem::current_path().string() + ")" + (c.hinted ? hint : "");
        try {
            TextReader file("NOPE.DAT");
            ADD_FAILURE() << c.what;
        } catch (const FatalError& e) {
            EXPECT_EQ(std::string(e.what()), expected) << c.what;
        }
    }
}

TEST_F(TextFileTest, ADirectoryInTheFilesPlaceIsFatal) {
    // Runs in the current directory, the same place where TextReader looks up the bare name.
    ASSERT_EQ(std::system("mkdir DIR.DAT"), 0);
    EXPECT_THROW(TextReader("DIR.DAT"), FatalError);
}

TEST_F(TextFileTest, TextItemsStopAtCommaAndLineEnd) {
    // Blanks before an item are skipped but those after it stay, as in "BOB   ". Inside quotes a
    // comma belongs to the item.
    folder.write("T.DAT", "BOB   \r\n  hello, world\r\n\"a, quoted\",next\r\nzip1\r\n");
    TextReader file("T.DAT");
    for (const char* expected : {"BOB   ", "hello", "world", "a, quoted", "next", "zip1"})
        EXPECT_EQ(file.read_text(), expected);
    EXPECT_TRUE(file.at_end());
}

TEST_F(TextFileTest, LenientNumbersTakeTheLeadingNumberOrZero) {
    // Here a blank ends an item as well, so the first line gives three: ENEMY reads as 0, 1003abc
    // as 1003, then 12.
    folder.write("L.DAT", "ENEMY 1003abc 12\r\n-4\r\n");
    TextReader file("L.DAT");
    for (const float expected : {0.0f, 1003.0f, 12.0f, -4.0f}) EXPECT_EQ(file.read_number_lenient(), expected);

    // D marks an exponent just as E does, but only with digits after it: "3d-1X" is 0.3, while "2D
    // ATTACK" stays 2. Overflow is held to 1e30 with its sign instead of becoming infinite.
    const struct {
        const char* item;
        float value;
    } cases[] = {
        {"1E3 IS A BIG NUMBER", 1000.0f},
        {"2D ATTACK", 2.0f},
        {"3d-1X", 0.3f},
        {"5E+2", 500.0f},
        {"7E-", 7.0f},
        {"E5", 0.0f},
        {"-.5", -0.5f},
        {"+", 0.0f},
        {"1E999", 1e30f},
        {"-1E999", -1e30f},
        {"12.5.7", 12.5f},
        {"", 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(leading_number(c.item), c.value) << c.item;
}

TEST_F(TextFileTest, WritesNumbersAsPrintedWithCrLf) {
    TextWriter file("W.DAT", TextWriter::Mode::rewrite);
    // A blank takes the place of a plus sign and another follows the number, so 3 becomes " 3 "
    // and -7 becomes "-7 ".
    file.write_number(3);
    file.write_number(-7);
    file.write_text("1");
    // With false no CR LF follows, so the file ends right after the R.
    file.write_text("REGULAR", false);
    file.close();
    EXPECT_EQ(folder.read("W.DAT"), " 3 \r\n-7 \r\n1\r\nREGULAR");
}

TEST_F(TextFileTest, RewriteReplacesAndAppendAdds) {
    folder.write("A.DAT", "old\r\n");
    TextWriter append("A.DAT", TextWriter::Mode::append);
    append.write_number(5);
    append.close();
    EXPECT_EQ(folder.read("A.DAT"), "old\r\n 5 \r\n");
    TextWriter rewrite("A.DAT", TextWriter::Mode::rewrite);
    rewrite.write_text("new");
    rewrite.close();
    EXPECT_EQ(folder.read("A.DAT"), "new\r\n");
}

TEST_F(TextFileTest, AWriterNeverClosedLeavesTheOldFile) {
    folder.write("K.DAT", "keep\r\n");
    {
        // Leaving the block destroys the writer without close(). Even in rewrite mode, opening
        // must not empty the file: new text replaces the old only on close().
        TextWriter file("K.DAT", TextWriter::Mode::rewrite);
        file.write_text("lost");
    }
    EXPECT_EQ(folder.read("K.DAT"), "keep\r\n");
}

TEST_F(TextFileTest, DroppingACutLastLineKeepsTheCompleteOnes) {
    // An unfinished last line goes only when it is no number: " 4-" is dropped, " 4" is kept. In
    // "7e" the only line goes, leaving the reader at its end at once.
    const struct {
        const char* content;
        std::vector<float> numbers;
    } cases[] = {
        {"0\r\n 3 \r\n 4-", {0, 3}},
        {"0\r\n 3 \r\n 4", {0, 3, 4}},  // a number, only without its line end
        {"0\r\n 3 \r\n 4  ", {0, 3, 4}},
        {"0\r\n 3 \r\n", {0, 3}},
        {"0\n 3", {0, 3}},
        {"7", {7}},
        {"7e", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        folder.write("C.DAT", c.content);
        TextReader file("C.DAT");
        file.drop_cut_last_line();
        std::vector<float> numbers;
        while (!file.at_end()) numbers.push_back(file.read_number());
        EXPECT_EQ(numbers, c.numbers) << c.content;
    }
}

TEST_F(TextFileTest, ByteFilesAndDeletion) {
    folder.write("B.BIN", std::string("\x01\x02\x03\x04\x05", 5));
    EXPECT_EQ(file_length("B.BIN"), 5u);
    // Offsets count from 0, and a count beyond the end is cut: from offset 3 of 5 bytes, asking
    // for 10 gives the last two.
    EXPECT_EQ(read_bytes("B.BIN", 3, 10), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_TRUE(read_bytes("B.BIN", 9, 10).empty());
    // A missing file has length 0 rather than being an error, so the length alone cannot tell it
    // from an empty one.
    EXPECT_EQ(file_length("MISSING.BIN"), 0u);
    delete_file("B.BIN");
    EXPECT_FALSE(file_exists("B.BIN"));
    // The file is already gone here; deleting it again must do nothing.
    EXPECT_NO_THROW(delete_file("B.BIN"));
}

}  // namespace
}  // namespace vx
