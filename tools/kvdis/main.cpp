// kvdis: prints the listing of a compiled program file.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "image/image.h"
#include "listing/kvdis.h"

namespace {

const char usage[] =
    "Usage: kvdis [-o OUTPUT] [--force] FILE\n"
    "Prints the listing of a compiled program file: header, constant and literal\n"
    "pools, and the byte-code statement by statement with its offsets. kvasm\n"
    "assembles the listing back into the identical file.\n"
    "\n"
    "  -o, --output FILE  write the listing here instead of standard output\n"
    "  -f, --force        list an image that is cut short as raw bytes instead\n"
    "                     of failing\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n";

int error(const std::string& message) {
    std::cerr << "kvdis: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    bool haveinput = false, force = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << usage;
            return 0;
        } else if (a == "-V" || a == "--version") {
            std::cout << "kvdis " WKV_VERSION "\n";
            return 0;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= argc) return error("option " + a + " needs a file name");
            output = argv[++i];
        } else if (a.rfind("--output=", 0) == 0) {
            output = a.substr(9);
        } else if (a == "-f" || a == "--force") {
            force = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return error("unknown option " + a + " (try --help)");
        } else if (haveinput) {
            return error("more than one file given (try --help)");
        } else {
            input = a;
            haveinput = true;
        }
    }
    if (!haveinput) return error("no file given (try --help)");

    std::vector<uint8_t> file;
    if (!wkvimage::readfile(input, file)) return error(input + ": cannot read: " + std::strerror(errno));
    std::string listing, err;
    if (!wkvdis::disassemble(file, listing, err)) {
        if (!force || file.size() < wkvimage::launcherlength) return error(input + ": " + err);
        listing = wkvdis::disassemble(file);
    }
    if (output.empty() || output == "-") {
        std::cout << listing;
        std::cout.flush();
        return std::cout ? 0 : error("cannot write standard output");
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << listing;
    out.close();
    if (!out) return error(output + ": cannot write: " + std::strerror(errno));
    return 0;
}
