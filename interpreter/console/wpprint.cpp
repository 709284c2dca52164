// The printer character routine: every byte the program prints goes,
// unchanged and in order, to the printer sink.
//
// The sink is a file the bytes are appended to, or a command whose standard
// input receives them ("|lp"). It is opened at the first byte, so a program
// that never prints creates nothing, and it is flushed at every line end and
// closed at shut-down, after an error stop and at process exit, so no byte
// is lost. A write or flush the host refuses (a full disk, a command that
// has ended) raises the failed-write error, as a file's would.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/internal.h"
#include "core/core.h"
#include "files/files.h"

namespace {

std::string destination;  // as given: "FILE" or "|COMMAND"
std::FILE* sink = nullptr;
bool piped = false;
bool failed = false;      // opening failed: later bytes are dropped quietly
bool exithook = false;

void opensink() {
    if (destination.empty()) destination = "printer.prn";
    sink = openoutput(destination, "ab", piped);
    if (!sink) {
        failed = true;
        std::fprintf(stderr, "wkvlib12: cannot open the printer \"%s\"\n", destination.c_str());
        return;
    }
    if (!exithook) {
        exithook = true;
        std::atexit([] { (void)closeprinter(); });
    }
}

}  // namespace

void PPRINT(uint8_t c) {
    if (!sink) {
        if (failed) return;
        opensink();
        if (!sink) return;
    }
    std::fputc(c, sink);
    if (c == 10) std::fflush(sink);
    if (std::ferror(sink)) {
        std::clearerr(sink);
        displayrterror(errwritefailed);
    }
}

void setprinter(const char* spec, const char* programpath) {
    closeprinter();
    failed = false;
    if (spec && *spec) {
        destination = spec;
        return;
    }
    // The program's file name without its directory and extension, plus .prn.
    std::string name = programpath ? programpath : "";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    if (name.empty()) name = "printer";
    destination = name + ".prn";
}

bool closeprinter() {
    if (!sink) return true;
    std::FILE* closing = sink;
    sink = nullptr;
    return closeoutput(closing, piped);
}

namespace consolelocal {

void printernewline() {
    PPRINT(13);
    PPRINT(10);
    console.pcurrentcol = 1;
}

void printerbytes(const char* s, int32_t len) {
    for (int32_t k = 0; k < len; ++k) PPRINT(uint8_t(s[k]));
    console.pcurrentcol = int16_t(console.pcurrentcol + len);
}

}  // namespace consolelocal
