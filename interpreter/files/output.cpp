// Output destinations named as the printer and the trace take them: a file,
// or "|COMMAND", a command whose standard input receives the bytes.
#include <sys/wait.h>

#include <csignal>
#include <cstdio>

#include "files/files.h"

std::FILE* openoutput(const std::string& destination, const char* mode, bool& piped) {
    piped = !destination.empty() && destination[0] == '|';
    if (!piped) return std::fopen(destination.c_str(), mode);
    // A command that stops reading must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    return popen(destination.c_str() + 1, "w");
}

bool closeoutput(std::FILE* f, bool piped) {
    if (!f) return true;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (piped) {
        // A command that failed has not taken what it was given.
        int status = pclose(f);
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    } else if (std::fclose(f) != 0) {
        ok = false;
    }
    return ok;
}
