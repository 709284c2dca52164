// kvbasic: compiles a BASIC source file into a compiled program file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "compiler.h"
#include "image/image.h"
#include "linemap/linemap.h"
#include "image/options.h"
#include "listing/kvasm.h"

namespace {

const char usage[] =
    "Usage: kvbasic [-o OUTPUT] [--listing] [--title TITLE] [--textarea L,T,R,B]\n"
    "               [--launcher FILE] FILE.BAS\n"
    "Compiles a BASIC program into a compiled program file (the launcher, then\n"
    "the program image) that wkvlib12 runs.\n"
    "\n"
    "  -o, --output FILE    write the program here (default: FILE.BAS with the\n"
    "                       extension .EXE, or .exe for a lower-case name)\n"
    "  --listing            also write the kvasm listing beside the program\n"
    "                       (the program's name with the extension .kvs)\n"
    "                       (a line map, the extension .map, is always written:\n"
    "                       wkvlib12 and kvdis name source lines with it)\n"
    "  --title TITLE        the window title (default: the source's $TITLE\n"
    "                       metacommand, else the file name without extension)\n"
    "  --textarea L,T,R,B   the text area: first and last column and row\n"
    "                       (default: the source's $TEXTAREA, else 1,1,80,25)\n"
    "  -l, --launcher FILE  the launcher to put in front (default: kvstub\n"
    "                       beside kvbasic, else the installed one)\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Errors are written as FILE:LINE:COLUMN: message; the exit status is 1 when\n"
    "there were any, 2 for a usage error. The language is described in README.md.\n";

// A program's byte-code is at most 64 KiB; its source, comments and all,
// is far below this.
constexpr std::size_t maxsource = std::size_t(16) << 20;

// Returns the exit status so that main can pass it straight on: 2 for a bad command line, where
// error below gives 1 for files and compilation.
int usageerror(const std::string& message) {
    std::cerr << "kvbasic: " << message << "\n";
    return 2;
}
int error(const std::string& message) {
    std::cerr << "kvbasic: " << message << "\n";
    return 1;
}

// upper is used only when the path has an extension without lower-case letters: GAME.BAS gives
// GAME.EXE, while game.Bas and game both give game.exe.
std::string withextension(const std::string& path, const std::string& upper, const std::string& lower) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    std::string base = path;
    bool up = false;
    // The dot must stand behind the last slash and not start the file name after it: src.v2/game
    // has no extension, and dir/.prog keeps its whole name before the new extension is added.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        base = path.substr(0, dot);
        std::string ext = path.substr(dot + 1);
        up = !ext.empty();
        for (char c : ext)
            if (std::islower(uint8_t(c))) up = false;
    }
    return base + (up ? upper : lower);
}

// Gives the path of name in the folder of the running kvbasic, or the bare name when Linux's /proc
// link cannot be read.
std::string besideself(const std::string& name) {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return name;
    // readlink adds no terminating zero, so the string is built from the returned length.
    std::string self(buf.data(), std::size_t(n));
    std::size_t slash = self.find_last_of('/');
    return self.substr(0, slash + 1) + name;
}

// The line map of a compiled program: a label before the first line of code
// of each source line finds where that line's byte-code begins (labels add
// no bytes). False when the listing does not assemble that way.
bool makelinemap(const kvbasic::Result& r, const std::string& source, wkvimage::LineMap& map) {
    // The labels go into a copy, so the listing that is assembled for the program itself stays
    // free of them and its line numbers still match r.positions.
    std::string marked;
    std::vector<int> marklines;
    int last = 0;
    std::size_t pos = 0;
    for (std::size_t i = 0; pos < r.listing.size(); ++i) {
        std::size_t eol = r.listing.find('\n', pos);
        if (eol == std::string::npos) eol = r.listing.size();
        int line = i < r.positions.size() ? r.positions[i].line : 0;
        if (line > 0 && line != last) {
            marked += "_srcmap" + std::to_string(marklines.size()) + ":\n";
            marklines.push_back(line);
            last = line;
        }
        marked.append(r.listing, pos, eol - pos + 1);
        pos = eol + 1;
    }
    wkvimage::Image image;
    std::map<std::string, uint16_t> labels;
    std::string err;
    if (!wkvasm::assembleimage(marked, image, err, &labels)) return false;
    map.source = source;
    map.codelength = uint32_t(image.code.size());
    for (std::size_t k = 0; k < marklines.size(); ++k) {
        uint32_t offset = labels.at("_srcmap" + std::to_string(k));
        // Lines that make no code share an offset with the next: the last one has it.
        if (!map.entries.empty() && map.entries.back().first == offset) map.entries.pop_back();
        map.entries.push_back({offset, marklines[k]});
    }
    return !map.entries.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output, launcherpath;
    bool haveinput = false, listing = false;
    kvbasic::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        // Non-zero means that the argument was this option, negative that its value is missing;
        // the assignments inside the conditions keep the result for that second test.
        int got = 0;
        if (wkvimage::helporversion(a, usage, "kvbasic")) {
            return 0;
        } else if ((got = wkvimage::optionvalue(argc, argv, i, {"-o", "--output"}, output)) ||
                   (got = wkvimage::optionvalue(argc, argv, i, {"-l", "--launcher"}, launcherpath))) {
            if (got < 0) return usageerror("option " + a + " needs a file name");
        } else if (a == "--listing") {
            listing = true;
        } else if ((got = wkvimage::optionvalue(argc, argv, i, {"--title"}, options.title))) {
            if (got < 0) return usageerror("option --title needs a text");
            options.havetitle = true;
        } else if ((got = wkvimage::optionvalue(argc, argv, i, {"--textarea"}, v))) {
            if (got < 0) return usageerror("option --textarea needs four numbers");
            int* t = options.area;
            // Catches anything behind the fourth number: 1,1,80,25x makes sscanf return 5 and
            // 1,1,80 makes it return 3, so only exactly four numbers give 4.
            char end;
            if (std::sscanf(v.c_str(), "%d,%d,%d,%d%c", &t[0], &t[1], &t[2], &t[3], &end) != 4)
                return usageerror("--textarea: expected LEFT,TOP,RIGHT,BOTTOM, not " + v);
            std::string bad = kvbasic::checkarea(t);
            if (!bad.empty()) return usageerror("--textarea: " + bad);
            options.havearea = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageerror("unknown option " + a + " (try --help)");
        } else if (haveinput) {
            return usageerror("more than one source file given (try --help)");
        } else {
            input = a;
            haveinput = true;
        }
    }
    if (!haveinput) return usageerror("no source file given (try --help)");
    // A title from the command line is refused when too long, while one made from the file name is
    // cut to 30 characters further down.
    if (options.havetitle && options.title.size() > 30) return usageerror("--title: longer than 30 characters");

    std::vector<uint8_t> bytes;
    if (!wkvimage::readfile(input, bytes, maxsource)) {
        // errno must be read before another call can change it; here it tells a file above
        // maxsource from one that cannot be read.
        if (errno == EFBIG) return error(input + ": longer than 16 MiB, which no BASIC source is");
        return error(input + ": cannot read: " + std::strerror(errno));
    }
    std::string source(bytes.begin(), bytes.end());
    if (output.empty()) output = withextension(input, ".EXE", ".exe");
    // havetitle stays false for a title made here, which lets the source's $TITLE win over it.
    // demo/GAME.BAS gives GAME; a leading dot is no extension, so .prog stays whole.
    if (!options.havetitle) {
        std::size_t slash = input.find_last_of('/');
        std::string name = input.substr(slash == std::string::npos ? 0 : slash + 1);
        std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
        options.title = name.substr(0, 30);
    }

    std::size_t dirend = input.find_last_of('/');
    if (dirend != std::string::npos) options.includedir = input.substr(0, dirend);
    kvbasic::Result r = kvbasic::compile(source, options);
    for (const kvbasic::Diagnostic& d : r.diags) std::cerr << kvbasic::formatdiagnostic(input, d) << "\n";
    // Warnings alone let the build go on. Nothing has been written yet, so a failed compilation
    // leaves an older program file as it was.
    if (!r.ok) return 1;

    // Remembered because launcherpath is filled in below: a launcher named with -l must be
    // readable, while the lack of the default one gives only a warning.
    bool defaultlauncher = launcherpath.empty();
    if (defaultlauncher) {
        // Beside kvbasic in a build folder, or where it is installed.
        launcherpath = besideself("kvstub");
        std::string installed = wkvimage::installedlauncher();
        if (access(launcherpath.c_str(), R_OK) != 0 && !installed.empty()) launcherpath = installed;
    }
    std::vector<uint8_t> launcher;
    std::string err;
    bool havelauncher = wkvimage::readlauncher(launcherpath, launcher, err);
    if (!havelauncher) {
        if (!defaultlauncher) return error(err);
        std::cerr << "kvbasic: warning: no launcher " << launcherpath
                  << " found; the program starts only through wkvlib12\n";
    }

    std::vector<uint8_t> file;
    if (!wkvasm::assemble(r.listing, file, err, havelauncher ? &launcher : nullptr)) {
        // The assembler names a line of the listing: name the source instead.
        int n = 0;
        std::size_t colon = err.find(": ");
        if (std::sscanf(err.c_str(), "line %d:", &n) == 1 && colon != std::string::npos) {
            kvbasic::Position at = kvbasic::sourceposition(r, n);
            if (at.line > 0) {
                std::cerr << kvbasic::formatdiagnostic(
                                 input, kvbasic::Diagnostic{at.line, at.col,
                                                            "the program does not fit a program image: " +
                                                                err.substr(colon + 2)})
                          << "\n";
                return 1;
            }
        }
        return error(input + ": the program does not fit a program image (" + err + ")");
    }
    if (listing) {
        std::string path = withextension(output, ".kvs", ".kvs");
        std::vector<uint8_t> text(r.listing.begin(), r.listing.end());
        if (!wkvimage::writefile(path, text)) return error(path + ": cannot write: " + std::strerror(errno));
    }
    if (!wkvimage::writefile(output, file)) return error(output + ": cannot write: " + std::strerror(errno));
    // Only a file with the launcher in front can be started by itself, so only that one gets the
    // execute bits.
    if (havelauncher) chmod(output.c_str(), 0755);
    // The line map beside the program, for run-time errors, the trace and kvdis --at.
    wkvimage::LineMap map;
    std::size_t slash = input.find_last_of('/');
    std::string mappath = wkvimage::linemappath(output);
    // The map is an aid and not part of the program: when none can be made, the exit status is
    // still 0. The program is already on disk if writing the map fails.
    if (makelinemap(r, input.substr(slash == std::string::npos ? 0 : slash + 1), map)) {
        std::string text = map.text();
        if (!wkvimage::writefile(mappath, std::vector<uint8_t>(text.begin(), text.end())))
            return error(mappath + ": cannot write: " + std::strerror(errno));
    }
    return 0;
}
