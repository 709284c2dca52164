// SIGTERM, SIGINT and SIGHUP end a run as the close box does: before the
// next statement, with the files closed (sequential files with their end
// mark), the printer flushed and closed, and exit status 128 + the signal.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "spawn.h"

namespace {

// Each pass writes one line to a sequential file, one record to a random
// file and one line to the printer, without end.
const char* recordloop =
    "    OPEN lit \"lines.txt\", int 1, int 0, 3, 0, 0\n"
    "    OPEN lit \"recs.dat\", int 2, int 8, 1, 0, 0\n"
    "    FILE int 2\n"
    "    FIELD int 8, svar 0\n"
    "    FLET lit \"REC-0001\", svar 0\n"
    "loop:\n"
    "    FILE int 1\n"
    "    FPRINT lit \"0123456789ABCDEF\"\n"
    "    PUT int 2\n"
    "    PRINTERON\n"
    "    PRINT lit \"printed line\"\n"
    "    PRINTEROFF\n"
    "    GOTO loop\n";

// How many times unit repeats to make up text exactly; -1 when text is
// anything else (a piece of a unit, other bytes).
long repeats(const std::string& text, const std::string& unit) {
    if (text.size() % unit.size() != 0) return -1;
    for (size_t at = 0; at < text.size(); at += unit.size())
        if (text.compare(at, unit.size(), unit) != 0) return -1;
    return long(text.size() / unit.size());
}

TEST(Signals, EndTheRunWithEveryCompletedRecordOnDisk) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::string dir = tempdir();
        ASSERT_TRUE(proc::compile(recordloop, dir));
        pid_t pid = proc::start(dir, {"--printer", "printer.txt"});
        ASSERT_GT(pid, 0);
        // The printer file is flushed at every line: once it holds some,
        // the program is well inside its loop.
        for (int tries = 0; tries < 10000 && readtext(dir + "/printer.txt").size() < 1400; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(kill(pid, sig), 0);
        proc::ended e = proc::finish(pid, dir);
        EXPECT_TRUE(e.exited);
        EXPECT_EQ(e.status, 128 + sig);
        EXPECT_EQ(e.err, "");

        std::string lines = readtext(dir + "/lines.txt");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), '\x1A');  // the end mark
        lines.pop_back();
        long nlines = repeats(lines, "0123456789ABCDEF\r\n");
        long nrecs = repeats(readtext(dir + "/recs.dat"), "REC-0001");
        long nprinted = repeats(readtext(dir + "/printer.txt"), "printed line\r\n");
        EXPECT_GE(nprinted, 100);
        // The statements of a pass ran in order and each was whole.
        EXPECT_TRUE(nlines >= nrecs && nrecs >= nprinted && nprinted >= nlines - 1)
            << nlines << " lines, " << nrecs << " records, " << nprinted << " printed";
    }
}

TEST(Signals, EndAKeyWaitInAWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    std::string dir = tempdir();
    ASSERT_TRUE(proc::compile("    OPEN lit \"w.txt\", int 1, int 0, 3, 0, 0\n"
                              "    FILE int 1\n"
                              "    FPRINT lit \"before the wait\"\n"
                              "    PRINTERON\n"
                              "    PRINT lit \"waiting\"\n"
                              "    PRINTEROFF\n"
                              "    INPUT svar 0\n"
                              "    END\n",
                              dir));
    // The program waits for a reply that never comes. Once its printer line
    // (flushed at the line end) is there, it is at the wait: SIGTERM then,
    // and the shell passes on the program's own exit status.
    std::string cmd = "cd '" + dir + "' && timeout 60 xvfb-run -a -s '-screen 0 1024x768x24' sh -c '" WKV_BIN_DIR
                      "/wkvlib12 --printer p.txt ./prog 2>stderr & p=$!; i=0; "
                      "while [ ! -s p.txt ] && [ $i -lt 1000 ]; do sleep 0.05; i=$((i+1)); done; "
                      "kill -TERM $p; wait $p'";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 128 + SIGTERM);
    EXPECT_EQ(readtext(dir + "/stderr"), "");
    EXPECT_EQ(readtext(dir + "/w.txt"), "before the wait\r\n\x1A");
}

}  // namespace
