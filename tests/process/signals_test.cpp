// SIGTERM, SIGINT and SIGHUP end a run as the close box does: before the
// next statement, with the files closed (sequential files with their end
// mark), the printer flushed and closed, and exit status 128 + the signal.
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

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

// Once dir/file holds size bytes (or after about 10 s), sends sig to pid;
// the run must then end with 128 + sig and nothing on standard error.
void stopwhenwritten(pid_t pid, const std::string& dir, const char* file, size_t size, int sig) {
    for (int tries = 0; tries < 20000 && readtext(dir + "/" + file).size() < size; ++tries)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    ASSERT_EQ(kill(pid, sig), 0);
    proc::ended e = proc::finish(pid, dir);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.status, 128 + sig);
    EXPECT_EQ(e.err, "");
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
        stopwhenwritten(pid, dir, "printer.txt", 1400, sig);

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

// Each pass writes a record of three items with PRINT # to an output file
// and one of three items with WRITE # to an append file: six statements
// each, after their file-number statements.
const char* multiitemloop =
    "    OPEN lit \"print.txt\", int 1, int 0, 3, 0, 0\n"
    "    OPEN lit \"write.txt\", int 2, int 0, 5, 0, 0\n"
    "loop:\n"
    "    LET { + int t0 ivar 0, int 1 } itemp 0, ivar 0\n"
    "    FILE int 1\n"
    "    FPRINTSEMI lit \"REC\"\n"
    "    FILE int 1\n"
    "    FPRINTSEMI ivar 0\n"
    "    FILE int 1\n"
    "    FPRINT lit \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n"
    "    FILE int 2\n"
    "    FWRITECOMMA lit \"W\"\n"
    "    FILE int 2\n"
    "    FWRITECOMMA ivar 0\n"
    "    FILE int 2\n"
    "    FWRITE lit \"Z\"\n"
    "    IF { = int t0 ivar 0, int 30000 } itemp 0, loop\n"
    "    LET int 0, ivar 0\n"
    "    GOTO loop\n";

// The number of whole records text holds when every line is one and the
// numbers run on from 1 (wrapping at 30000), -1 otherwise.
long wholerecords(const std::string& text, const char* format) {
    long n = 0;
    for (size_t at = 0; at < text.size(); ++n) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) return -1;
        char want[64];
        std::snprintf(want, sizeof want, format, int(n % 30000 + 1));
        if (text.compare(at, end - at, want) != 0) return -1;
        at = end + 2;
    }
    return n;
}

TEST(Signals, LeaveNoHalfRecordOfAStatementOfManyItems) {
    std::string dir = tempdir();
    ASSERT_TRUE(proc::compile(multiitemloop, dir));
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(testing::Message() << strsignal(sig) << ", run " << run);
            unlink((dir + "/print.txt").c_str());
            unlink((dir + "/write.txt").c_str());
            pid_t pid = proc::start(dir, {});
            ASSERT_GT(pid, 0);
            // Some records in, at a moment that varies from run to run.
            stopwhenwritten(pid, dir, "write.txt", 8192 + size_t(run) * 1500, sig);
            for (const auto& [file, format] : {std::pair{"print.txt", "REC %d ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                                               std::pair{"write.txt", "\"W\",%d,\"Z\""}}) {
                std::string text = readtext(dir + "/" + file);
                ASSERT_FALSE(text.empty()) << file;
                EXPECT_EQ(text.back(), '\x1A') << file;
                text.pop_back();
                EXPECT_GT(wholerecords(text, format), 0) << file << " ends: " << text.substr(text.size() - std::min<size_t>(text.size(), 60));
            }
        }
    }
}

// Waits at most seconds for pid to end; kills it (and fails) if it has not.
proc::ended finishwithin(pid_t pid, const std::string& dir, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        int st = 0;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            proc::ended e;
            e.exited = WIFEXITED(st);
            e.status = e.exited ? WEXITSTATUS(st) : -1;
            e.err = readtext(dir + "/stderr");
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    ADD_FAILURE() << "still running " << seconds << " s after the signal";
    return proc::finish(pid, dir);
}

// An OPEN that waits for a FIFO's other end (for input or output)
// and a program file that is a FIFO end the run on the first signal.
TEST(Signals, EndAnOpenThatWaitsForAFifo) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (const char* mode : {"2", "3", "program"}) {
            SCOPED_TRACE(testing::Message() << strsignal(sig) << ", mode " << mode);
            std::string dir = tempdir();
            ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
            pid_t pid;
            if (std::string(mode) == "program") {
                pid = fork();
                if (pid == 0) {
                    if (!freopen((dir + "/stderr").c_str(), "w", stderr)) _exit(126);
                    execl(WKV_BIN_DIR "/wkvlib12", "wkvlib12", "--headless", (dir + "/fifo").c_str(), nullptr);
                    _exit(127);
                }
            } else {
                ASSERT_TRUE(proc::compile(std::string("    OPEN lit \"fifo\", int 1, int 0, ") + mode +
                                              ", 0, 0\n    PRINT lit \"opened\"\n    END\n",
                                          dir));
                pid = proc::start(dir, {});
            }
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            ASSERT_EQ(kill(pid, sig), 0);
            proc::ended e = finishwithin(pid, dir, 10);
            EXPECT_TRUE(e.exited);
            EXPECT_EQ(e.status, 128 + sig);
            EXPECT_EQ(e.err, "");
        }
    }
}

// A FIFO with a writer is read as a file is.
TEST(Signals, AFifoWithAWriterIsReadWhole) {
    std::string dir = tempdir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_TRUE(proc::compile("    OPEN lit \"fifo\", int 1, int 0, 2, 0, 0\n"
                              "    FILE int 1\n"
                              "    FLINEINPUT svar 0\n"
                              "    PRINT svar 0\n"
                              "    END\n",
                              dir));
    pid_t pid = proc::start(dir, {"--dump-screen", "screen.txt"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writetext(dir + "/fifo", "through the fifo\r\n");
    proc::ended e = finishwithin(pid, dir, 10);
    EXPECT_EQ(e.status, 0);
    std::string screen = readtext(dir + "/screen.txt");
    EXPECT_EQ(screen.substr(0, screen.find('\n')), "through the fifo");
}

// A stopping error's message box is open when the display goes away: the
// display library ends the process and then waits in its clean-up for the
// display; the first signal ends that wait.
TEST(Signals, EndTheWaitOfADisplayThatWentAway) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    std::string dir = tempdir();
    ASSERT_TRUE(proc::compile("    PRINT { / float t0 int 1, int 0 } ftemp 0\n    END\n", dir));
    std::string cmd = "cd '" + dir + "' && timeout 60 sh -c '"
                      "Xvfb -displayfd 3 -screen 0 1024x768x24 3>display 2>/dev/null & x=$!; i=0; "
                      "while [ ! -s display ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; "
                      "DISPLAY=:$(cat display) " WKV_BIN_DIR "/wkvlib12 ./prog 2>stderr & p=$!; "
                      "sleep 2; kill $x; sleep 1; kill -TERM $p; i=0; "
                      "while kill -0 $p 2>/dev/null && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; "
                      "kill -0 $p 2>/dev/null && { kill -KILL $p; exit 99; }; wait $p'";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 128 + SIGTERM) << readtext(dir + "/stderr");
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
