// The printer channel: the bytes a printer PRINT sends, zones and TAB by
// the printer column, long lines, and the sink options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "program.h"

using namespace contest;

namespace {

// Runs programs with the printer directed to a file and compares the bytes left there, while the
// screen state stays available for checks.
class Printer : public ::testing::Test {
protected:
    // The test framework builds a new fixture object for each test, so the counter gives each its
    // own file. Sharing one would mix their output, since the printer appends.
    std::string path = scratchdir() + "/printer" + std::to_string(++counter) + ".prn";
    static inline int counter = 0;

    // The sink is global, so it is closed here to keep it from reaching the next test.
    void TearDown() override { closeprinter(); }

    RunResult run(program& p) { return p.run({"--printer", path}); }

    // What the run left in the file: its end has flushed and closed it.
    std::string printed() {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Printer, ItemsZonesAndLineEnds) {
    program p;
    p.printeron().print("AB").print(printsemi, p.num(5)).print("x", printcomma).print("Y").printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    // The number takes columns 1 to 3 and x column 4, so the comma adds ten spaces, for columns 5
    // to 14, and Y stands in 15.
    EXPECT_EQ(printed(), "AB\r\n 5 x" + std::string(10, ' ') + "Y\r\n");
    // The screen is untouched.
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(console.currentcol, 1);
    EXPECT_EQ(console.currentrow, 1);
}

TEST_F(Printer, LongLinesStayOnOnePrinterLine) {
    // Longer than a screen row, to show that printer output is not broken at column 80.
    std::string line(200, 'L');
    program p;
    p.printeron().print(line).printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    EXPECT_EQ(printed(), line + "\r\n");
}

TEST_F(Printer, CommaLeavesThePrinterColumnAtTheZone) {
    program p;
    p.printeron().print("abc", printcomma).printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    // Three letters and eleven spaces make 14 columns. The spaces are sent at once, not held back
    // until another item follows.
    EXPECT_EQ(console.pcurrentcol, 15);
    EXPECT_EQ(printed(), "abc" + std::string(11, ' '));
}

TEST_F(Printer, CommaPastTheLastZoneAddsNothing) {
    program p;
    // The printer column is 73 here, past the last zone start at 71.
    p.printeron().print(std::string(72, 'z'), printcomma).print("Q", printsemi).printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    EXPECT_EQ(printed(), std::string(72, 'z') + "Q");
}

TEST_F(Printer, TabCountsThePrinterColumn) {
    program p;
    // TAB(10) sends nine spaces. After abcdef the column is 7, so TAB(3) first ends the line and
    // then sends two spaces.
    p.printeron().print(printsemi, fn(isa::fntab, {p.num(10)})).print("X").print("abcdef", printsemi);
    p.print(printsemi, fn(isa::fntab, {p.num(3)})).print("Y").printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    EXPECT_EQ(printed(), std::string(9, ' ') + "X\r\nabcdef\r\n  Y\r\n");
}

TEST_F(Printer, EmptyPrintAndNumbersAndUsing) {
    program p;
    // Here the empty PRINT only ends the line. The extra column it leaves on the screen does not
    // appear, so the formatted 7 starts in column 1.
    p.printeron().print(printsemi, p.sng("-1.5")).emptyprint();
    p.format(p.lit("## kg")).usingitem(p.sng("7"), true).printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    EXPECT_EQ(printed(), "-1.5 \r\n 7 kg\r\n");
    EXPECT_EQ(console.pcurrentcol, 1);
}

TEST_F(Printer, ScreenWrapDoesNotSwallowThePrinterLineEnd) {
    program p;
    // The screen's wrap is pending when the printer is switched on. It must neither absorb the
    // printer's line end nor be used up by it, so pendingscroll is still 2 afterwards.
    p.print(std::string(80, 'A'), printsemi).printeron().print("P", printsemi).emptyprint().printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    EXPECT_EQ(printed(), "P\r\n");
    EXPECT_EQ(console.pendingscroll, 2);
}

TEST_F(Printer, BytesAreSentUnchanged) {
    // The explicit length of 6 keeps the zero byte and what follows it.
    std::string bytes("\x01\x0c\x1b\x00\xff\x0d", 6);
    program p;
    p.printeron().print(printsemi, p.lit(bytes)).printeroff();
    ASSERT_EQ(run(p).exitcode, 0);
    EXPECT_EQ(printed(), bytes);
}

TEST_F(Printer, ErrorStopKeepsWhatWasPrinted) {
    program p;
    // The printer is never switched off in this program, so its output has to reach the file
    // through the end of the run alone.
    p.printeron().print("partial", printsemi);
    p.c.byte(0x01);  // not an opcode: error 999 stops the run
    RunResult r = run(p);
    EXPECT_EQ(r.exitcode, 999);
    EXPECT_EQ(printed(), "partial");
}

TEST(PrinterSink, PipeToACommand) {
    std::string out = scratchdir() + "/piped.txt";
    // A leading bar makes the rest a shell command. The quotes keep a path with spaces in one
    // piece.
    std::string spec = "|cat > '" + out + "'";
    setprinter(spec.c_str(), nullptr);
    for (char c : std::string("hi\r\n")) PPRINT(uint8_t(c));
    // The file is read right after this, so the test relies on the command having finished when
    // the call returns.
    closeprinter();
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hi\r\n");
}

TEST(PrinterSink, DefaultIsNamedAfterTheProgram) {
    std::string dir = scratchdir() + "/default";
    std::filesystem::create_directories(dir);
    std::string cwd = std::filesystem::current_path();
    // The default file is made in the current directory, not beside the program, so the test moves
    // to a directory of its own.
    std::filesystem::current_path(dir);
    setprinter("", "/some/where/payroll.exe");
    PPRINT('x');
    closeprinter();
    // Looked up before the directory is changed back, because the name is relative.
    bool made = std::filesystem::exists("payroll.prn");
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(made);
}

TEST(PrinterSink, AppendsToAnExistingFile) {
    std::string path = scratchdir() + "/append.prn";
    // The sink is opened and closed once per character, so the second opening must keep the a.
    for (char c : {'a', 'b'}) {
        setprinter(path.c_str(), nullptr);
        PPRINT(uint8_t(c));
        closeprinter();
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ab");
}

}  // namespace
