// SIGTERM, SIGINT and SIGHUP end a run the way the close box does: the
// handler only notes the signal and wakes the pump, which stops the program
// before its next statement (or in the wait it is in); the normal shut-down
// then closes the files with their end marks, flushes and closes the
// printer and restores the window or terminal. The run's exit status is
// 128 plus the signal's number. A second signal while the first is being
// handled ends the process at once, as the signal would by default.
#include <csignal>
#include <iterator>

#include "core/core.h"
#include "shell/shell.h"

namespace {

constexpr int stopsignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[std::size(stopsignals)];
bool caught = false;

#ifndef __EMSCRIPTEN__
static_assert(__atomic_always_lock_free(sizeof core.pumpnext, &core.pumpnext), "the pump's wake-up is stored from a signal handler");
#endif

void onstop(int sig) {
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
    // A closed pipe or socket is a failed write to report, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    if (caught) return;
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

bool takestopsignal() {
    if (stopsignal == 0) return false;
    core.done = 1;
    return true;
}
