// DOS-style names on the host: drive letters, backslashes, letter case,
// wildcards and attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "files/dosnames.h"
#include "files/files.h"
#include "support/files.h"

namespace {

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the next line runs.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

class Names : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override {
        root = tempdir("wkvnames");
        ASSERT_FALSE(root.empty());
        // The drive table outlives a test, so it is cleared both here and in TearDown. Only C is
        // mapped afterwards, and tests of unmapped drives depend on that.
        cleardrives();
        ASSERT_TRUE(setdrive('c', root));
    }
    void TearDown() override {
        cleardrives();
        std::string cmd = "rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
    }
};

TEST_F(Names, DriveLetterMapsToItsDirectory) {
    mkdir((root + "/data").c_str(), 0777);
    touch(root + "/data/File.txt");
    std::string p;
    // Each part of the path is matched without regard to case and takes the spelling found on
    // disk: DATA becomes data and FILE.TXT becomes File.txt.
    ASSERT_TRUE(hostpath("C:\\DATA\\FILE.TXT", p));
    EXPECT_EQ(p, root + "/data/File.txt");
    ASSERT_TRUE(hostpath("c:data\\new.txt", p));  // a new name keeps its spelling
    EXPECT_EQ(p, root + "/data/new.txt");
    ASSERT_TRUE(hostpath("C:\\", p));
    EXPECT_EQ(p, root + "/");
}

TEST_F(Names, UnmappedDriveFails) {
    std::string p;
    EXPECT_FALSE(hostpath("Q:\\X.TXT", p));
    EXPECT_FALSE(hostpath("d:x", p));
}

TEST_F(Names, ParentOfTheDriveRootIsTheRoot) {
    std::string p;
    ASSERT_TRUE(hostpath("C:..\\..\\ETC\\PASSWD", p));
    EXPECT_EQ(p, root + "/ETC/PASSWD");
    // The first .. cancels A and the second has nothing left to cancel, so the path stays below
    // the mapped directory and ends as /B. The directory A need not exist.
    ASSERT_TRUE(hostpath("C:\\A\\..\\..\\B", p));
    EXPECT_EQ(p, root + "/B");
}

TEST_F(Names, NamesWithoutDriveUseBackslashesAndCase) {
    mkdir((root + "/sub").c_str(), 0777);
    touch(root + "/sub/x.dat");
    std::string dosname = root + "\\SUB\\X.DAT";
    std::string p;
    ASSERT_TRUE(hostpath(dosname.c_str(), p));
    EXPECT_EQ(p, root + "/sub/x.dat");
    // An exact match wins over a case-insensitive one.
    touch(root + "/sub/X.DAT");
    // Needs a file system that distinguishes case, since x.dat and X.DAT now lie side by side.
    ASSERT_TRUE(hostpath(dosname.c_str(), p));
    EXPECT_EQ(p, root + "/sub/X.DAT");
}

TEST_F(Names, DriveMappingArguments) {
    EXPECT_TRUE(setdrivemapping(("D=" + root).c_str()));
    // The letter may be in lower case and carry a colon. The slash at the end is not doubled, so
    // E:\Y gives root/Y.
    EXPECT_TRUE(setdrivemapping(("e:=" + root + "/").c_str()));
    std::string p;
    ASSERT_TRUE(hostpath("E:\\Y", p));
    EXPECT_EQ(p, root + "/Y");
    // The refusals cover a drive that is no letter, an empty directory, a missing equals sign and
    // a directory that does not exist.
    EXPECT_FALSE(setdrivemapping("1=/tmp"));
    EXPECT_FALSE(setdrivemapping("D="));
    EXPECT_FALSE(setdrivemapping("D/tmp"));
    EXPECT_FALSE(setdrivemapping(("D=" + root + "/missing").c_str()));
}

TEST(Wildcards, DosRules) {
    // *.* also matches names without a dot, and A?C.* matches abc without an extension. *. takes
    // only names that have none. A ? stands for exactly one character here, so it does not match
    // the empty name.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},       {"*.*", "a.b.c", true},       {"*", "x.txt", true},
        {"*.TXT", "notes.txt", true},  {"*.TXT", "notes.txt.bak", false},
        {"A?C.*", "abc", true},        {"A?C.*", "abc.dat", true},   {"A?C", "abcd", false},
        {"*.", "makefile", true},      {"*.", "a.b", false},         {"DATA*", "database.db", true},
        {"*.BAS", "prog.bak", false},  {"?", "", false},             {"report.txt", "REPORT.TXT", true},
    };
    for (const Case& c : cases) EXPECT_EQ(doswildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(Names, SearchReportsDosAttributesSorted) {
    touch(root + "/b.txt");
    touch(root + "/A.TXT");
    touch(root + "/c.dat");
    touch(root + "/.hidden");
    touch(root + "/ro.txt");
    chmod((root + "/ro.txt").c_str(), 0444);
    mkdir((root + "/sub").c_str(), 0777);
    std::vector<direntry> list;
    ASSERT_TRUE(dossearch("C:\\*.*", list));
    // Six entries were created, so the directory's own . and .. entries are not reported. The
    // check is fatal because the lines below index up to 5.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].name, ".hidden");
    EXPECT_EQ(list[0].attribute, attrhidden);
    EXPECT_EQ(list[1].name, "A.TXT");
    EXPECT_EQ(list[1].attribute, attrarchive);
    EXPECT_EQ(list[4].name, "ro.txt");
    // An exact comparison: a read-only file does not also carry the archive attribute that A.TXT
    // has.
    EXPECT_EQ(list[4].attribute, attrreadonly);
    EXPECT_EQ(list[5].name, "sub");
    EXPECT_EQ(list[5].attribute, attrdirectory);
    // Reuses the filled list: a count of 3 shows that a search replaces the earlier entries
    // instead of adding to them.
    ASSERT_TRUE(dossearch("c:*.txt", list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "A.TXT");
    EXPECT_EQ(list[1].name, "b.txt");
    EXPECT_FALSE(dossearch("Q:\\*.*", list));
    EXPECT_TRUE(list.empty());
}

}  // namespace
