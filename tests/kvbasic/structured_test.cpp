// Structured BASIC: SUB and FUNCTION procedures, CONST, typed DIM, REDIM,
// LBOUND/UBOUND, SLEEP and $INCLUDE.
//
// tests/kvbasic/structured/NAME.bas each has a twin NAME.twin.bas written
// in line-numbered classic BASIC (GOSUB, global variables, explicit
// stacks): both compiled with kvbasic, and the twin under PC-BASIC, must
// print the same. tests/kvbasic/structured/programs/NAME.bas are larger
// programs with the screen they must show (NAME.out) for their typed input
// (NAME.in); NAME.in2 and NAME.out2 are a second run in the same folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "basic.h"
#include "kvbasic/compiler.h"
#include "support/files.h"

namespace {

const std::string structureddir = std::string(WKV_SOURCE_DIR) + "/tests/kvbasic/structured";

std::vector<std::string> basfiles(const std::string& dir, bool twins) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string stem = e.path().stem().string();
        if (e.path().extension() != ".bas" || stem.find('.') != std::string::npos) continue;
        if (twins == std::filesystem::exists(dir + "/" + stem + ".twin.bas")) names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Typed lines, each sent once the program waits for it.
std::string typed(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& l : lines) script += "wait\n" + (l.empty() ? "" : "text " + l + "\n") + "key Enter\n";
    return script;
}

// The screen rows of source run headless in folder dir.
std::vector<std::string> screenof(const std::string& source, const std::vector<std::string>& input, const std::string& dir,
                                  int* exitcode = nullptr) {
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    BasicRun run = runbasic(source, {}, typed(input));
    std::filesystem::current_path(cwd);
    if (exitcode) *exitcode = run.result.exitcode;
    return rowsof(run.screen);
}

std::vector<std::string> inputof(const std::string& path) {
    return std::filesystem::exists(path) ? linesof(readtext(path)) : std::vector<std::string>{};
}

class Twins : public testing::TestWithParam<std::string> {};

TEST_P(Twins, PrintTheSameAsTheirClassicTwinAndPcBasic) {
    std::string base = structureddir + "/" + GetParam();
    std::string source = readtext(base + ".bas"), twin = readtext(base + ".twin.bas");
    std::vector<std::string> input = inputof(base + ".in");
    int code = -1;
    std::vector<std::string> ours = screenof(source, input, tempdir("structured"), &code);
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, screenof(twin, input, tempdir("twin"))) << "the twin compiled by kvbasic differs";
    if (!havepcbasic()) {
        if (std::getenv("WKV_REQUIRE_PCBASIC")) FAIL() << "pcbasic is not installed";
        GTEST_SKIP() << "pcbasic is not installed (Debian package python3-pcbasic)";
    }
    EXPECT_EQ(ours, rowsof(pcbasic(twin, input))) << "PC-BASIC prints the twin differently";
}

INSTANTIATE_TEST_SUITE_P(Pairs, Twins, testing::ValuesIn(basfiles(structureddir, true)),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

class Programs : public testing::TestWithParam<std::string> {};

TEST_P(Programs, ShowTheirExpectedScreen) {
    std::string base = structureddir + "/programs/" + GetParam();
    std::string source = readtext(base + ".bas");
    std::string dir = tempdir("program");
    int code = -1;
    EXPECT_EQ(screenof(source, inputof(base + ".in"), dir, &code), rowsof(readtext(base + ".out")));
    EXPECT_EQ(code, 0);
    if (std::filesystem::exists(base + ".in2")) {
        EXPECT_EQ(screenof(source, inputof(base + ".in2"), dir), rowsof(readtext(base + ".out2")))
            << "the second run in the same folder";
    }
}

INSTANTIATE_TEST_SUITE_P(Structured, Programs, testing::ValuesIn(basfiles(structureddir + "/programs", false)),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

// The recursion depth: 256 nested calls of a re-entrant procedure run, the
// 257th stops the program with "Out of stack space" and the runtime's
// GOSUB-stack error.
TEST(Recursion, DepthLimitIsStatedAndReported) {
    const char* source = "DECLARE SUB Down (n%)\n"
                         "INPUT depth%\n"
                         "Down depth%\n"
                         "PRINT \"back from\"; depth%\n"
                         "SUB Down (n%)\n"
                         "  IF n% > 1 THEN Down n% - 1\n"
                         "END SUB\n";
    int code = -1;
    std::vector<std::string> rows = screenof(source, {"256"}, tempdir("depth"), &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "back from 256"), rows.end()) << testing::PrintToString(rows);
    rows = screenof(source, {"257"}, tempdir("depth"), &code);
    EXPECT_EQ(code, 528);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().rfind("Out of stack space", 0), 0u) << rows.back();
}

// A program whose arrays leave no room for the stack arrays of its
// recursive procedures gets an error, not a crash.
TEST(Recursion, NoRoomForTheStackArraysIsAnError) {
    std::string source = "DIM A0(1)";
    for (int i = 1; i < 100; ++i) source += ", A" + std::to_string(i) + "(1)";
    source += "\nDown 3\nSUB Down (n%)\n  IF n% > 0 THEN Down n% - 1\nEND SUB\n";
    std::vector<std::string> d = diagnosticsof(source);
    EXPECT_NE(std::find(d.begin(), d.end(), "3:1: too many arrays (at most 100) with the stack arrays of recursive procedures"),
              d.end())
        << testing::PrintToString(d);
}

// Mutual recursion deeper than the GOSUB stack, through a FOR loop kept by
// each activation, leaves every loop's own count.
TEST(Recursion, LoopsAroundRecursiveCallsKeepTheirCounts) {
    const char* source = "DECLARE FUNCTION A% (n%)\n"
                         "DECLARE FUNCTION B% (n%)\n"
                         "PRINT A%(120)\n"
                         "FUNCTION A% (n%)\n"
                         "  IF n% = 0 THEN A% = 0: EXIT FUNCTION\n"
                         "  FOR i% = 1 TO 2: t% = t% + i%: NEXT i%\n"
                         "  A% = B%(n% - 1) + t%\n"
                         "END FUNCTION\n"
                         "FUNCTION B% (n%)\n"
                         "  FOR j% = 1 TO 1\n"
                         "    s% = A%(n%) + 1\n"
                         "  NEXT j%\n"
                         "  B% = s% + j%\n"
                         "END FUNCTION\n";
    // A(n) = B(n-1) + 3 and B(n) = A(n) + 1 + 2: each level adds 6.
    EXPECT_EQ(screenof(source, {}, tempdir("mutual")), std::vector<std::string>{" 720"});
}

// SLEEP without a time waits for a key; SLEEP n ends by itself (the hold
// keeps the headless run from ending while it polls the keyboard).
// String comparisons on both sides of which a recursive FUNCTION compares
// strings again keep their own operands.
TEST(Recursion, StringComparisonsAroundRecursiveCalls) {
    const char* source = "DECLARE FUNCTION Big$ (n%)\n"
                         "PRINT Big$(6); \" \"; Big$(7)\n"
                         "FUNCTION Big$ (n%)\n"
                         "  IF n% <= 1 THEN Big$ = CHR$(66 - n%): EXIT FUNCTION\n"
                         "  IF Big$(n% - 1) < Big$(n% - 2) THEN Big$ = \"x\" + Big$(n% - 2) ELSE Big$ = \"y\" + Big$(n% - 1)\n"
                         "END FUNCTION\n";
    EXPECT_EQ(screenof(source, {}, tempdir("strings")), std::vector<std::string>{"yyyyxB yyyyyxB"});
}

TEST(Sleep, EndsAtAKeyOrWhenTheTimeIsUp) {
    BasicRun run = runbasic("PRINT \"waiting\": SLEEP: PRINT \"woke\": SLEEP 0.05: PRINT \"done\"", {},
                            typed({""}) + "statements 100000000\n");
    EXPECT_EQ(rowsof(run.screen), (std::vector<std::string>{"waiting", "woke", "done"}));
}

TEST(Include, SplicesTheFileAndNamesItInErrors) {
    std::string dir = tempdir("include");
    writetext(dir + "/lib.bi", "DECLARE FUNCTION Twice% (n%)\nCONST GREETING$ = \"hello\"\n");
    writetext(dir + "/lib.bas", "FUNCTION Twice% (n%)\n  Twice% = n% * 2\nEND FUNCTION\n");
    writetext(dir + "/bad.bas", "PRINT 1\nPRINT 1 +\n");
    kvbasic::Options o;
    o.includedir = dir;
    kvbasic::Result r = kvbasic::compile("'$INCLUDE: 'lib.bi'\nPRINT GREETING$; Twice%(21)\nREM $INCLUDE: 'lib.bas'\n", o);
    ASSERT_TRUE(r.ok) << (r.diags.empty() ? "" : r.diags[0].message);
    EXPECT_NE(r.listing.find("lit \"hello\""), std::string::npos);
    r = kvbasic::compile("PRINT 0\n'$INCLUDE: 'bad.bas'\nPRINT 2 +\n' $INCLUDE: 'missing.bas'\n", o);
    ASSERT_FALSE(r.ok);
    std::vector<std::string> shown;
    for (const kvbasic::Diagnostic& d : r.diags) shown.push_back(kvbasic::formatdiagnostic("main.bas", d));
    EXPECT_EQ(shown, (std::vector<std::string>{"bad.bas:2:10: expected an expression at the end of the line",
                                               "main.bas:3:10: expected an expression at the end of the line",
                                               "main.bas:4:1: cannot read the $INCLUDE file missing.bas"}));
}

}  // namespace
