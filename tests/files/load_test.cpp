// A serial line under load: a program echoes everything that arrives on a
// pseudo-terminal back to it, at full speed, while it prints its count on
// the screen. INPUT$ takes what waits and never waits itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "listing/kvasm.h"
#include "pty.h"
#include "support/run.h"

using namespace filetest;

namespace {

// Echoes until `total` bytes have come, or until `idle` passes in a row
// found nothing waiting; then shows the count and the line status.
std::string echolisting(long total, long idle) {
    return "    OPEN lit \"COM1:9600,N,8,1\", int 1, int 4096, 3, 0, 0\n"
           "    LET long 0, lvar 0\n"
           "    LET long 0, lvar 1\n"
           "loop:\n"
           "    LET fn INPUT$ (int 2048, int 1), svar 0\n"
           "    IF { = float t0 fn LEN (svar 0), int 0 } itemp 0, got\n"
           "    LET { + float t0 lvar 1, int 1 } ftemp 0, lvar 1\n"
           "    IF { < float t1 lvar 1, long " + std::to_string(idle) + " } itemp 1, finish\n"
           "    GOTO loop\n"
           "got:\n"
           "    LET long 0, lvar 1\n"
           "    FILE int 1\n"
           "    FPRINTSEMI svar 0\n"
           "    LET { + float t0 lvar 0, fn LEN (svar 0) } ftemp 0, lvar 0\n"
           "    PRINT lvar 0\n"
           "    IF { < float t1 lvar 0, long " + std::to_string(total) + " } itemp 1, finish\n"
           "    GOTO loop\n"
           "finish:\n"
           "    PRINTSEMI lit \"done\"\n"
           "    PRINTSEMI lvar 0\n"
           "    PRINT fn COMSTAT (int 1)\n"
           "    CLOSE int 0\n"
           "    END\n";
}

// Every byte value, in an order that does not repeat for a long way.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + i / 256) & 0xFF);
    return s;
}

class SerialLoad : public RawPty {
protected:
    // Runs the echo program while one thread sends `sent` through the
    // master and another reads the echo until `until` bytes came (or the
    // line ends); with hangup, the master is closed once they have.
    std::string screen;
    std::string echo(const std::string& sent, size_t until, long total, long idle, bool hangup) {
        wkvimage::Image image;
        std::string err;
        EXPECT_TRUE(wkvasm::assembleimage(echolisting(total, idle), image, err)) << err;
        std::string back;
        std::atomic<bool> stop{false}, written{false}, ended{false};
        std::thread writer([&] {
            for (size_t at = 0; at < sent.size() && !stop;) {
                ssize_t n = write(master, sent.data() + at, std::min<size_t>(4096, sent.size() - at));
                if (n <= 0) break;
                at += size_t(n);
            }
            written = true;
        });
        std::thread reader([&] {
            char buf[4096];
            // Reads on while the writer finishes its last piece, so that
            // the echo never waits for room.
            while (back.size() < until || (hangup && !written)) {
                if (back.size() >= until) stop = true;
                if (!waiting(master, 1)) {
                    if (ended) break;
                    continue;
                }
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;
                back.append(buf, size_t(n));
            }
            stop = true;
            writer.join();
            if (hangup) {
                close(master);
                master = -1;
            }
        });
        std::string dump = tempdir() + "/screen.txt";
        RunResult r = runimageargs(image, {"--com1", device, "--dump-screen", dump});
        ended = true;
        reader.join();
        EXPECT_EQ(r.exitcode, 0);
        screen = readtext(dump);
        return back;
    }
    // The last line of the screen that has text.
    std::string lastline() const {
        size_t end = screen.find_last_not_of('\n');
        if (end == std::string::npos) return "";
        size_t start = screen.rfind('\n', end);
        return screen.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
    }
};

TEST_F(SerialLoad, AMebibyteEachWayArrivesWholeAndInOrder) {
    const size_t n = 1 << 20;
    std::string sent = pattern(n);
    std::string back = echo(sent, n, long(n), 2000000000L, false);
    ASSERT_EQ(back.size(), n);
    EXPECT_TRUE(back == sent) << "the echo differs at byte " << std::mismatch(back.begin(), back.end(), sent.begin()).first - back.begin();
    EXPECT_EQ(lastline(), "done 1048576  0");
}

TEST_F(SerialLoad, ClosingTheOtherEndMidTransferEndsNothingButTheLine) {
    std::string sent = pattern(256 << 10);
    // The master goes away after half the echo: the program's reads and
    // writes fail from then on, INPUT$ finds nothing, the status stays 0.
    std::string back = echo(sent, 128 << 10, 1L << 30, 20000, true);
    ASSERT_GE(back.size(), size_t(128 << 10));
    EXPECT_EQ(back, sent.substr(0, back.size()));
    EXPECT_EQ(lastline().substr(0, 5), "done ");
    EXPECT_EQ(lastline().substr(lastline().size() - 3), "  0");
}

TEST_F(SerialLoad, APeerThatStopsReadingHoldsTheProgramOnce) {
    // Nobody reads the master: once the line's buffer is full, a write waits
    // for room only once; the rest of the bytes are dropped (as a full
    // transmit queue drops them) and the program runs on to its end.
    wkvimage::Image image;
    std::string err;
    ASSERT_TRUE(wkvasm::assembleimage("    OPEN lit \"COM1:\", int 1, int 0, 3, 0, 0\n"
                                      "    FOR int 1, int 300, int 1, ivar 0, done\n"
                                      "    FILE int 1\n"
                                      "    FPRINTSEMI fn SPACE$ (int 1000)\n"
                                      "    NEXT\n"
                                      "done:\n"
                                      "    PRINT lit \"done\"\n"
                                      "    END\n",
                                      image, err))
        << err;
    std::string dump = tempdir() + "/screen.txt";
    RunResult r = runimageargs(image, {"--com1", device, "--dump-screen", dump});
    EXPECT_EQ(r.exitcode, 0);
    screen = readtext(dump);
    EXPECT_EQ(lastline(), "done");
}

}  // namespace
