// kvdis: prints the listing of a compiled program file.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "image/image.h"
#include "image/options.h"
#include "decompile/decompile.h"
#include "linemap/linemap.h"
#include "listing/kvdis.h"

namespace {

const char usage[] =
    "Usage: kvdis [-o OUTPUT] [--force] FILE\n"
    "       kvdis --at OFFSET FILE\n"
    "       kvdis --basic [-o OUTPUT] FILE\n"
    "Prints the listing of a compiled program file: header, constant and literal\n"
    "pools, and the byte-code statement by statement with its offsets. kvasm\n"
    "assembles the listing back into the identical file.\n"
    "\n"
    "  -o, --output FILE  write the listing here instead of standard output\n"
    "  -f, --force        list an image that is cut short as raw bytes instead\n"
    "                     of failing\n"
    "  -a, --at OFFSET    print only the statement holding the run point OFFSET\n"
    "                     (as error messages and traces give it, decimal or 0x\n"
    "                     hexadecimal), marked with >, and three on either side\n"
    "  -b, --basic        write a BASIC source instead, in kvbasic's exact\n"
    "                     dialect ('$DIALECT: EXACT), which kvbasic compiles\n"
    "                     into a program that behaves as FILE does\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n";

// Returns the exit status 1 after printing, so callers can report a failure and leave with it in a
// single return statement.
int error(const std::string& message) {
    std::cerr << "kvdis: " << message << "\n";
    return 1;
}

// The statements around a run point. A stopping error's run point lies
// inside its statement or just after it, so the statements holding the
// bytes just before and at the run point are both marked.
int around(const std::vector<uint8_t>& file, const std::string& name, unsigned long point, std::ostream& out) {
    wkvimage::Image im;
    std::string err;
    if (!wkvimage::parse(file, im, err)) return error(name + ": " + err);
    wkvdis::Statements statements(im);
    const auto& all = statements.all();
    std::ptrdiff_t at = statements.holding(point);
    // Point 0 has no byte before it, so before is set to -1 there; subtracting 1 from the unsigned
    // 0 would wrap to a huge offset.
    std::ptrdiff_t before = point > 0 ? statements.holding(point - 1) : -1;
    // One hit is enough: a run point just behind the last byte can still be shown through the
    // statement that holds the byte before it.
    if (at < 0 && before < 0)
        return error(name + ": run point " + std::to_string(point) + " is beyond the byte-code (" +
                     std::to_string(im.code.size()) + " bytes)");
    // kvbasic's line map beside the program names the source line.
    wkvimage::LineMap map;
    // The line map is optional. If it can't be read or gives no text for this point, just this
    // heading is left out and the statements are still printed.
    if (wkvimage::readlinemap(name, uint32_t(im.code.size()), map) && !map.at(uint32_t(point)).empty())
        out << "; run point " << point << map.at(uint32_t(point)) << "\n";
    // The window runs from three statements before the earlier hit to three after the later one,
    // cut to the list. With before = 4, at = 5 and 20 statements it is 1 to 8; with before = 1 the
    // signed 1 - 3 = -2 becomes 0.
    std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, (before >= 0 ? before : at) - 3);
    std::ptrdiff_t last = std::min<std::ptrdiff_t>(std::ptrdiff_t(all.size()) - 1, std::max(at, before) + 3);
    for (std::ptrdiff_t i = first; i <= last; ++i) {
        const auto& st = all[std::size_t(i)];
        std::string text = (i == at || i == before ? ">   " : "    ") + st.text;
        // Short statements are padded to 40 columns so that the offsets line up; longer ones get a
        // single space, which keeps the text apart from the offset comment.
        text += text.size() < 40 ? std::string(40 - text.size(), ' ') : " ";
        out << text << "; " << st.offset << "\n";
    }
    // Flushing first brings a write error still hidden in the buffer into the stream state that
    // the return value tests.
    out.flush();
    return out ? 0 : error("cannot write standard output");
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    bool haveinput = false, force = false, haveat = false, basic = false;
    unsigned long at = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        // Holds what optionvalue reports: 0 lets the chain go on to the next option, a negative
        // number means that the option's value is missing.
        int got = 0;
        if (wkvimage::helporversion(a, usage, "kvdis")) {
            return 0;
        } else if ((got = wkvimage::optionvalue(argc, argv, i, {"-o", "--output"}, output))) {
            if (got < 0) return error("option " + a + " needs a file name");
        } else if ((got = wkvimage::optionvalue(argc, argv, i, {"-a", "--at"}, v))) {
            if (got < 0) return error("option " + a + " needs a run point");
            char* end = nullptr;
            // strtoul sets errno on a failure but does not clear it on success, so an old value
            // would make a good number look bad.
            errno = 0;
            // Base 0 lets the prefix choose the base: 0x1F is 31, 31 is 31, and a leading 0 means
            // octal.
            at = std::strtoul(v.c_str(), &end, 0);
            // strtoul accepts a minus sign and wraps the result, so the sign is refused by hand;
            // *end catches trailing text such as 12x.
            if (v.empty() || *end || errno || v[0] == '-' || at > 65535)
                return error("bad run point '" + v + "' (0 to 65535 expected)");
            haveat = true;
        } else if (a == "-b" || a == "--basic") {
            basic = true;
        } else if (a == "-f" || a == "--force") {
            force = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone - does not get here, because the test asks for more than one character; it is
            // taken as the input name.
            return error("unknown option " + a + " (try --help)");
        } else if (haveinput) {
            return error("more than one file given (try --help)");
        } else {
            input = a;
            haveinput = true;
        }
    }
    if (!haveinput) return error("no file given (try --help)");
    // Checked after the loop because the options may come in any order.
    if (basic && (haveat || force)) return error("--basic does not go with --at or --force");

    std::vector<uint8_t> file;
    if (!wkvimage::readfile(input, file)) return error(input + ": cannot read: " + std::strerror(errno));
    if (haveat) {
        // An output name of - means standard output, here as for the full listing below.
        if (!output.empty() && output != "-") {
            std::ofstream out(output, std::ios::binary | std::ios::trunc);
            return around(file, input, at, out);
        }
        return around(file, input, at, std::cout);
    }
    std::string listing, err;
    if (basic) {
        wkvimage::Image im;
        if (file.size() < wkvimage::launcherlength)
            return error(input + ": not a compiled program file: " + std::to_string(file.size()) +
                         " bytes, shorter than the launcher");
        if (!wkvimage::parse(file, im, err)) return error(input + ": " + err);
        if (!wkvdecompile::decompile(im, listing, err)) return error(input + ": cannot decompile: " + err);
    } else if (!wkvdis::disassemble(file, listing, err)) {
        // --force helps only a file that holds at least the whole launcher; a shorter one fails
        // with or without it.
        if (!force || file.size() < wkvimage::launcherlength) return error(input + ": " + err);
        listing = wkvdis::disassemble(file);
    }
    if (output.empty() || output == "-") {
        std::cout << listing;
        std::cout.flush();
        return std::cout ? 0 : error("cannot write standard output");
    }
    // The output is opened after the listing is complete, so an input that fails above leaves an
    // existing output file as it was.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << listing;
    // Closing before the test writes out the buffer, so a failure of the last write, a full disk
    // for example, is reported too.
    out.close();
    if (!out) return error(output + ": cannot write: " + std::strerror(errno));
    return 0;
}
