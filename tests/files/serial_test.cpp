// Serial ports on a pseudo-terminal pair made by the test: the program's
// side is the terminal, the test talks through the master.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "files/files.h"
#include "program.h"
#include "pty.h"
#include "values/values.h"

using namespace filetest;

namespace {

// Each test builds a small program statement by statement, runs it in this process, then looks at
// what it left behind. Bytes the program sent are read from the master, terminal settings through
// the slave descriptor, which stays open past the run, and variables from the global values. Bytes
// meant for the program go into the master before the run, since nothing else writes there while
// it runs. Errors are checked by trapping them, which leaves their number in single variable 0.
class Serial : public RawPty {
protected:
    std::string dir = scratchdir();
    // Runs with COM1 mapped to the pseudo-terminal, as --com1 maps it.
    RunResult runonport(program& p) {
        // This replaces the whole option list, so options set earlier are lost. A test that needs
        // more than the port mapping sets options itself and calls run() directly.
        p.options = {"--com1", device};
        return p.run();
    }
    // The n bytes the program sent.
    std::string received(size_t n) {
        std::string out;
        char buf[256];
        // One read may take more than is still needed, so the result can be longer than n; surplus
        // bytes then make the caller's comparison fail. It is shorter than n when waiting() gives
        // up or read() returns 0 or an error.
        while (out.size() < n && waiting(master, 1)) {
            ssize_t got = read(master, buf, sizeof buf);
            if (got <= 0) break;
            out.append(buf, size_t(got));
        }
        return out;
    }
};

TEST_F(Serial, PrintSendsBytesWithBareLineFeeds) {
    program p;
    p.open("COM1:", 1, modeoutput);
    p.item(1, isa::opfprint, p.lit("hello"));
    p.item(1, isa::opfprintsemi, p.num(5));
    p.item(1, isa::opfprintcomma, p.lit("x"));
    p.item(1, isa::opfprint, p.lit("y"));
    p.close(1);
    ASSERT_EQ(runonport(p).exitcode, 0);
    // The number prints as " 5 ", with a space on both sides. With the x that makes 4 columns, and
    // the comma pads with 10 spaces up to column 14, where y starts.
    std::string sent = "hello\n 5 x" + std::string(10, ' ') + "y\n";
    EXPECT_EQ(hex(received(sent.size())), hex(sent));
}

TEST_F(Serial, SettingsReachTheLine) {
    struct Case {
        const char* name;
        const char* setcom;  // settings statement after OPEN, or null
        speed_t speed;
        bool twostop;
        tcflag_t parity;  // PARODD and CMSPAR: the kind of parity
    } cases[] = {
        {"COM1:", nullptr, B2400, false, 0},
        {"com1 :9600,N,8,1", nullptr, B9600, false, 0},
        {"  COM1:1200,O,7,2", nullptr, B1200, true, PARODD},
        {"COM1:4800,n", nullptr, B4800, false, PARODD | CMSPAR},  // lower case: mark
        {"COM1: 4 800 , S", nullptr, B4800, false, CMSPAR},
        {"COM1:", "19200,,,2", B19200, true, 0},
        {"COM1:300", "600,,,,0,0", B600, false, 0},
    };
    for (const Case& c : cases) {
        program p;
        p.open(c.name, 1, modeinput);
        // The statement runs after OPEN, so its fields win over those in the name: "COM1:300"
        // followed by "600,,,,0,0" must end at 600.
        if (c.setcom) p.setcom(1, c.setcom);
        ASSERT_EQ(runonport(p).exitcode, 0) << c.name;
        termios t{};
        // All cases share one pseudo-terminal, and settings left by a case are still there for the
        // next. Going from two stop bits in the third case to one in the fourth shows that OPEN
        // clears the flag as well as setting it.
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.name;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twostop) << c.name;
        // PARODD alone means odd parity, CMSPAR alone space, and both together mark. The mask
        // keeps other control flags out of the comparison.
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parity) << c.name;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << c.name;  // raw bytes
    }
}

TEST_F(Serial, InputReturnsWhatWaitsWithoutWaiting) {
    ASSERT_EQ(write(master, "abc", 3), 3);
    // Without this wait the program could run before the bytes reach the slave side, and the first
    // LOC would count fewer than 3.
    ASSERT_TRUE(waiting(slave, 3));
    program p;
    p.open("COM1:9600,N,8,1", 1, modeinput);
    p.let(fn(isa::fnloc, {p.num(1)}), ivar(1));
    // Asking for 10 bytes while 3 wait must return those 3 at once. The calls after it then see a
    // drained port, and the later request for 5 bytes comes back empty.
    p.let(fn(isa::fninputfile, {p.num(10), p.num(1)}), svar(1));
    p.let(fn(isa::fneof, {p.num(1)}), ivar(2));
    p.let(fn(isa::fncomstat, {p.num(1)}), ivar(3));
    p.let(fn(isa::fnloc, {p.num(1)}), ivar(4));
    p.let(fn(isa::fninputfile, {p.num(5), p.num(1)}), svar(2));
    p.let(fn(isa::fninput, {p.num(5)}), svar(3));
    p.open(dir + "/got.txt", 2, modeoutput);
    p.item(2, isa::opfprintsemi, svar(1));
    p.item(2, isa::opfprintsemi, p.lit("|"));
    p.item(2, isa::opfprintsemi, svar(2));
    p.item(2, isa::opfprintsemi, p.lit("|"));
    p.item(2, isa::opfprint, svar(3));
    p.close(0);
    ASSERT_EQ(runonport(p).exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 3);
    // The two bars stand together because the second and third strings are empty. A disk file gets
    // CR LF after a line, where the port gets a bare line feed, and ends with the byte 0x1A.
    EXPECT_EQ(readall(dir + "/got.txt"), "abc||\r\n\x1A");
    EXPECT_EQ(values.runtimeintvars[2], 0);
    EXPECT_EQ(values.runtimeintvars[3], 0);
    EXPECT_EQ(values.runtimeintvars[4], 0);
}

TEST_F(Serial, ClosingTheWindowEndsAReadingLoop) {
    ASSERT_EQ(write(master, "0123456789", 10), 10);
    ASSERT_TRUE(waiting(slave, 10));
    // The program has no way out of its loop, so this event is what ends the run. Ten bytes in
    // threes take four passes (3, 3, 3, 1); at three statements a pass, plus two OPENs, that is
    // 14, well below 30.
    writeall(dir + "/events.txt", "statements 30\nclose\n");
    program p;
    p.open("COM1:", 1, modeinput);
    p.open(dir + "/got.txt", 2, modeoutput);
    // The offset is taken after both OPENs, so the jump repeats only the read and the print and
    // never opens the files again.
    size_t loop = p.im.code.size();
    p.let(fn(isa::fninputfile, {p.num(3), p.num(1)}), svar(1));
    p.item(2, isa::opfprintsemi, svar(1));
    p.jump(loop);
    p.options = {"--com1", device, "--events", dir + "/events.txt"};
    ASSERT_EQ(p.run().exitcode, 0);
    std::string got = readall(dir + "/got.txt");
    // The closing 0x1A shows that the output file was finished properly although the program never
    // reached a CLOSE.
    EXPECT_EQ(got, "0123456789\x1A");
}

TEST_F(Serial, ClosedPortOpensAgain) {
    program p;
    p.open("COM1:", 1, modeoutput);
    p.item(1, isa::opfprintsemi, p.lit("a"));
    // Closing number 0 names no single file; here it must release port 1, or the next OPEN would
    // fail as already open.
    p.close(0);
    p.open("COM1:", 1, modeoutput);
    p.item(1, isa::opfprintsemi, p.lit("b"));
    p.close(1);
    ASSERT_EQ(runonport(p).exitcode, 0);
    EXPECT_EQ(received(2), "ab");
}

TEST_F(Serial, ErrorNumbers) {
    struct Case {
        const char* what;
        int error;
        void (*build)(program&);
    } cases[] = {
        {"unmapped port", 1021, [](program& p) { p.open("COM2:", 1, modeoutput); }},
        {"spaces before the colon", 1021, [](program& p) { p.open("com2 :", 1, modeoutput); }},
        {"no such port", 1021, [](program& p) { p.open("COM5:", 1, modeoutput); }},
        {"COM0", 1021, [](program& p) { p.open("COM0:", 1, modeoutput); }},
        {"bad speed", 1021, [](program& p) { p.open("COM1:12345", 1, modeoutput); }},
        {"bad data bits", 1021, [](program& p) { p.open("COM1:9600,N,9", 1, modeoutput); }},
        {"port already open", 1021,
         [](program& p) {
             p.open("COM1:", 1, modeoutput);
             // The settings in the name differ, but it is the same port, so a free file number is
             // not enough to open it twice.
             p.open("COM1:9600", 2, modeoutput);
         }},
        {"COM: is a file name", 1000, [](program& p) { p.open("COM:", 1, modeinput); }},
        {"COMX: is a file name", 1000, [](program& p) { p.open("COMX:", 1, modeinput); }},
        {"settings on a closed number", 1012, [](program& p) { p.setcom(3, "9600"); }},
        {"status of a closed number", 1012, [](program& p) { p.let(fn(isa::fncomstat, {p.num(3)}), ivar(1)); }},
        {"WRITE # to a port", 1011,
         [](program& p) {
             p.open("COM1:", 1, modeoutput);
             p.item(1, isa::opfwrite, p.num(1));
         }},
        {"INPUT # from a port", 1010,
         [](program& p) {
             p.open("COM1:", 1, modeoutput);
             p.input(1, svar(1));
         }},
    };
    for (const Case& c : cases) {
        program p;
        // The trap has to come before the statements under test. With it, the run goes on past the
        // error and still exits with 0.
        p.trap();
        c.build(p);
        p.close(0);
        // The variable is global, so it is cleared to keep the number from one case from passing
        // for that of the next.
        values.runtimedvars[0] = 0;
        EXPECT_EQ(runonport(p).exitcode, 0) << c.what;
        EXPECT_EQ(values.runtimedvars[0], float(c.error)) << c.what;
    }
}

TEST_F(Serial, FailedOpenLeavesTheBlockFree) {
    program p;
    p.trap();
    p.open("COM1:12345", 1, modeoutput);  // 1021
    p.open("COM1:", 1, modeoutput);       // number 1 is still free
    p.item(1, isa::opfprintsemi, p.lit("ok"));
    p.close(0);
    values.runtimedvars[0] = 0;
    ASSERT_EQ(runonport(p).exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 1021.0f);
    // These bytes arrive only if the second OPEN got both number 1 and the port after the first
    // had failed.
    EXPECT_EQ(received(2), "ok");
}

}  // namespace
