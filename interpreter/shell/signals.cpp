// SIGTERM, SIGINT and SIGHUP end a run the way the close box does: the
// handler only notes the signal and wakes the pump, which stops the program
// before its next statement once no file has half a line (or at once in
// the wait it is in); the normal shut-down
// then closes the files with their end marks, flushes and closes the
// printer and restores the window or terminal. The run's exit status is
// 128 plus the signal's number. A second signal while the first is being
// handled ends the process at once, as the signal would by default.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include "core/core.h"
#include "files/files.h"
#include "shell/shell.h"

namespace {

constexpr int stopsignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[std::size(stopsignals)];
bool caught = false;
volatile std::sig_atomic_t exiting = 0;
// Statements run since the stop signal to finish the files' lines.
long gracestatements = 0;
std::chrono::steady_clock::time_point gracestart;

#ifndef __EMSCRIPTEN__
static_assert(__atomic_always_lock_free(sizeof core.pumpnext, &core.pumpnext), "the pump's wake-up is stored from a signal handler");
#endif

void onstop(int sig) {
    // The process is already ending (exit handlers and library clean-up
    // run, the files are closed): there is no run left to stop, and a
    // library that waits there (for a display that went away) is not woken
    // by the pump. The signal ends the process at once.
    if (exiting != 0) _exit(128 + sig);
    if (stopsignal != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    stopsignal = sig;
    // The pump's next fast test takes its slow path.
    __atomic_store_n(&core.pumpnext, uint64_t(0), __ATOMIC_RELAXED);
}

}  // namespace

void catchstopsignals() {
    stopsignal = 0;
    gracestatements = 0;
    // A closed pipe or socket is a failed write to report, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    if (caught) return;
    static bool marked = false;
    if (!marked) {
        // Registered after the display's start-up, so it runs before the
        // display's own clean-up at exit.
        std::atexit([] { exiting = 1; });
        marked = true;
    }
    struct sigaction sa {};
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    // Interrupted reads and writes of files go on: stdio streams would
    // otherwise count an interruption as a failed transfer.
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(stopsignals); ++i) sigaction(stopsignals[i], &sa, &previous[i]);
    caught = true;
}

void releasestopsignals() {
    if (!caught) return;
    for (size_t i = 0; i < std::size(stopsignals); ++i) sigaction(stopsignals[i], &previous[i], nullptr);
    caught = false;
}

bool takestopsignal(bool atstatement) {
    if (stopsignal == 0) return false;
    if (atstatement && recordunfinished()) {
        // The program runs on to the end of its files' current lines, but
        // not for long: a program that never ends its line stops anyway.
        auto now = std::chrono::steady_clock::now();
        if (gracestatements == 0) gracestart = now;
        if (++gracestatements <= stopgracestatements && now - gracestart < std::chrono::milliseconds(stopgracems))
            return false;
    }
    core.done = 1;
    return true;
}

int openstoppable(const char* path, int flags, mode_t perm) {
    flags |= O_CLOEXEC;
    struct stat st;
#ifdef __EMSCRIPTEN__
    (void)st;
    return open(path, flags, perm);
#else
    if (stat(path, &st) != 0 || !S_ISFIFO(st.st_mode)) return open(path, flags, perm);
    // A FIFO opens at once without waiting for its other end; the wait is
    // then a ppoll, which the stop signals (blocked everywhere else here)
    // interrupt without a moment in which one could come unseen.
    sigset_t stops, old;
    sigemptyset(&stops);
    for (int sig : stopsignals) sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &old);
    int fd = -1;
    bool reading = (flags & O_ACCMODE) == O_RDONLY;
    if (reading) {
        fd = open(path, flags | O_NONBLOCK, perm);
        // Readable once a writer has written or has come and gone.
        while (fd >= 0 && stopsignal == 0) {
            pollfd p{fd, POLLIN, 0};
            int r = ppoll(&p, 1, nullptr, &old);
            if (r > 0 || (r < 0 && errno != EINTR)) break;
        }
    } else {
        // A writer's open fails until there is a reader: it is tried again
        // every 20 ms.
        while (stopsignal == 0) {
            fd = open(path, flags | O_NONBLOCK, perm);
            if (fd >= 0 || errno != ENXIO) break;
            timespec slice{0, 20 * 1000 * 1000};
            (void)ppoll(nullptr, 0, &slice, &old);
        }
    }
    if (stopsignal != 0) {
        if (fd >= 0) close(fd);
        fd = -1;
        errno = EINTR;
    }
    int err = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd >= 0) (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    errno = err;
    return fd;
#endif
}
