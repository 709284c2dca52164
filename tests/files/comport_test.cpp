// Host serial lines on a pseudo-terminal pair.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "files/comport.h"
#include "files/files.h"
#include "pty.h"

using filetest::Pty;
using filetest::waiting;

namespace {

TEST_F(Pty, SettingsReachTermios) {
    int h = comport::open(device);
    ASSERT_GE(h, 0);
    comport::dcb d;
    // Starts from the line's current state, so that fields the cases do not set keep valid values.
    ASSERT_TRUE(comport::getstate(h, d));
    struct Case {
        // PARODD alone selects odd parity. Together with CMSPAR it means mark, and CMSPAR without
        // it means space. Termios has a single flag for more than one stop bit, so 1.5 and 2 both
        // expect CSTOPB.
        uint32_t baud;
        uint8_t size, parity, stop;
        speed_t speed;
        tcflag_t parbits;
        bool cstopb;
    } cases[] = {
        {9600, 8, comport::noparity, comport::onestopbit, B9600, 0, false},
        {2400, 7, comport::evenparity, comport::onestopbit, B2400, PARENB, false},
        {1200, 7, comport::oddparity, comport::twostopbits, B1200, PARENB | PARODD, true},
        {19200, 8, comport::markparity, comport::onestopbit, B19200, PARENB | PARODD | CMSPAR, false},
        {300, 5, comport::spaceparity, comport::one5stopbits, B300, PARENB | CMSPAR, true},
    };
    for (const Case& c : cases) {
        d.baudrate = c.baud;
        d.bytesize = c.size;
        d.parity = c.parity;
        d.stopbits = c.stop;
        ASSERT_TRUE(comport::setstate(h, d)) << c.baud;
        termios t{};
        // Termios settings belong to the terminal and not to a descriptor, so the slave end shows
        // what was set through h.
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        // A pseudo-terminal always keeps 8 data bits without parity, but it
        // keeps the odd and stick bits that select the kind of parity.
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parbits & (PARODD | CMSPAR)) << c.baud;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
        comport::dcb back;
        ASSERT_TRUE(comport::getstate(h, back));
        EXPECT_EQ(back.baudrate, c.baud);
    }
    d.baudrate = 12345;  // no such line speed
    EXPECT_FALSE(comport::setstate(h, d));
    // The speed is made valid again, so that only the size of 9 bits can cause the next refusal.
    d.baudrate = 9600;
    d.bytesize = 9;
    EXPECT_FALSE(comport::setstate(h, d));
    comport::close(h);
}

TEST_F(Pty, BytesBothWaysWithoutWaiting) {
    int h = comport::open(device);
    ASSERT_GE(h, 0);
    uint8_t buf[16];
    EXPECT_EQ(comport::read(h, buf, 16), 0);  // nothing waits: returns at once
    EXPECT_EQ(comport::inqueue(h), 0);
    ASSERT_EQ(write(master, "hi\n", 3), 3);
    // Bytes written to the master may reach the other end a little later, so the test waits for
    // them before it counts.
    ASSERT_TRUE(waiting(slave, 3));
    EXPECT_EQ(comport::inqueue(h), 3);
    ASSERT_EQ(comport::read(h, buf, 16), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "hi\n");
    // Line feed and carriage return would show any translation of line ends, and 0 and 255 are the
    // ends of the byte range.
    const uint8_t out[] = {'A', 10, 13, 0, 255};
    EXPECT_EQ(comport::write(h, out, 5), 5);
    ASSERT_TRUE(waiting(master, 5));
    char got[8];
    ASSERT_EQ(read(master, got, 8), 5);  // raw: no line-end translation
    // Both strings get an explicit length because the data contains a zero byte.
    EXPECT_EQ(std::string(got, 5), std::string(reinterpret_cast<const char*>(out), 5));
    EXPECT_EQ(comport::errors(h), 0);
    comport::close(h);
    // A closed handle gives -1, unlike the 0 of an open line with nothing waiting.
    EXPECT_EQ(comport::read(h, buf, 1), -1);
}

TEST(Comport, LineErrorsAsStatusBits) {
    // Both overrun errors share status bit 1. The bits combine, so parity, break and overrun give
    // 2 + 8 + 1 = 11, and 31 gives 1 + 2 + 4 + 8 = 15.
    struct Case {
        uint16_t errors, status;
    } cases[] = {
        {0, 0},
        {comport::errrxover, 1},
        {comport::erroverrun, 1},
        {comport::errparity, 2},
        {comport::errframe, 4},
        {comport::errbreak, 8},
        {comport::errparity | comport::errbreak | comport::erroverrun, 11},
        {31, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(comstatbits(c.errors), c.status) << c.errors;
}

TEST(Comport, MissingDeviceFails) {
    // Handles count from 0, so only a negative value means failure.
    EXPECT_LT(comport::open("/nonexistent/tty"), 0);
    EXPECT_LT(comport::open(""), 0);
    EXPECT_LT(comport::open("/dev/null"), 0);  // not a serial line
}

}  // namespace
