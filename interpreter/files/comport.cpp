// Host serial lines through termios.
#include "files/comport.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace comport {
namespace {

struct line {
    int fd = -1;
    bool counted = false;  // the device keeps line-error counters
    bool stalled = false;  // a write found no room for its whole wait
    serial_icounter_struct last{};
};
constexpr int maxlines = 16;
line lines[maxlines];

line* lineof(int handle) {
    if (handle < 0 || handle >= maxlines || lines[handle].fd < 0) return nullptr;
    return &lines[handle];
}

struct speedentry {
    uint32_t baud;
    speed_t code;
};
constexpr speedentry speeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool speedcode(uint32_t baud, speed_t& code) {
    for (const auto& s : speeds)
        if (s.baud == baud) {
            code = s.code;
            return true;
        }
    return false;
}

uint32_t speedbaud(speed_t code) {
    for (const auto& s : speeds)
        if (s.code == code) return s.baud;
    return 0;
}

bool readcounters(int fd, serial_icounter_struct& c) {
    std::memset(&c, 0, sizeof c);
    return ioctl(fd, TIOCGICOUNT, &c) == 0;
}

}  // namespace

int open(const std::string& device) {
    int slot = -1;
    for (int i = 0; i < maxlines; i++)
        if (lines[i].fd < 0) {
            slot = i;
            break;
        }
    if (slot < 0 || device.empty()) return -1;
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return -1;
    }
    // Raw bytes both ways, no flow control, reads that never wait.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return -1;
    }
    line& l = lines[slot];
    l.fd = fd;
    l.counted = readcounters(fd, l.last);
    return slot;
}

bool getstate(int handle, dcb& d) {
    line* l = lineof(handle);
    termios t{};
    if (!l || tcgetattr(l->fd, &t) != 0) return false;
    d.baudrate = speedbaud(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
        case CS5: d.bytesize = 5; break;
        case CS6: d.bytesize = 6; break;
        case CS7: d.bytesize = 7; break;
        default: d.bytesize = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        d.parity = noparity;
#ifdef CMSPAR
    else if (t.c_cflag & CMSPAR)
        d.parity = (t.c_cflag & PARODD) ? markparity : spaceparity;
#endif
    else
        d.parity = (t.c_cflag & PARODD) ? oddparity : evenparity;
    d.stopbits = (t.c_cflag & CSTOPB) ? ((t.c_cflag & CSIZE) == CS5 ? one5stopbits : twostopbits) : onestopbit;
    int bits = 0;
    if (ioctl(l->fd, TIOCMGET, &bits) == 0) {
        d.dtrdisable = !(bits & TIOCM_DTR);
        d.rtsdisable = !(bits & TIOCM_RTS);
    } else {
        d.dtrdisable = d.rtsdisable = false;
    }
    return true;
}

bool setstate(int handle, const dcb& d) {
    line* l = lineof(handle);
    termios t{};
    if (!l || tcgetattr(l->fd, &t) != 0) return false;
    speed_t code;
    if (!speedcode(d.baudrate, code)) return false;
    if (d.bytesize < 5 || d.bytesize > 8) return false;
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[d.bytesize - 5];
    tcflag_t parbits = PARENB | PARODD;
#ifdef CMSPAR
    parbits |= CMSPAR;
#endif
    t.c_cflag &= ~parbits;
    switch (d.parity) {
        case noparity: break;
        case oddparity: t.c_cflag |= PARENB | PARODD; break;
        case evenparity: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
        case markparity: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case spaceparity: t.c_cflag |= PARENB | CMSPAR; break;
#endif
        default: return false;
    }
    // Every received byte is delivered as it came; parity and framing
    // errors are counted by the device and read as line errors.
    t.c_iflag &= ~(INPCK | IGNPAR | PARMRK);
    // One and a half stop bits exist only with 5 data bits, where the UART
    // gives them for the two-stop-bit setting.
    if (d.stopbits == onestopbit)
        t.c_cflag &= ~CSTOPB;
    else
        t.c_cflag |= CSTOPB;
    if (tcsetattr(l->fd, TCSANOW, &t) != 0) {
        // A device that cannot hold every setting (a pseudo-terminal keeps 8
        // data bits without parity) still takes the rest: accept it when
        // the line speed and the stop bits arrived.
        if (errno != EINVAL) return false;
        termios now{};
        if (tcgetattr(l->fd, &now) != 0 || cfgetospeed(&now) != code ||
            (now.c_cflag & CSTOPB) != (t.c_cflag & CSTOPB))
            return false;
    }
    // Modem-control lines: devices without them (pseudo-terminals) ignore this.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    (void)ioctl(l->fd, d.dtrdisable ? TIOCMBIC : TIOCMBIS, &dtr);
    (void)ioctl(l->fd, d.rtsdisable ? TIOCMBIC : TIOCMBIS, &rts);
    return true;
}

int read(int handle, uint8_t* buf, int n) {
    line* l = lineof(handle);
    if (!l) return -1;
    if (n <= 0) return 0;
    ssize_t got = ::read(l->fd, buf, size_t(n));
    if (got < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    return int(got);
}

int write(int handle, const uint8_t* buf, int n) {
    line* l = lineof(handle);
    if (!l) return 0;
    int done = 0;
    int stalls = 0;
    while (done < n) {
        ssize_t put = ::write(l->fd, buf + done, size_t(n - done));
        if (put > 0) {
            done += int(put);
            stalls = 0;
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
        // Output queue full: wait for room, at most about two seconds in all.
        // After a wait that found none, writes take what room there is
        // without waiting (the rest is dropped, as by a full transmit
        // queue) until the other end reads again, so that a peer that stops
        // reading holds the program once, not at every byte.
        if (l->stalled || ++stalls > 20) {
            l->stalled = true;
            break;
        }
        pollfd p{l->fd, POLLOUT, 0};
        (void)poll(&p, 1, 100);
    }
    if (done > 0) l->stalled = false;
    return done;
}

int inqueue(int handle) {
    line* l = lineof(handle);
    int n = 0;
    if (!l || ioctl(l->fd, FIONREAD, &n) != 0) return 0;
    return n;
}

uint16_t errors(int handle) {
    line* l = lineof(handle);
    if (!l || !l->counted) return 0;
    serial_icounter_struct now{};
    if (!readcounters(l->fd, now)) return 0;
    uint16_t bits = 0;
    if (now.buf_overrun != l->last.buf_overrun) bits |= errrxover;
    if (now.overrun != l->last.overrun) bits |= erroverrun;
    if (now.parity != l->last.parity) bits |= errparity;
    if (now.frame != l->last.frame) bits |= errframe;
    if (now.brk != l->last.brk) bits |= errbreak;
    l->last = now;
    return bits;
}

void close(int handle) {
    line* l = lineof(handle);
    if (!l) return;
    ::close(l->fd);
    l->fd = -1;
    l->counted = false;
    l->stalled = false;
}

}  // namespace comport
