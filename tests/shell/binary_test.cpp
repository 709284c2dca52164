// The real programs: the launcher's length and how it starts the
// interpreter, the interpreter's command line, exit codes and messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "image/image.h"
#include "listing/kvasm.h"
#include "support/compiled.h"
#include "support/files.h"
#include "support/process.h"

namespace {

const std::string bin = WKV_BIN_DIR;

TEST(Launcher, IsExactly19995Bytes) {
    struct stat st {};
    ASSERT_EQ(stat((bin + "/kvstub").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 19995);
}

TEST(Launcher, StartsTheInterpreterBesideItWithItsFullPath) {
    std::string dir = tempdir() + "/a dir with spaces";
    mkdir(dir.c_str(), 0755);
    std::string prog = dir + "/my program";
    compile("    END\n", prog);
    writescript(dir + "/wkvlib11", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"${0%/*}/args\"\n");
    outcome o = sh("cd / && env PATH=/nonexistent " + quote(prog));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(readtext(dir + "/args"), "1|" + prog);
}

TEST(Launcher, LooksOnThePathFirst) {
    std::string dir = tempdir();
    mkdir((dir + "/tools").c_str(), 0755);
    mkdir((dir + "/progs").c_str(), 0755);
    compile("    END\n", dir + "/progs/p");
    writescript(dir + "/tools/wkvlib11", "#!/bin/sh\nprintf 'path %s' \"$1\" > " + quote(dir + "/args") + "\n");
    writescript(dir + "/progs/wkvlib11", "#!/bin/sh\nprintf 'beside %s' \"$1\" > " + quote(dir + "/args") + "\n");
    outcome o = sh("env PATH=/nonexistent:" + quote(dir + "/tools") + " " + quote(dir + "/progs/p"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(readtext(dir + "/args"), "path " + dir + "/progs/p");
}

// A launcher whose installed and build folders do not exist: without the
// interpreter on PATH or beside it, six bells and one line that says where
// it looked; an interpreter that is there but cannot run is named.
TEST(Launcher, SixBeepsAndWhereItLookedWhenTheInterpreterCannotBeStarted) {
    std::string dir = tempdir();
    compile("    END\n", dir + "/p", WKV_LAUNCHER_NOWHERE);
    outcome o = sh("env PATH=/nonexistent:/nonexistent2 " + quote(dir + "/p"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "\a\a\a\a\a\ap: the interpreter wkvlib11 was not found on PATH, in " + dir +
                         ", in /nonexistent/bin or in /nonexistent/build/bin\n");
    EXPECT_EQ(o.out, "");

    writetext(dir + "/wkvlib11", "not a program\n");  // not executable
    o = sh("env PATH=/nonexistent " + quote(dir + "/p"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "\a\a\a\a\a\ap: cannot start the interpreter " + dir + "/wkvlib11: Permission denied\n");
}

// The build's launcher finds the build's interpreter from anywhere.
TEST(Launcher, FindsTheBuildsInterpreterWithoutPath) {
    std::string dir = tempdir();
    compile("    PRINT lit \"found\"\n    END\n", dir + "/p");
    std::string dump = dir + "/screen.txt";
    outcome o = sh("cd / && env PATH=/nonexistent WKVLIB_OPTIONS=" + quote("--headless --dump-screen " + dump) + " " +
                   quote(dir + "/p"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(readtext(dump).substr(0, 6), "found\n");
}

TEST(Launcher, RunsTheRealInterpreterHeadlessFromTheEnvironment) {
    std::string dir = tempdir() + "/with space";
    mkdir(dir.c_str(), 0755);
    compile("    PRINT lit \"through the launcher\"\n    END\n", dir + "/p");
    symlink((bin + "/wkvlib11").c_str(), (dir + "/wkvlib11").c_str());
    std::string dump = dir + "/screen.txt";
    outcome o = sh("env WKVLIB_OPTIONS=" + quote("--headless --dump-screen '" + dump + "'") + " " + quote(dir + "/p"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(readtext(dump).substr(0, 21), "through the launcher\n");
}

TEST(CommandLine, ExitCodeAndMessageLineOfAStoppingError) {
    std::string dir = tempdir();
    compile("    PRINT lit \"last words\"\n    RETURN\n", dir + "/p");
    outcome o = sh(bin + "/wkvlib12 --headless --dump-screen " + quote(dir + "/s") + " " + quote(dir + "/p"));
    EXPECT_EQ(o.status, 526 % 256);
    EXPECT_EQ(o.err, "Runtime Error:  runtime error 526 at 7\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(readtext(dir + "/s").substr(0, 11), "last words\n");  // written after the message
}

TEST(CommandLine, LoaderFailureAndPathWithoutOptions) {
    std::string dir = tempdir();
    compile("    END\n", dir + "/two words");
    outcome ok = sh("env WKVLIB_OPTIONS=--headless " + bin + "/wkvlib12 " + quote(dir) + "/two words");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
    outcome bad = sh(bin + "/wkvlib12 --headless " + quote(dir + "/none"));
    EXPECT_EQ(bad.status, 235);
    EXPECT_EQ(bad.err, "Initialization Error: Error #235\n");
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
    outcome help = sh(bin + "/wkvlib12 --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: wkvlib12 [OPTION]... PROGRAM\n", 0), 0u);
    outcome version = sh(bin + "/wkvlib12 --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("wkvlib12 ", 0), 0u);

    std::string dir = tempdir();
    writetext(dir + "/ev", "key F11\n");
    const struct {
        std::string args, message;
    } cases[] = {
        {"--frobnicate x", "unknown option '--frobnicate'"},
        {"--headless", "no program given"},
        {"--events", "option '--events' needs a value"},
        {"--display 800 x", "bad display size '800' (WIDTHxHEIGHT expected)"},
        {"--backend x11 x", "unknown backend 'x11' (one of auto, sdl, terminal, headless)"},
        {"--backend", "option '--backend' needs a value"},
        {"--events " + dir + "/ev x", dir + "/ev: line 1: unknown key 'F11'"},
        {"--events " + dir + "/none x", dir + "/none: cannot read the event script"},
        // A directory is no script, as a missing file is none.
        {"--events " + dir + " x", dir + ": cannot read the event script"},
    };
    for (const auto& c : cases) {
        outcome o = sh(bin + "/wkvlib12 " + c.args);
        EXPECT_EQ(o.status, 2) << c.args;
        EXPECT_EQ(o.err, "wkvlib12: " + c.message + "\nTry 'wkvlib12 --help' for more information.\n") << c.args;
    }
    outcome env = sh("env WKVLIB_OPTIONS=\"--headless 'unclosed\" " + bin + "/wkvlib12 x");
    EXPECT_EQ(env.status, 2);
}

TEST(CommandLine, DumpsAtTheEndOfTheScript) {
    std::string dir = tempdir();
    compile("    PRINT lit \"Name?\"\n    INPUT svar 0\n    PRINT svar 0\n    INPUT svar 1\n    END\n", dir + "/p");
    writetext(dir + "/ev", "# answer the first question only\ntext Ada\nkey Enter\n");
    outcome o = sh(bin + "/wkvlib12 --headless --events " + quote(dir + "/ev") + " --dump-screen " +
                   quote(dir + "/s") + " --screenshot " + quote(dir + "/s.png") + " " + quote(dir + "/p"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    std::string screen = readtext(dir + "/s");
    EXPECT_EQ(screen.substr(0, 14), "Name?\nAda\nAda\n");
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
    EXPECT_EQ(readtext(dir + "/s.png").substr(1, 3), "PNG");
}

TEST(CommandLine, ClockAndPrinterOptionsReachTheProgram) {
    std::string dir = tempdir();
    compile("    PRINT fn DATE$\n    PRINT fn TIME$\n    PRINTERON\n    PRINT lit \"paper\"\n    PRINTEROFF\n    END\n",
            dir + "/p");
    writetext(dir + "/printed", "before\n");
    outcome o = sh(bin + "/wkvlib12 --headless --clock '2024-02-29 23:59:58' --printer " + quote(dir + "/printed") +
                   " --dump-screen " + quote(dir + "/s") + " " + quote(dir + "/p"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(readtext(dir + "/s").substr(0, 18), "02/29/2024\n23:59:5");  // the clock runs on
    EXPECT_EQ(readtext(dir + "/printed"), "before\npaper\r\n");
}

// Numbers typed, read from a file and read from DATA, each by its own road:
// a typed reply converts as VAL does (rounded to single precision) before
// the target's kind applies; INPUT # and READ store the converted value
// without that rounding (READ into a long takes the digits only).
TEST(CommandLine, NumbersFromTextTakeTheirOwnRoundings) {
    std::string dir = tempdir();
    compile("    DIM larr 0 (int 2)\n"
            "    INPUT lvar 0\n"
            "    INPUTSEMI lvar 1\n"
            "    INPUT larr 0 (int 1)\n"
            "    INPUT ivar 0\n"
            "    INPUT fvar 0\n"
            "    OPEN lit \"in.txt\", int 1, int 0, 2, 0, 0\n"
            "    FILE int 1\n    FINPUT lvar 2\n"
            "    FILE int 1\n    FINPUT larr 0 (int 2)\n"
            "    CLOSE int 1\n"
            "    READ lvar 3\n    READ fvar 2\n    READ ivar 1\n"
            "    PRINT lvar 0\n    PRINT lvar 1\n    PRINT larr 0 (int 1)\n    PRINT ivar 0\n    PRINT fvar 0\n"
            "    PRINT lvar 2\n    PRINT larr 0 (int 2)\n    PRINT lvar 3\n    PRINT fvar 2\n    PRINT ivar 1\n"
            "    END\n"
            "    DATA \"123456789,123456789,70000.9\"\n",
            dir + "/p");
    writetext(dir + "/in.txt", "123456789 16777217\r\n");
    writetext(dir + "/ev", "text 123456789\nkey Enter\ntext 16777217,-16777219\nkey Enter\n"
                           "text 12abc\nkey Enter\ntext 0.1\nkey Enter\n");
    outcome o = sh("cd " + quote(dir) + " && " + bin + "/wkvlib12 --headless --events ev --dump-screen s p");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    std::string screen = readtext(dir + "/s");
    size_t from = screen.find(" 123456792\n");
    ASSERT_NE(from, std::string::npos) << screen;
    EXPECT_EQ(screen.substr(from, screen.find("\n\n", from) - from + 1),
              " 123456792\n"   // INPUT into a long: rounded to single first
              " 16777216\n"    // the first answer of a line, ended by a comma
              "-16777220\n"    // the second, into a long array element
              " 12\n"          // 12abc into an integer
              " 0.1\n"
              " 123456789\n"   // INPUT # into a long: exact
              " 16777217\n"    // INPUT # into a long array element: exact
              " 123456789\n"   // READ into a long: exact
              " 1.234568e+08\n"  // READ into a single
              " 4464\n");      // READ 70000.9 into an integer: truncated, low 16 bits
}

// SCREEN 0 after a mode with doubled rows scales nothing any more: the
// display height, the font height and the mouse's row are unshifted.
TEST(CommandLine, TextModeAfterDoubledRowsIsUnscaled) {
    std::string dir = tempdir();
    compile("    SCREEN int 2, int 0, int 0, int 0\n"
            "    SCREEN int 0, int 0, int 0, int 0\n"
            "    PRINT fn SYSTEM (int 4)\n"
            "    PRINT fn FONT (int 1)\n"
            "    LET fn MOUSEON, ivar 1\n"
            "loop:\n"
            "    LET fn INKEY$, svar 0\n"
            "    IF { = float t0 svar 0, lit \"\" } ftemp 0, got\n"
            "    GOTO loop\n"
            "got:\n"
            "    PRINT fn MOUSEY\n"
            "    END\n",
            dir + "/p");
    writetext(dir + "/ev", "wait\nmove 10 100\ntext x\n");
    outcome o = sh(bin + "/wkvlib12 --headless --display 1024x768 --events " + quote(dir + "/ev") + " --dump-screen " +
                   quote(dir + "/s") + " " + quote(dir + "/p"));
    EXPECT_EQ(o.status, 0);
    // 768 high; the graphics font stays, 16 pixels; pixel row 100 is text row 100 / 16 + 1.
    EXPECT_EQ(readtext(dir + "/s").substr(0, 13), " 768\n 16\n 7\n\n");
}

}  // namespace
