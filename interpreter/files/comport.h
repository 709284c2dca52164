// Host serial lines for the COM ports: a serial device (a tty, a USB
// adapter, a pseudo-terminal) driven through termios, with a device control
// block in the classic layout that the port statements fill.
#pragma once

#include <cstdint>
#include <string>

namespace comport {

// Parity codes and stop-bit codes of the device control block.
enum : uint8_t { noparity = 0, oddparity = 1, evenparity = 2, markparity = 3, spaceparity = 4 };
enum : uint8_t { onestopbit = 0, one5stopbits = 1, twostopbits = 2 };

// Line error bits as the device reports them.
enum : uint16_t { errrxover = 1, erroverrun = 2, errparity = 4, errframe = 8, errbreak = 16 };

struct dcb {
    uint32_t baudrate = 0;
    uint8_t bytesize = 8;
    uint8_t parity = noparity;
    uint8_t stopbits = onestopbit;
    bool dtrdisable = false;
    bool rtsdisable = false;
    bool operator==(const dcb&) const = default;
};

// Opens the device for raw, non-blocking use. A handle >= 0, or -1.
int open(const std::string& device);
bool getstate(int handle, dcb& d);
bool setstate(int handle, const dcb& d);
// Reads up to n bytes that are already waiting: the count, 0 when none, -1
// on failure.
int read(int handle, uint8_t* buf, int n);
// Writes n bytes; waits a little while the device's output queue is full,
// then gives up. The count written.
int write(int handle, const uint8_t* buf, int n);
// Bytes waiting in the receive queue.
int inqueue(int handle);
// Line errors seen since the last call (bits above), where the device
// reports them.
uint16_t errors(int handle);
void close(int handle);

}  // namespace comport
