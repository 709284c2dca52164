// A pseudo-terminal pair for the serial-line tests: the slave side is the
// device a port opens, the test talks through the master.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace filetest {

// Waits until n bytes can be read from fd (a pseudo-terminal hands bytes
// over asynchronously, possibly in pieces); the limit only keeps a broken
// run from hanging.
inline bool waiting(int fd, int n) {
    for (int tries = 0; tries < 1000; tries++) {
        int have = 0;
        if (ioctl(fd, FIONREAD, &have) == 0 && have >= n) return true;
        pollfd p{fd, POLLIN, 0};
        (void)poll(&p, 1, 10);
    }
    return false;
}

class Pty : public ::testing::Test {
protected:
    int master = -1, slave = -1;
    std::string device;  // the slave's path
    void SetUp() override {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        device = ttyname(slave);
    }
    void TearDown() override {
        close(master);
        close(slave);
    }
};

// The same pair with the terminal side raw from the start, so that what the
// test sends before the program opens the port is readable at once.
class RawPty : public Pty {
protected:
    void SetUp() override {
        Pty::SetUp();
        if (HasFatalFailure()) return;
        termios t{};
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        cfmakeraw(&t);
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    }
};

}  // namespace filetest
