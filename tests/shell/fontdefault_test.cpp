// "Make Current Font Default" rewrites record 0 of the program image.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "console/console.h"
#include "shell/shell.h"
#include "image/image.h"
#include "support/files.h"

namespace {

// Exercises two routines that take their input from the shared globals console and shell, so each
// test sets those before the call and then checks the file on disk. makefontdefault patches the
// file named by shell.estring; writedumps turns console.backdisplay into text.
std::vector<uint8_t> slurp(const std::string& path) {
    std::vector<uint8_t> out;
    wkvimage::readfile(path, out);
    return out;
}

TEST(MakeFontDefault, WritesTheCellSizeAtTheImageStart) {
    std::string path = tempdir() + "/prog";
    std::vector<uint8_t> file(19995 + 40, 0xAA);
    ASSERT_TRUE(wkvimage::writefile(path, file));
    std::snprintf(shell.estring, sizeof shell.estring, "%s", path.c_str());
    console.charxsize = 9;
    console.charysize = 300;
    makefontdefault();
    auto after = slurp(path);
    ASSERT_EQ(after.size(), file.size());
    // The 0xAA neighbours must survive: four bytes change, width then height, each high byte
    // first, so 300 becomes 1, 44 (1 * 256 + 44).
    EXPECT_EQ(after[19994], 0xAA);
    EXPECT_EQ(after[19995], 0);
    EXPECT_EQ(after[19996], 9);
    EXPECT_EQ(after[19997], 1);
    EXPECT_EQ(after[19998], 44);
    EXPECT_EQ(after[19999], 0xAA);
}

TEST(MakeFontDefault, LeavesShortAndMissingFilesAlone) {
    std::string path = tempdir() + "/short";
    // Ends after two of the four bytes, so the file must neither change nor grow.
    std::vector<uint8_t> file(19997, 0xAA);
    ASSERT_TRUE(wkvimage::writefile(path, file));
    std::snprintf(shell.estring, sizeof shell.estring, "%s", path.c_str());
    makefontdefault();
    EXPECT_EQ(slurp(path), file);
    std::snprintf(shell.estring, sizeof shell.estring, "%s", (tempdir() + "/none").c_str());
    makefontdefault();
    // A missing file must not be created.
    EXPECT_EQ(std::fopen(shell.estring, "rb"), nullptr);
}

TEST(ScreenDump, WritesTwentyFiveRowsOfUtf8WithoutTrailingSpaces) {
    for (auto& row : console.backdisplay)
        for (auto& c : row) c = ' ';
    console.backdisplay[1][1] = 'H';
    console.backdisplay[1][2] = 'i';
    console.backdisplay[1][3] = 0;     // a NUL is a space
    console.backdisplay[1][4] = 0xC9;  // box corner
    console.backdisplay[25][80] = 'z';
    // With only spaces around it, this NUL is trimmed too, leaving row 3 empty.
    console.backdisplay[3][5] = 0;
    shell.options = runoptions{};
    shell.options.dumpscreen = tempdir() + "/screen.txt";
    shell.dumpswritten = false;
    writedumps();
    auto text = slurp(shell.options.dumpscreen);
    std::string expect = "Hi \xe2\x95\x94\n";
    for (int r = 2; r <= 24; ++r) expect += "\n";
    // Cells count from 1, so column 80 follows 79 spaces, which stay because they are not
    // trailing.
    expect += std::string(79, ' ') + "z\n";
    EXPECT_EQ(std::string(text.begin(), text.end()), expect);
}

}  // namespace
