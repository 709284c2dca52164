// The statement trace (--trace, --trace-from, --trace-limit): one line per
// statement started with its run point, its listing text and the variables
// it changed.
#include <gtest/gtest.h>

#include <sstream>

#include "listing/kvasm.h"
#include "support/files.h"
#include "support/run.h"

namespace {

// A loop, a GOSUB, a string, and an error that stops the run.
const char program[] = R"(title "Trace"
    FOR int 1, int 3, int 1, ivar 0, done
    PRINT { + int t0 ivar 0, int 100 } itemp 0
    NEXT
done:
    GOSUB sub
    LET { / float t0 single 7.5, int 2 } ftemp 0, fvar 1
    LET { \ int t0 ivar 0, int 0 } itemp 0, ivar 1
    END
sub:
    LET lit "abc", svar 0
    RETURN
)";

// The path is kept beside the trace because the trace's header line quotes it, so the expected
// text has to be built from it at run time.
struct Traced {
    RunResult result;
    std::string path;                // the program file
    std::vector<std::string> lines;  // the trace
};

// Assembles a listing into a compiled program file at path.
void writeprogram(const std::string& listing, const std::string& path) {
    wkvimage::Image image;
    std::string err;
    EXPECT_TRUE(wkvasm::assembleimage(listing, image, err)) << err;
    writeimage(image, path);
}

// Takes the options by value because it completes them: the fixed ones go in front and the program
// path goes last. With {"--trace-from", "27"} the command line becomes --headless --trace
// DIR/trace --trace-from 27 DIR/prog.
Traced trace(const std::string& listing, std::vector<std::string> options) {
    Traced t;
    std::string dir = tempdir();
    t.path = dir + "/prog";
    writeprogram(listing, t.path);
    options.insert(options.begin(), {"--headless", "--trace", dir + "/trace"});
    options.push_back(t.path);
    t.result = runargs(options);
    // Read only after the run has returned, when the trace is complete. getline drops each
    // newline, so the expected lines carry none.
    std::istringstream in(readtext(dir + "/trace"));
    for (std::string line; std::getline(in, line);) t.lines.push_back(line);
    return t;
}

// A label prints as L plus its run point. The last NEXT raises ivar 0 to 4, past the limit of 3,
// and the run goes on at 39. The failing LET at 64 still gets its line, but no changed variable.
// The error is reported at 75, inside that statement, and END never starts.
TEST(Trace, LoopGosubAndErrorLineByLine) {
    Traced t = trace(program, {});
    EXPECT_EQ(t.result.exitcode, 1005);
    const std::vector<std::string> expected = {
        "; program " + t.path,
        "    0  FOR int 1, int 3, int 1, ivar 0, L39  ; ivar 0 = 1",
        "   23  PRINT { + int t0 ivar 0, int 100 } itemp 0",
        "   38  NEXT  ; ivar 0 = 2",
        "   23  PRINT { + int t0 ivar 0, int 100 } itemp 0",
        "   38  NEXT  ; ivar 0 = 3",
        "   23  PRINT { + int t0 ivar 0, int 100 } itemp 0",
        "   38  NEXT  ; ivar 0 = 4",
        "   39  GOSUB L85",
        "   85  LET lit \"abc\", svar 0  ; svar 0 = \"abc\"",
        "   96  RETURN",
        "   44  LET { / float t0 single 7.5, int 2 } ftemp 0, fvar 1  ; fvar 1 = 3.75",
        "   64  LET { \\ int t0 ivar 0, int 0 } itemp 0, ivar 1",
        "; runtime error 1005 at 75",
    };
    // A fatal check, because the loop below indexes t.lines by the expected count.
    ASSERT_EQ(t.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(t.lines[i], expected[i]) << "line " << i + 1;
}

TEST(Trace, BeginsAtTheStatementHoldingTheRunPoint) {
    // 27 lies inside the PRINT at 23: the trace begins at its first run.
    Traced t = trace(program, {"--trace-from", "27"});
    ASSERT_GE(t.lines.size(), 2u);
    // No program header comes first here. The FOR at 0 ran before the trace began, so its change
    // to ivar 0 is not listed either.
    EXPECT_EQ(t.lines[0], "   23  PRINT { + int t0 ivar 0, int 100 } itemp 0");
    EXPECT_EQ(t.lines[1], "   38  NEXT  ; ivar 0 = 2");
    EXPECT_EQ(t.lines.back(), "; runtime error 1005 at 75");
}

TEST(Trace, PipesToACommand) {
    std::string dir = tempdir();
    writeprogram("    LET int 7, ivar 2\n    END\n", dir + "/prog");
    // A trace target that starts with | is a shell command that reads the trace. The sed marks
    // each line with "> ", which proves that the text went through the command.
    RunResult r = runargs({"--headless", "--trace", "|sed 's/^/> /' > '" + dir + "/piped'", dir + "/prog"});
    EXPECT_EQ(r.exitcode, 0);
    // The file is read as soon as the run returns, so the command must have finished its output by
    // then.
    EXPECT_EQ(readtext(dir + "/piped"), "> ; program " + dir + "/prog\n>     0  LET int 7, ivar 2  ; ivar 2 = 7\n>    11  END\n");
}

TEST(Trace, FollowsAChain) {
    std::string dir = tempdir();
    writeprogram("    LET lit \"two\", svar 0\n    END\n", dir + "/second");
    // The chained program gets a header of its own and its run points start again at 0, so equal
    // numbers before and after the second header belong to different programs.
    Traced t = trace("    LET int 1, ivar 0\n    CHAIN lit \"" + dir + "/second\"\n", {});
    EXPECT_EQ(t.result.exitcode, 0);
    const std::vector<std::string> expected = {
        "; program " + t.path,
        "    0  LET int 1, ivar 0  ; ivar 0 = 1",
        "   11  CHAIN lit \"" + dir + "/second\"",
        "; program " + dir + "/second",
        "    0  LET lit \"two\", svar 0  ; svar 0 = \"two\"",
        "   11  END",
    };
    EXPECT_EQ(t.lines, expected);
}

TEST(Trace, EndsAtItsByteBound) {
    // The program loops forever, so the script given with --events has to end the run.
    Traced t = trace("loop:\n    LET { + int t0 ivar 0, int 1 } itemp 0, ivar 0\n    GOTO loop\n",
                     {"--trace-limit", "1K", "--events", writetext(tempdir() + "/ev", "statements 1000\nclose\n")});
    EXPECT_EQ(t.result.exitcode, 0);
    ASSERT_FALSE(t.lines.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(t.lines.back().rfind("; trace ended: ", 0), 0u) << t.lines.back();
    size_t bytes = 0;
    // Adds up every line but the closing note, plus 1 for each newline. The line that crosses 1024
    // is written whole, and a LET line takes about 70 bytes with its newline, hence the margin of
    // 80.
    for (size_t i = 0; i + 1 < t.lines.size(); ++i) bytes += t.lines[i].size() + 1;
    EXPECT_GE(bytes, 1024u);
    EXPECT_LT(bytes, 1024u + 80);
}

TEST(Trace, TrappedErrorsShowInTheirVariable) {
    Traced t = trace("    TRAPLEVEL int 5\n    LET { / int t0 ivar 0, int 0 } itemp 0, ivar 1\n    END\n", {});
    EXPECT_EQ(t.result.exitcode, 0);
    ASSERT_EQ(t.lines.size(), 4u);
    // The trapped error does not stop the run. Its number lands in fvar 0, which is therefore the
    // variable shown as changed, not the LET's own target ivar 1.
    EXPECT_EQ(t.lines[2], "    6  LET { / int t0 ivar 0, int 0 } itemp 0, ivar 1  ; fvar 0 = 1005");
    EXPECT_EQ(t.lines[3], "   26  END");
}

// The second string has the same length as the first, both in the array element and in svar 0, so
// a change must be noticed from the characters and not from the length.
TEST(Trace, ArrayElementsAndStringsRewrittenInPlace) {
    Traced t = trace("    DIM iarr 1 (int 2, int 3)\n"
                     "    LET int 5, iarr 1 (int 1, int 2)\n"
                     "    DIM sarr 2 (int 2)\n"
                     "    LET lit \"abcdef\", sarr 2 (int 1)\n"
                     "    LET lit \"ghijkl\", sarr 2 (int 1)\n"
                     "    LET lit \"abcdef\", svar 0\n"
                     "    LET lit \"ghijkl\", svar 0\n"
                     "    END\n",
                     {});
    EXPECT_EQ(t.result.exitcode, 0);
    std::vector<std::string> values;
    for (const std::string& line : t.lines) {
        // The program header starts with "; " without the two blanks before it, so it yields an
        // empty entry, as do DIM and END. Adding 4 skips the separator itself.
        size_t at = line.find("  ; ");
        values.push_back(at == std::string::npos ? "" : line.substr(at + 4));
    }
    const std::vector<std::string> expected = {
        "", "", "iarr 1 (1, 2) = 5", "", "sarr 2 (1) = \"abcdef\"", "sarr 2 (1) = \"ghijkl\"",
        "svar 0 = \"abcdef\"", "svar 0 = \"ghijkl\"", "",
    };
    EXPECT_EQ(values, expected);
}

}  // namespace
