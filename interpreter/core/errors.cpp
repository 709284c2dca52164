// Run-time and initialization errors, and the end of the process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "values/values.h"

// Shows errors to the user and turns them into the exit status of the process. A fatal run-time
// error goes through displayrterror, which shows it, cleans up and ends in endprocess. Failures
// that need not stop the run at once stay in core until runexitstatus reads them.
void (*endprocesshook)(int code) = nullptr;
void (*messageboxhook)(const char* caption, const char* text) = nullptr;

void showmessage(const char* caption, const char* text) {
    if (messageboxhook) messageboxhook(caption, text);
    else windowmessagebox(caption, text);
}

corestate core;
volatile std::sig_atomic_t stopsignal = 0;

// The first nonzero source wins: the caller's code, a recorded end failure, a stop signal, then
// failed output. Signal 2 alone gives 130.
int runexitstatus(int code) {
    if (code != 0) return code;
    if (core.endfailure != 0) return core.endfailure;
    if (stopsignal != 0) return 128 + stopsignal;
    if (core.outputfailed) return exitoutputfailed;
    return 0;
}


void reportoutputfailure(const std::string& what, int err) {
    std::fprintf(stderr, "wkvlib12: cannot write %s: %s\n", what.c_str(),
                 err != 0 ? std::strerror(err) : "the command did not end with status 0");
    core.outputfailed = true;
}

void endprocess(int code) {
    // Must precede the resets, since endfailure can supply the status.
    code = runexitstatus(code);
    core.stoppingerror = 0;
    core.endfailure = 0;
    if (endprocesshook) endprocesshook(code);
    std::exit(code);
}

static void showrterror(int n) {
    char text[64];
    std::snprintf(text, sizeof text, " runtime error %d at %u", n, unsigned(values.runpoint));
    // The source line too, when kvbasic left a line map beside the program.
    std::string shown = text + linemapat(values.runpoint);
    showmessage("Runtime Error", shown.c_str());
}

void displayrterror(int n) {
    // At level 5, errors from 1000 up are stored and control returns, so callers must then return
    // themselves; 999 still ends the run.
    if (n >= 1000 && core.debuglevel == 5) {
        values.runtimedvars[0] = float(n);
        return;
    }
    core.stoppingerror = n;
    traceerror(n);
    showrterror(n);
    cleanuphook();
    endprocess(n);
}

void reportendfailure(int n) {
    // Keeps the first failure and drops a repeat of the error already stopping the run.
    if (n == core.stoppingerror || core.endfailure != 0) return;
    core.endfailure = n;
    showrterror(n);
}

void bberror(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "Error #%d", n);
    showmessage("Initialization Error", text);
}

void absent(const char* what) {
    char text[256];
    std::snprintf(text, sizeof text, "%s is not available in this build (at %u)", what, unsigned(values.runpoint));
    showmessage("Internal Error", text);
    // Cleanup has to come first, as endprocess does not return.
    cleanuphook();
    endprocess(absentexitcode);
}
