// wkvlib12: runs a compiled program. Provisional entry until the window
// shell lands: loads the program, runs it headless and exits with its code.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "load/load.h"
#include "shell/shell.h"

static void usage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: wkvlib12 PROGRAM\n"
                 "Runs the compiled program PROGRAM (a launcher with its program image).\n"
                 "All arguments together, joined by single spaces, form the path.\n"
                 "\n"
                 "  --help     show this help and exit\n"
                 "  --version  show the version and exit\n"
                 "\n"
                 "Exit status: 0 at the program's end, otherwise the number of the error\n"
                 "that stopped it (as the system reduces it to 0-255).\n");
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        usage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("wkvlib12 %s\n", WKV_VERSION);
        return 0;
    }
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    std::string path = argv[1];
    for (int i = 2; i < argc; ++i) {
        path += ' ';
        path += argv[i];
    }
    readrt(path.c_str(), 0);
    execute(0);
    cleanup();
    return 0;
}
