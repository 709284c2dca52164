// The kvasm and kvdis programs: options, messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "image/image.h"
#include "support/files.h"

namespace {

// Runs the command-line tools as real processes through the shell and checks their exit codes,
// printed text and written files. A test writes its inputs into a temporary directory made for it
// alone, calls run(), then reads back what the tool left there. Standard output and standard error
// land in the files out and err, which the next run() overwrites, so a test has to read them
// before it starts another tool. File names given to run() are quoted by the caller, because the
// arguments go to the shell as they are.
struct Tools : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the template must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kvtoolsXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& text) const { writetext(path(name), text); }
    std::string read(const std::string& name) const { return readtext(path(name)); }
    // Runs a tool with its output and errors in files; returns the exit code.
    int run(const std::string& tool, const std::string& args) const {
        std::string cmd = std::string(WKV_BIN_DIR) + "/" + tool + " " + args + " >'" + path("out") + "' 2>'" +
                          path("err") + "'";
        int status = std::system(cmd.c_str());
        // The status from system() is packed and has to be taken apart before it is compared. A
        // shell that did not exit normally gives -1, which no expected exit code equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Tools, HelpAndVersion) {
    for (const char* tool : {"kvasm", "kvdis"}) {
        EXPECT_EQ(run(tool, "--help"), 0);
        EXPECT_NE(read("out").find("Usage: " + std::string(tool)), std::string::npos);
        EXPECT_EQ(run(tool, "--version"), 0);
        // rfind with start position 0 can match only at the beginning, so this demands that the
        // output starts with the tool's name and a space.
        EXPECT_EQ(read("out").rfind(std::string(tool) + " ", 0), 0u);
        EXPECT_EQ(run(tool, "--bogus"), 1);
        EXPECT_NE(read("err").find("unknown option"), std::string::npos);
    }
}

TEST_F(Tools, AssembleDisassembleAssemble) {
    write("p.kvs", "title \"P\"\n    PRINT lit \"hi\"\n    END\n");
    // Without -o the program is named after the source with .kvs removed, here p, which the next
    // lines read.
    ASSERT_EQ(run("kvasm", "'" + path("p.kvs") + "'"), 0) << read("err");
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(wkvimage::readfile(path("p"), first));
    ASSERT_EQ(run("kvdis", "-o '" + path("q.kvs") + "' '" + path("p") + "'"), 0) << read("err");
    ASSERT_EQ(run("kvasm", "-o '" + path("q") + "' '" + path("q.kvs") + "'"), 0) << read("err");
    ASSERT_TRUE(wkvimage::readfile(path("q"), second));
    // Whole files are compared, launcher area included; both were built by kvasm with the same
    // launcher choice, so every byte has to agree.
    EXPECT_EQ(first, second);
}

TEST_F(Tools, ErrorsGoToStandardErrorWithExitCode1) {
    write("bad.kvs", "    PRINT lit \"ok\"\n    PRINT nonsense 3\n");
    EXPECT_EQ(run("kvasm", "'" + path("bad.kvs") + "'"), 1);
    EXPECT_NE(read("err").find("bad.kvs: line 2: "), std::string::npos) << read("err");

    // One byte over the limit, the smallest launcher that must be refused. The source beside it is
    // valid, so the launcher alone can cause the failure.
    std::vector<uint8_t> launcher(wkvimage::launcherlength + 1, 0x4D);
    ASSERT_TRUE(wkvimage::writefile(path("big"), launcher));
    write("ok.kvs", "END\n");
    EXPECT_EQ(run("kvasm", "--launcher '" + path("big") + "' '" + path("ok.kvs") + "'"), 1);
    EXPECT_NE(read("err").find("more than 19995"), std::string::npos) << read("err");

    write("short", "not a program");
    EXPECT_EQ(run("kvdis", "'" + path("short") + "'"), 1);
    EXPECT_NE(read("err").find("shorter than the launcher"), std::string::npos) << read("err");
    EXPECT_EQ(run("kvdis", "'" + path("missing") + "'"), 1);
    EXPECT_NE(read("err").find("cannot read"), std::string::npos) << read("err");
}

TEST_F(Tools, CutShortImageNeedsForce) {
    // Long enough to get past the launcher length check, but only 10 bytes of image follow, so
    // reading fails inside the image instead.
    std::vector<uint8_t> file(wkvimage::launcherlength + 10, 0);
    ASSERT_TRUE(wkvimage::writefile(path("cut"), file));
    EXPECT_EQ(run("kvdis", "'" + path("cut") + "'"), 1);
    EXPECT_NE(read("err").find("ends early"), std::string::npos);
    EXPECT_EQ(run("kvdis", "--force '" + path("cut") + "'"), 0);
    EXPECT_NE(read("out").find("rawimage"), std::string::npos);
}

TEST_F(Tools, LauncherGoesInFront) {
    write("l", "MZ-launcher");
    write("ok.kvs", "END\n");
    ASSERT_EQ(run("kvasm", "-l '" + path("l") + "' -o '" + path("prog") + "' '" + path("ok.kvs") + "'"), 0) << read("err");
    std::vector<uint8_t> file;
    ASSERT_TRUE(wkvimage::readfile(path("prog"), file));
    // An 11-byte launcher still yields a file longer than the full launcher length: the image
    // keeps its fixed position however short the launcher is. This also makes the 11-byte read
    // below valid.
    ASSERT_GT(file.size(), wkvimage::launcherlength);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 11), "MZ-launcher");
}

TEST_F(Tools, AtMarksTheStatementHoldingARunPoint) {
    write("p.kvs",
          "    FOR int 1, int 3, int 1, ivar 0, done\n"            // 0
          "    PRINT { + int t0 ivar 0, int 100 } itemp 0\n"       // 23
          "    NEXT\n"                                             // 38
          "done:\n"
          "    LET { \\ int t0 ivar 0, int 0 } itemp 0, ivar 1\n"  // 39
          "    END\n");                                            // 59
    ASSERT_EQ(run("kvasm", "'" + path("p.kvs") + "'"), 0) << read("err");
    // A statement is marked when the run point lies from its start to its end, both included.
    // PRINT covers 23 to 38, so 27 marks it alone; 0x27 is 39, where NEXT ends and LET starts, so
    // both are marked.
    const struct {
        const char* at;
        std::vector<std::string> marked;  // offsets of the lines marked with >
    } cases[] = {
        {"27", {"23"}},          // inside PRINT's expression
        {"50", {"39"}},          // inside the division, where its error is raised
        {"0x27", {"38", "39"}},  // a statement start: the one ending there too
        {"0", {"0"}},
        {"60", {"59"}},          // just after the last statement
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run("kvdis", std::string("--at ") + c.at + " '" + path("p") + "'"), 0) << c.at << read("err");
        std::istringstream out(read("out"));
        std::vector<std::string> marked;
        // The offset is whatever follows the last "; " of a marked line, so a semicolon earlier in
        // the statement would not disturb it.
        for (std::string line; std::getline(out, line);)
            if (line[0] == '>') marked.push_back(line.substr(line.rfind("; ") + 2));
        EXPECT_EQ(marked, c.marked) << c.at;
    }
    EXPECT_EQ(run("kvdis", "--at 40 '" + path("p") + "'"), 0);
    EXPECT_NE(read("out").find(">   LET { \\ int t0 ivar 0, int 0 } itemp 0, ivar 1 ; 39\n"), std::string::npos)
        << read("out");
    // The code is 60 bytes long: 60, its very end, was accepted above, and 61 is the first run
    // point refused.
    EXPECT_EQ(run("kvdis", "--at 61 '" + path("p") + "'"), 1);
    EXPECT_NE(read("err").find("run point 61 is beyond the byte-code (60 bytes)"), std::string::npos) << read("err");
    EXPECT_EQ(run("kvdis", "--at 70000 '" + path("p") + "'"), 1);

    // Three statements on either side.
    std::string beeps;
    // Each BEEP takes one byte, so offsets equal statement numbers, 0 to 11. Run point 7 marks 6,
    // which ends there, and 7, which starts there; three more on each side give 3 to 10, leaving
    // statements at both ends to be cut off.
    for (int i = 0; i < 12; ++i) beeps += "    BEEP\n";
    write("b.kvs", beeps);
    ASSERT_EQ(run("kvasm", "'" + path("b.kvs") + "'"), 0) << read("err");
    ASSERT_EQ(run("kvdis", "--at 7 '" + path("b") + "'"), 0);
    EXPECT_EQ(read("out"), "    BEEP                                ; 3\n    BEEP                                ; 4\n"
                           "    BEEP                                ; 5\n>   BEEP                                ; 6\n"
                           ">   BEEP                                ; 7\n    BEEP                                ; 8\n"
                           "    BEEP                                ; 9\n    BEEP                                ; 10\n");
}

}  // namespace

namespace {

// kvdis --basic writes the source, which kvbasic compiles back into the
// same program; what it cannot decompile fails with the offset and writes
// nothing.
TEST_F(Tools, BasicWritesASourceThatCompilesBack) {
    write("p.kvs", "title \"P\"\n    FOR int 1, int 2, int 1, ivar 0, out\n    PRINT ivar 0\n    NEXT\nout:\n    END\n");
    ASSERT_EQ(run("kvasm", "'" + path("p.kvs") + "'"), 0) << read("err");
    ASSERT_EQ(run("kvdis", "--basic -o '" + path("p.bas") + "' '" + path("p") + "'"), 0) << read("err");
    // The step of 1 and the final END do not appear in the source, yet the comparison below
    // requires kvbasic to bring both back.
    EXPECT_EQ(read("p.bas"), "'$DIALECT: EXACT\n'$TITLE: \"P\"\n"
                             "FOR I0% = 1 TO 2                            ' at 0\n"
                             "  PRINT I0%                                 ' at 23\n"
                             "NEXT I0%                                    ' at 29\n");
    ASSERT_EQ(run("kvbasic", "-o '" + path("q") + "' '" + path("p.bas") + "'"), 0) << read("err");
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(wkvimage::readfile(path("p"), first));
    ASSERT_TRUE(wkvimage::readfile(path("q"), second));
    // With nothing after the launcher, the comparison could succeed on empty ranges.
    ASSERT_GT(first.size(), wkvimage::launcherlength);
    // Only the images are compared, since kvasm and kvbasic need not put the same launcher in
    // front. Passing both end positions makes a difference in length count as a mismatch.
    EXPECT_TRUE(std::equal(first.begin() + long(wkvimage::launcherlength), first.end(),
                           second.begin() + long(wkvimage::launcherlength), second.end()));

    // kvasm accepts a number as a jump target without requiring a statement to start there, which
    // is how this program comes to exist.
    write("j.kvs", "    GOTO 7\n    PRINT int 5\n");
    ASSERT_EQ(run("kvasm", "'" + path("j.kvs") + "'"), 0) << read("err");
    EXPECT_EQ(run("kvdis", "--basic -o '" + path("j.bas") + "' '" + path("j") + "'"), 1);
    EXPECT_EQ(read("err"), "kvdis: " + path("j") + ": cannot decompile: offset 0: a jump to 7, into the middle of a statement\n");
    EXPECT_FALSE(std::ifstream(path("j.bas")).good());
    EXPECT_EQ(run("kvdis", "--basic --at 3 '" + path("p") + "'"), 1);
}

}  // namespace
