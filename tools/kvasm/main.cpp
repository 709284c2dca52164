// kvasm: assembles a program listing into a compiled program file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "image/image.h"
#include "image/options.h"
#include "listing/kvasm.h"

namespace {

// WKV_LAUNCHER_FROM_BIN is joined into the text at compile time, so the build must define it as a
// string literal.
const char usage[] =
    "Usage: kvasm [--launcher FILE | --no-launcher] [-o OUTPUT] LISTING\n"
    "Assembles a program listing into a compiled program file: the launcher's\n"
    "19995 bytes, then the program image. The launcher is the one installed with\n"
    "kvasm (" WKV_LAUNCHER_FROM_BIN " from kvasm's directory), zeros where there\n"
    "is none.\n"
    "\n"
    "  -o, --output FILE    write the compiled program here (default: LISTING\n"
    "                       without its extension); - writes to standard output\n"
    "  -l, --launcher FILE  put this launcher (at most 19995 bytes, padded with\n"
    "                       zeros) in front of the image\n"
    "  -n, --no-launcher    write zeros in place of the launcher\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "LISTING - reads the listing from standard input (then -o is required).\n"
    "The listing format is described in README.md, section \"Image tools\".\n";

// Returns 1, the exit status of a failure, so that main can report and leave in one statement.
int error(const std::string& message) {
    std::cerr << "kvasm: " << message << "\n";
    return 1;
}

}  // namespace

// The listing is read and assembled in memory before the output is opened, so an error up to that
// point leaves an existing output file untouched.
int main(int argc, char** argv) {
    std::string input, output, launcherpath;
    bool haveinput = false, nolauncher = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // optionvalue() gives 0 for no match, and the next pair of names is tried; 1 and -1 both
        // enter the branch, where -1 means the value is missing. On 1, i already stands on the
        // last argument used.
        int got = 0;
        if (wkvimage::helporversion(a, usage, "kvasm")) {
            return 0;
        } else if ((got = wkvimage::optionvalue(argc, argv, i, {"-o", "--output"}, output)) ||
                   (got = wkvimage::optionvalue(argc, argv, i, {"-l", "--launcher"}, launcherpath))) {
            if (got < 0) return error("option " + a + " needs a file name");
        } else if (a == "-n" || a == "--no-launcher") {
            nolauncher = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone - has length 1, so it does not end here but is taken as the listing's name.
            return error("unknown option " + a + " (try --help)");
        } else if (haveinput) {
            return error("more than one listing given (try --help)");
        } else {
            input = a;
            haveinput = true;
        }
    }
    if (!haveinput) return error("no listing given (try --help)");
    if (nolauncher && !launcherpath.empty()) return error("--launcher and --no-launcher exclude each other");
    // The build tree has none, and its tests rely on zeros.
    if (!nolauncher && launcherpath.empty()) launcherpath = wkvimage::installedlauncher();

    std::string listing;
    if (input == "-") {
        listing.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::vector<uint8_t> bytes;
        if (!wkvimage::readfile(input, bytes)) return error(input + ": cannot read: " + std::strerror(errno));
        listing.assign(bytes.begin(), bytes.end());
    }
    if (output.empty()) {
        if (input == "-") return error("reading standard input needs -o OUTPUT");
        std::size_t slash = input.find_last_of('/');
        std::size_t dot = input.find_last_of('.');
        // The dot must lie in the last path component and not start it: dir.d/prog and dir/.bas
        // are refused, while dir/prog.bas gives dir/prog. Without a slash, npos + 1 wraps to 0, so
        // the last comparison refuses a plain .bas too.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
            return error(input + ": has no extension to drop; give -o OUTPUT");
        output = input.substr(0, dot);
    }

    std::vector<uint8_t> launcher;
    std::string err;
    if (!launcherpath.empty() && !wkvimage::readlauncher(launcherpath, launcher, err)) return error(err);

    std::vector<uint8_t> file;
    // An empty launcherpath means that no launcher was read, so a null pointer is passed rather
    // than an empty vector.
    if (!wkvasm::assemble(listing, file, err, launcherpath.empty() ? nullptr : &launcher))
        return error((input == "-" ? std::string("<stdin>") : input) + ": " + err);

    if (output == "-") {
        std::cout.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // Flushing here lets a failed write, such as one to a full disk, show in the stream's
        // state before the exit status is chosen.
        std::cout.flush();
        return std::cout ? 0 : error("cannot write standard output");
    }
    if (!wkvimage::writefile(output, file)) return error(output + ": cannot write: " + std::strerror(errno));
    // Only a file with a launcher in front is made executable; with zeros there it has nothing to
    // start.
    if (!launcherpath.empty()) chmod(output.c_str(), 0755);
    return 0;
}
