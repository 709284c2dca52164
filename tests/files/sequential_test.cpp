// Sequential files: what PRINT #, WRITE # and CLOSE write byte for byte,
// and how INPUT #, LINE INPUT #, EOF and LOC read hand-made files.
#include <gtest/gtest.h>

#include "files/files.h"
#include "program.h"
#include "values/values.h"

using namespace filetest;

namespace {

// Runs byte-code programs that write, read and list files, then checks the output byte for byte,
// including the CR LF line ends and the 0x1A end mark. Input files are made by hand before the
// run, and values read by a program are checked either by printing them to a result file or
// through the shared runtime variables in values. One helper, readitems, does the round trip from
// input file to result file, and another, trapped, runs a program and hands back its error number.
// Trapping has to be switched on by the program itself, before the statement that fails.
class Sequential : public ::testing::Test {
protected:
    std::string dir = scratchdir();
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

// A number is printed with a blank or a minus sign in front and a blank behind, so 5 becomes " 5
// ". The semicolon form leaves the line open and the plain form ends it with CR LF.
TEST_F(Sequential, PrintNumberFormsAndLineEnds) {
    program p;
    p.open(path("out.txt"), 1, modeoutput);
    p.item(1, isa::opfprint, p.num(5));
    p.item(1, isa::opfprintsemi, p.sng("-2.5"));
    // Joins the open line: "-2.5 " followed by " 1e+20 " gives the two blanks in the expected
    // text.
    p.item(1, isa::opfprint, p.sng("1E20"));
    // Nine digits are more than a single prints: it is rounded to seven and shown with an
    // exponent.
    p.item(1, isa::opfprint, p.sng("123456789"));
    p.item(1, isa::opfprintsemi, p.num(-7));
    p.item(1, isa::opfprint, p.lit("AB"));
    p.close(1);
    RunResult r = p.run();
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(hex(readall(path("out.txt"))),
              hex(" 5 \r\n-2.5  1e+20 \r\n 1.234568e+08 \r\n-7 AB\r\n\x1A"));
}

// The comma fills up to the next multiple of 14 as far as column 70: 19 characters get 9 blanks to
// reach 28, and 60 get 10 to reach 70. A line already at a multiple, such as 14 or 56, gets none,
// while an empty line gets a whole zone of 14. From 70 on nothing is added.
TEST_F(Sequential, PrintCommaMovesToTheNextZone) {
    struct Case {
        int before;  // characters already on the line
        int spaces;  // spaces the comma writes
    } cases[] = {{0, 14}, {13, 1}, {14, 0}, {19, 9}, {56, 0}, {60, 10}, {70, 0}, {71, 0}, {75, 0}};
    for (const Case& c : cases) {
        program p;
        p.open(path("zone.txt"), 1, modeoutput);
        if (c.before > 0) p.item(1, isa::opfprintcomma, p.lit(std::string(size_t(c.before), 'x')));
        else p.item(1, isa::opfprintcomma, p.lit(""));
        // The bar shows where the next item starts after the comma, and ends the line.
        p.item(1, isa::opfprint, p.lit("|"));
        p.close(1);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(readall(path("zone.txt")),
                  std::string(size_t(c.before), 'x') + std::string(size_t(c.spaces), ' ') + "|\r\n\x1A")
            << c.before;
    }
}

// WRITE # puts strings in quotes and numbers without the blanks PRINT # adds. The comma form
// writes a bare comma after the item and the plain form ends the line. Quotes inside a string are
// written as they are, not doubled.
TEST_F(Sequential, WriteQuotesStringsAndSeparatesWithCommas) {
    program p;
    p.open(path("w.txt"), 2, modeoutput);
    p.item(2, isa::opfwritecomma, p.lit("A"));
    p.item(2, isa::opfwrite, p.num(3));
    p.item(2, isa::opfwritecomma, p.sng("-0.5"));
    p.item(2, isa::opfwritecomma, p.num(-12));
    p.item(2, isa::opfwrite, p.lit("say \"hi\""));
    p.close(2);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(hex(readall(path("w.txt"))), hex("\"A\",3\r\n-0.5,-12,\"say \"hi\"\"\r\n\x1A"));
}

TEST_F(Sequential, AppendContinuesAtTheEndMark) {
    program p;
    p.open(path("log.txt"), 1, modeoutput);
    p.item(1, isa::opfprint, p.lit("L1"));
    p.close(1);
    // The first CLOSE left 0x1A as the last byte. Append writes over it, so the finished file has
    // a single mark, after L2.
    p.open(path("log.txt"), 1, modeappend);
    p.item(1, isa::opfprint, p.lit("L2"));
    p.close(1);
    p.open(path("new.txt"), 3, modeappend);  // a missing file is created
    p.item(3, isa::opfprint, p.lit("N"));
    p.close(3);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(hex(readall(path("log.txt"))), hex("L1\r\nL2\r\n\x1A"));
    EXPECT_EQ(hex(readall(path("new.txt"))), hex("N\r\n\x1A"));
}

// The counterpart of the test above: the last byte here is a line feed, not 0x1A, so nothing may
// be overwritten. The old line end stays a bare line feed and the new line gets CR LF.
TEST_F(Sequential, AppendKeepsTheLastByteOfAFileWithoutEndMark) {
    writeall(path("unix.txt"), "abc\n");
    program p;
    p.open(path("unix.txt"), 1, modeappend);
    p.item(1, isa::opfprint, p.lit("d"));
    p.close(1);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(hex(readall(path("unix.txt"))), hex("abc\nd\r\n\x1A"));
}

// Reads count items of one style from a hand-made file and writes each,
// followed by "|", to a result file.
std::string readitems(const std::string& dir, const std::string& content, int count, bool numbers) {
    writeall(dir + "/in.txt", content);
    program p;
    // Both files are open at once, so each item is written out right after it is read.
    p.open(dir + "/in.txt", 1, modeinput);
    p.open(dir + "/res.txt", 2, modeoutput);
    for (int k = 0; k < count; k++) {
        // Targets start at variable 1, leaving single variable 0 to trapped errors. Numbers go
        // through a single variable and strings through a string variable, which also decides how
        // the item is parsed.
        operand target = numbers ? fvar(1 + k) : svar(1 + k);
        p.input(1, target);
        p.item(2, isa::opfprintsemi, target);
        p.item(2, isa::opfprintsemi, p.lit("|"));
    }
    p.close(0);
    RunResult r = p.run();
    // A fatal assertion cannot be used in a function that returns a value, so a failed run is
    // recorded here and the text is still returned.
    EXPECT_EQ(r.exitcode, 0) << content;
    std::string out = readall(dir + "/res.txt");
    // Drops the end mark that was written when the result file was closed, so the expected strings
    // list just the items.
    if (!out.empty() && out.back() == 26) out.pop_back();
    return out;
}

// String items end at a comma or a line end. Blanks before the first item are kept, as in "
// lead", but blanks before a comma, after a comma and at the end of a line are dropped. The last
// item may end with the file instead of a line end.
TEST_F(Sequential, InputStringItems) {
    struct Case {
        const char* content;
        int count;
        const char* items;
    } cases[] = {
        {"one,two\r\nthree\r\n\x1A", 3, "one|two|three|"},
        {"\"a,b\",c\r\n", 3, "a|b|c|"},                 // quotes are dropped, commas still split
        {"  lead , trail  \r\nlast", 3, "  lead|trail|last|"},
        {"one\ntwo\n", 2, "one|two|"},                  // bare line feeds
        {"a\r\n\r\nb\r\n", 3, "a||b|"},                 // an empty line is an empty item
        {"x\r\n\x1Ay", 1, "x|"},
    };
    for (const Case& c : cases) EXPECT_EQ(readitems(dir, c.content, c.count, false), c.items) << c.content;
}

// For numbers a blank separates items too, as "12 34" shows. The expected text has PRINT # spacing
// around each value, hence " 12 |" but "-3 |".
TEST_F(Sequential, InputNumberItems) {
    EXPECT_EQ(readitems(dir, "12 34\r\n", 2, true), " 12 | 34 |");
    // The leading numeric part counts: "7x" gives 7, and "abc", which has none, gives 0 without an
    // error.
    EXPECT_EQ(readitems(dir, "1.5E2,-3,abc,7x\r\n", 4, true), " 150 |-3 | 0 | 7 |");
    EXPECT_EQ(readitems(dir, "  -0.25\r\n\r\n", 1, true), "-0.25 |");
}

// Nothing is lost at the limit: of 300 characters the first item takes 256 and the next one
// continues with the remaining 44.
TEST_F(Sequential, InputItemsStopAfter256Characters) {
    std::string longitem(300, 'q');
    std::string got = readitems(dir, longitem + "\r\n", 2, false);
    EXPECT_EQ(got, std::string(256, 'q') + "|" + std::string(44, 'q') + "|");
}

// Commas and quotes are ordinary characters to LINE INPUT #, and the CR LF is removed. The empty
// third line is a value of its own.
TEST_F(Sequential, LineInputReadsWholeLines) {
    writeall(path("lines.txt"), "first line\r\nsecond, \"with\" comma\r\n\r\nlast");
    program p;
    p.open(path("lines.txt"), 1, modeinput);
    p.open(path("res.txt"), 2, modeoutput);
    for (int k = 1; k <= 4; k++) {
        p.lineinput(1, svar(k));
        p.item(2, isa::opfprintsemi, svar(k));
        p.item(2, isa::opfprintsemi, p.lit("|"));
        p.let(fn(isa::fneof, {p.num(1)}), ivar(k));
    }
    p.close(0);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(readall(path("res.txt")), "first line|second, \"with\" comma||last|\x1A");
    EXPECT_EQ(values.runtimeintvars[1], 0);
    EXPECT_EQ(values.runtimeintvars[3], 0);
    EXPECT_EQ(values.runtimeintvars[4], -1);  // the last line had no line end
}

TEST_F(Sequential, LineInputKeepsBareLineFeeds) {
    // Lines end at a carriage return; a line feed alone is part of the line.
    writeall(path("unix.txt"), "a\nb\n");
    program p;
    p.open(path("unix.txt"), 1, modeinput);
    p.open(path("res.txt"), 2, modeoutput);
    // Without a carriage return the whole file, including its final line feed, is one line. The
    // single read therefore uses it up and EOF is -1 directly afterwards.
    p.lineinput(1, svar(1));
    p.let(fn(isa::fneof, {p.num(1)}), ivar(1));
    p.item(2, isa::opfprintsemi, svar(1));  // written back, each line feed becomes CR LF
    p.item(2, isa::opfprint, p.lit("|"));
    p.close(0);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], -1);
    EXPECT_EQ(hex(readall(path("res.txt"))), hex("a\r\nb\r\n|\r\n\x1A"));
}

// The second program prints to number 1 without opening it, which works only if the chain keeps
// the open file and its position.
TEST_F(Sequential, FilesStayOpenAcrossChain) {
    program second;
    second.item(1, isa::opfprint, second.lit("B"));
    second.close(1);
    // These are the two closing zero bytes that run would append. This program is saved as an
    // image and never passed to run, so they are added by hand.
    second.b(0);
    second.b(0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(wkvimage::serialize(second.im, bytes));
    ASSERT_TRUE(wkvimage::writefile(path("second"), bytes));
    program p;
    p.open(path("chain.txt"), 1, modeoutput);
    p.item(1, isa::opfprint, p.lit("A"));
    // The instruction is followed by one argument, the path of the saved image. Nothing comes
    // after it, since the second program takes over and closes the file.
    p.b(isa::opchain);
    p.arg(p.lit(path("second")));
    ASSERT_EQ(p.run().exitcode, 0);
    // One end mark, after B, shows that the file was not closed and reopened between the programs.
    EXPECT_EQ(hex(readall(path("chain.txt"))), hex("A\r\nB\r\n\x1A"));
}

TEST_F(Sequential, InputIntoArrayElements) {
    writeall(path("in.txt"), "word,2.5\r\nwhole line\r\n");
    program p;
    // Needed for the two reads past the end further down: untrapped, the first would stop the run
    // before the result file is written.
    p.trap();
    p.dim(5, 0, {2});
    p.dim(4, 1, {3});
    p.open(path("in.txt"), 1, modeinput);
    // One line is split over two arrays: "word" goes to string element 1 and 2.5 to single element
    // 3. The line input then takes the next line whole.
    p.input(1, elem(isa::kstringelem, 0, {p.num(1)}));
    p.input(1, elem(isa::ksingleelem, 1, {p.num(3)}));
    p.lineinput(1, elem(isa::kstringelem, 0, {p.num(2)}));
    // Past the end: the error leaves the elements alone and the statements
    // after them still run.
    p.input(1, elem(isa::ksingleelem, 1, {p.num(0)}));
    p.lineinput(1, elem(isa::kstringelem, 0, {p.num(0)}));
    p.open(path("res.txt"), 2, modeoutput);
    p.item(2, isa::opfprintsemi, elem(isa::kstringelem, 0, {p.num(1)}));
    p.item(2, isa::opfprintsemi, elem(isa::ksingleelem, 1, {p.num(3)}));
    p.item(2, isa::opfprintsemi, elem(isa::kstringelem, 0, {p.num(2)}));
    p.item(2, isa::opfprintsemi, p.lit("|"));
    // The two elements 0 were the targets of the failed reads. They print as " 0 " and an empty
    // string, their values from before.
    p.item(2, isa::opfprintsemi, elem(isa::ksingleelem, 1, {p.num(0)}));
    p.item(2, isa::opfprint, elem(isa::kstringelem, 0, {p.num(0)}));
    p.close(0);
    values.runtimedvars[0] = 0;
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 1001.0f);
    EXPECT_EQ(readall(path("res.txt")), "word 2.5 whole line| 0 \r\n\x1A");
}

TEST_F(Sequential, EofAtOnceForEmptyFilesAndEndMarks) {
    writeall(path("empty.txt"), "");
    // The literal is split because the letters a, b and c are hexadecimal digits and would
    // otherwise become part of the \x escape.
    writeall(path("mark.txt"), "\x1A" "abc");
    writeall(path("data.txt"), "x");
    program p;
    p.open(path("empty.txt"), 1, modeinput);
    p.open(path("mark.txt"), 2, modeinput);
    p.open(path("data.txt"), 3, modeinput);
    // File 1 has no bytes and file 2 starts with the end mark, so both are at their end before any
    // read, whatever follows the mark. File 3 has one byte to read and gives 0.
    p.let(fn(isa::fneof, {p.num(1)}), ivar(1));
    p.let(fn(isa::fneof, {p.num(2)}), ivar(2));
    p.let(fn(isa::fneof, {p.num(3)}), ivar(3));
    p.let(fn(isa::fnloc, {p.num(3)}), ivar(4));  // the look-ahead byte counts
    p.close(0);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], -1);
    EXPECT_EQ(values.runtimeintvars[2], -1);
    EXPECT_EQ(values.runtimeintvars[3], 0);
    // The program has read nothing from data.txt, yet LOC is 1.
    EXPECT_EQ(values.runtimeintvars[4], 1);
}

// "abc" and its CR LF make 5 bytes. EOF on a file open for output gives 0 and no error.
TEST_F(Sequential, LocIsTheBytePositionOfAnOutputFile) {
    program p;
    p.open(path("o.txt"), 1, modeoutput);
    p.item(1, isa::opfprint, p.lit("abc"));
    p.let(fn(isa::fnloc, {p.num(1)}), ivar(1));
    p.let(fn(isa::fneof, {p.num(1)}), ivar(2));
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 5);
    EXPECT_EQ(values.runtimeintvars[2], 0);
}

TEST_F(Sequential, DataIsOnDiskWhenTheRunEnds) {
    {
        program p;  // END without CLOSE
        p.open(path("end.txt"), 1, modeoutput);
        p.item(1, isa::opfprint, p.lit("kept"));
        ASSERT_EQ(p.run().exitcode, 0);
        // Ending the run completes the file just as CLOSE does, end mark included.
        EXPECT_EQ(hex(readall(path("end.txt"))), hex("kept\r\n\x1A"));
    }
    {
        program p;  // a stopping error
        p.open(path("err.txt"), 1, modeoutput);
        p.item(1, isa::opfprint, p.lit("kept too"));
        // An instruction byte that stops the run with exit code 999. The line printed before it
        // must still reach the disk.
        p.b(0x01);
        RunResult r = p.run();
        EXPECT_EQ(r.exitcode, 999);
        EXPECT_EQ(hex(readall(path("err.txt"))), hex("kept too\r\n\x1A"));
    }
    closeallfiles();  // nothing left open: a second close writes nothing
    // Compared again after closing everything: had the file still been open, a second end mark
    // could have appeared.
    EXPECT_EQ(hex(readall(path("err.txt"))), hex("kept too\r\n\x1A"));
}

// The program loops for ever by itself. The events file handed over on the command line is what
// ends the run.
TEST_F(Sequential, DataIsOnDiskWhenTheWindowCloses) {
    writeall(path("events.txt"), "statements 40\nclose\n");
    program p;
    p.options = {"--events", path("events.txt")};
    p.open(path("loop.txt"), 1, modeoutput);
    // Taken after the OPEN, so the jump repeats the PRINT # alone. Going back to the OPEN would
    // raise 1007 for a number in use.
    size_t loop = p.im.code.size();
    p.item(1, isa::opfprint, p.lit("x"));
    p.jump(loop);
    ASSERT_EQ(p.run().exitcode, 0);
    std::string got = readall(path("loop.txt"));
    // The least possible content is one line of 3 bytes and the end mark.
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.back(), '\x1A');
    got.pop_back();
    // A remainder would mean that closing the window cut a line in the middle.
    EXPECT_EQ(got.size() % 3, 0u);
    for (size_t k = 0; k + 2 < got.size(); k += 3) ASSERT_EQ(got.substr(k, 3), "x\r\n") << k;
}

// The directory has two matching files whose names differ in case, one file that does not match,
// and a subdirectory whose name does match.
TEST_F(Sequential, DirListsEveryMatchOnce) {
    std::string d = path("dir");
    ASSERT_EQ(system(("mkdir " + d + " && touch " + d + "/b.txt " + d + "/A.TXT " + d + "/c.dat && mkdir " + d +
                      "/SUB.TXT")
                         .c_str()),
              0);
    program p;
    p.open(path("res.txt"), 1, modeoutput);
    // The lower-case pattern with a backslash finds both A.TXT and b.txt. SUB.TXT is left out, as
    // a plain pattern lists no directories.
    p.item(1, isa::opfprintsemi, fn(isa::fndirpattern, {p.lit(d + "\\*.txt")}));
    // Three more requests for one remaining name: the first gives b.txt and the other two give
    // empty strings, so asking beyond the end does no harm. With the bar printed after the loop
    // this makes "b.txt|||".
    for (int k = 0; k < 3; k++) {
        p.item(1, isa::opfprintsemi, p.lit("|"));
        p.item(1, isa::opfprintsemi, fn(isa::fndir));
    }
    p.item(1, isa::opfprint, p.lit("|"));
    // Directories only (attribute 5), then a fraction keeps the selector.
    p.item(1, isa::opfprintsemi, fn(isa::fndirattributes, {p.lit(d + "/*.*"), p.num(5)}));
    p.item(1, isa::opfprintsemi, p.lit("|"));
    p.item(1, isa::opfprint, fn(isa::fndir));
    // Starts the listing over: SUB.TXT, already returned above, comes again as its first match.
    p.item(1, isa::opfprint, fn(isa::fndirattributes, {p.lit(d + "/*.*"), p.sng("2.5")}));
    p.close(1);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(readall(path("res.txt")), "A.TXT|b.txt|||\r\nSUB.TXT|\r\nSUB.TXT\r\n\x1A");
}

// Names in DOS form are matched without regard to case: the program says DATA while the directory
// on disk is Data.
TEST_F(Sequential, DosNamesThroughAMappedDrive) {
    ASSERT_EQ(system(("mkdir " + path("Data")).c_str()), 0);
    program p;
    p.options = {"--drive", "E=" + dir};
    p.open("E:\\DATA\\OUT.TXT", 1, modeoutput);
    p.item(1, isa::opfprint, p.lit("x"));
    p.close(1);
    p.dirstuff(isa::opmkdir, "e:\\NEWDIR");
    // Lower-case names and no backslash after the colon, but it has to reach the same file.
    // Trapping is off, so a KILL that found nothing would end the run with 1016 and fail the exit
    // code check.
    p.dirstuff(isa::opkill, "E:data\\out.txt");
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_NE(system(("test -e " + path("Data/OUT.TXT")).c_str()), 0);
    EXPECT_EQ(system(("test -d " + path("NEWDIR")).c_str()), 0);
    // The drive mapping outlives the run, so it is removed here to keep later tests from seeing
    // drive E.
    cleardrives();
}

// Runs one program with trapping on and returns the trapped error number.
int trapped(program& p) {
    // Clears the slot that receives the error number, so a result of 0 means that no error was
    // trapped. The program must have called trap, or the error number becomes the exit code and
    // the check below fails.
    values.runtimedvars[0] = 0;
    RunResult r = p.run();
    EXPECT_EQ(r.exitcode, 0);
    return int(values.runtimedvars[0]);
}

// One table entry per error, each run in its own program but in a shared directory. Files made by
// one case, such as o.txt, are there for the following ones.
TEST_F(Sequential, ErrorNumbers) {
    writeall(path("in.txt"), "1\r\n");
    writeall(path("empty.txt"), "");
    struct Case {
        const char* what;
        int error;
        void (*build)(program&, const std::string& dir);
    } cases[] = {
        {"PRINT # unopened", 1002, [](program& p, const std::string&) { p.item(4, isa::opfprint, p.num(1)); }},
        {"WRITE # unopened", 1002, [](program& p, const std::string&) { p.item(4, isa::opfwrite, p.num(1)); }},
        {"INPUT # unopened", 1002, [](program& p, const std::string&) { p.input(4, svar(1)); }},
        {"PRINT # to input", 1011,
         [](program& p, const std::string& d) {
             p.open(d + "/in.txt", 1, modeinput);
             p.item(1, isa::opfprint, p.num(1));
         }},
        {"INPUT # from output", 1010,
         [](program& p, const std::string& d) {
             p.open(d + "/o.txt", 1, modeoutput);
             p.input(1, svar(1));
         }},
        {"LINE INPUT # from append", 1010,
         [](program& p, const std::string& d) {
             p.open(d + "/o.txt", 1, modeappend);
             p.lineinput(1, svar(1));
         }},
        {"INPUT # past end", 1001,
         [](program& p, const std::string& d) {
             p.open(d + "/empty.txt", 1, modeinput);
             p.input(1, fvar(1));
         }},
        {"LINE INPUT # past end", 1001,
         [](program& p, const std::string& d) {
             p.open(d + "/in.txt", 1, modeinput);
             // in.txt has a single line, so this read succeeds and the second one fails.
             p.lineinput(1, svar(1));
             p.lineinput(1, svar(1));
         }},
        {"EOF unopened", 1012, [](program& p, const std::string&) { p.let(fn(isa::fneof, {p.num(3)}), ivar(1)); }},
        {"LOC unopened", 1012, [](program& p, const std::string&) { p.let(fn(isa::fnloc, {p.num(3)}), ivar(1)); }},
        {"INPUT$ unopened", 1012,
         [](program& p, const std::string&) { p.let(fn(isa::fninputfile, {p.num(2), p.num(3)}), svar(1)); }},
        {"OPEN input missing", 1000,
         [](program& p, const std::string& d) { p.open(d + "/nothing.txt", 1, modeinput); }},
        {"OPEN twice", 1007,
         [](program& p, const std::string& d) {
             // The names differ, so the error is about file number 1 being in use.
             p.open(d + "/a.txt", 1, modeoutput);
             p.open(d + "/b.txt", 1, modeoutput);
         }},
        {"OPEN number 0", 1007, [](program& p, const std::string& d) { p.open(d + "/a.txt", 0, modeoutput); }},
        {"OPEN eleventh", 1008,
         [](program& p, const std::string& d) {
             // Numbers 1 to 10 are taken first, so the open with number 11 is the one that fails.
             for (int k = 1; k <= 11; k++) p.open(d + "/f" + std::to_string(k), k, modeoutput);
         }},
        {"OPEN output in missing dir", 1009,
         [](program& p, const std::string& d) { p.open(d + "/missing/x.txt", 1, modeoutput); }},
        {"OPEN append in missing dir", 1009,
         [](program& p, const std::string& d) { p.open(d + "/missing/x.txt", 1, modeappend); }},
        {"OPEN random read-only missing", 1009,
         [](program& p, const std::string& d) { p.open(d + "/none.dat", 1, moderandom, 10, 1); }},
        {"OPEN with the port mode for a file name", 1009,
         [](program& p, const std::string& d) { p.open(d + "/a.txt", 1, modeserial); }},
        {"OPEN with an unknown mode", 1009,
         [](program& p, const std::string& d) { p.open(d + "/a.txt", 1, 9); }},
        {"OPEN unmapped drive", 1000, [](program& p, const std::string&) { p.open("Q:\\X.TXT", 1, modeinput); }},
        {"OPEN a directory for input", 1000, [](program& p, const std::string& d) { p.open(d, 1, modeinput); }},
        {"MKDIR existing", 1015, [](program& p, const std::string& d) { p.dirstuff(isa::opmkdir, d); }},
        {"RMDIR missing", 1014, [](program& p, const std::string& d) { p.dirstuff(isa::oprmdir, d + "/nothing"); }},
        {"KILL missing", 1016, [](program& p, const std::string& d) { p.dirstuff(isa::opkill, d + "/nothing"); }},
        {"KILL a directory", 1016, [](program& p, const std::string& d) { p.dirstuff(isa::opkill, d); }},
    };
    for (const Case& c : cases) {
        program p;
        p.trap();
        c.build(p, dir);
        // Closes what the case opened before the next one starts. It comes after the failing
        // statement, so it also shows that the program went on.
        p.close(0);
        EXPECT_EQ(trapped(p), c.error) << c.what;
    }
}

TEST_F(Sequential, ErrorsStopTheProgramWhenNotTrapped) {
    program p;
    p.item(4, isa::opfprint, p.num(1));
    RunResult r = p.run();
    // Without trapping the error number itself becomes the exit code and the run leaves exactly
    // one message. The position after "at" is not compared.
    EXPECT_EQ(r.exitcode, 1002);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("runtime error 1002 at"), std::string::npos);
}

TEST_F(Sequential, TrappedOpenLeavesTheTableAsItWas) {
    program p;
    p.trap();
    p.open(path("a.txt"), 1, modeoutput);
    // This open fails, so number 2 must not stay reserved. Otherwise the next open would be
    // refused with 1007 and c.txt would never be written.
    p.open(path("missing/b.txt"), 2, modeoutput);  // 1009
    p.open(path("c.txt"), 2, modeoutput);          // number 2 still free
    p.item(2, isa::opfprint, p.lit("c"));
    // File 1 was opened before the failure and is written after it, which shows that its entry was
    // left alone.
    p.item(1, isa::opfprint, p.lit("a"));
    p.close(1);
    p.close(-2);  // negative numbers close nothing
    p.close(2);
    p.close(2);   // closing a closed number does nothing
    EXPECT_EQ(trapped(p), 1009);
    EXPECT_EQ(readall(path("a.txt")), "a\r\n\x1A");
    EXPECT_EQ(readall(path("c.txt")), "c\r\n\x1A");
}

}  // namespace
