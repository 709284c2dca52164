// Run-time and initialization errors, and the end of the process.
#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "shell/shell.h"
#include "values/values.h"

void (*endprocesshook)(int code) = nullptr;
void (*messageboxhook)(const char* caption, const char* text) = nullptr;

void showmessage(const char* caption, const char* text) {
    if (messageboxhook) messageboxhook(caption, text);
    else messagebox(caption, text);
}

void endprocess(int code) {
    if (endprocesshook) endprocesshook(code);
    std::exit(code);
}

void displayrterror(int n) {
    if (n >= 1000 && debuglevel == 5) {
        runtimedvars[0] = float(n);
        return;
    }
    traceerror(n);
    char text[64];
    std::snprintf(text, sizeof text, " runtime error %d at %u", n, unsigned(runpoint));
    showmessage("Runtime Error", text);
    cleanup();
    endprocess(n);
}

void bberror(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "Error #%d", n);
    showmessage("Initialization Error", text);
}

void absent(const char* what) {
    char text[256];
    std::snprintf(text, sizeof text, "%s is not available in this build (at %u)", what, unsigned(runpoint));
    showmessage("Internal Error", text);
    cleanup();
    endprocess(absentexitcode);
}
