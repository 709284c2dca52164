// The interpreter's command line: options (also from WKVLIB_OPTIONS), the
// program path, the backend and display, and the dumps at the end of a run.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "shell/shell.h"

using namespace plat;


static const char usage[] =
    "Usage: wkvlib12 [OPTION]... PROGRAM\n"
    "Runs a compiled program (the launcher with its program image appended).\n"
    "Without options every argument, joined by single spaces, is the program path.\n"
    "\n"
    "  --backend NAME          where the program is shown: sdl (a window), terminal\n"
    "                          (this text terminal), headless (nowhere) or auto (the\n"
    "                          default: a window when a display opens, else the terminal\n"
    "                          when input and output are one, else headless)\n"
    "  --terminal              the same as --backend terminal\n"
    "  --headless              the same as --backend headless\n"
    "  --clear-at-end          in a terminal, leave nothing of the program's screen when it\n"
    "                          ends (default: its last text screen stays, as output does)\n"
    "  --events FILE           input events script\n"
    "  --dump-screen FILE      at the end, write the 25 x 80 character screen as UTF-8\n"
    "  --screenshot FILE       at the end, write the client area as a PNG\n"
    "  --display WIDTHxHEIGHT  emulated display size (default 1024x768)\n"
    "  --clock \"YYYY-MM-DD HH:MM:SS\"  local time at start-up\n"
    "  --printer FILE          append printer output to FILE\n"
    "  --drive LETTER=DIR      map a drive letter to a directory\n"
    "  --com1 .. --com4 DEVICE serial device for COM1 to COM4\n"
    "  --trace FILE            write a line for every statement started (|COMMAND pipes)\n"
    "  --trace-from OFFSET     begin the trace at the statement holding this run point\n"
    "  --trace-limit BYTES     end the trace after this many bytes (default 64M, 0: none)\n"
    "  --help                  this text\n"
    "  --version               version information\n"
    "\n"
    "Options may also be given in the environment variable WKVLIB_OPTIONS and in\n"
    "settings files, one a line: $XDG_CONFIG_HOME/wkvlib12/wkvlib12.conf (default\n"
    "~/.config/wkvlib12/wkvlib12.conf) and PROGRAM.conf beside the program (its\n"
    "path without extension). The command line and WKVLIB_OPTIONS override the\n"
    "program's file, which overrides the user's.\n"
    "Exit status: 0, or the number of the error that stopped the program (modulo 256);\n"
    "128 + N when signal N (SIGTERM, SIGINT, SIGHUP) ended the run.\n";

// Splits text as a shell splits words, without running one: blanks separate
// words, quotes group them ('...' literally, "..." with \" \\ \$ \` escapes),
// a backslash outside quotes takes the next character literally. With
// comments, a # that starts a word ends the text.
static bool splitwords(const char* text, std::vector<std::string>& out, bool comments = false) {
    std::string word;
    bool inword = false;
    for (const char* p = text; *p;) {
        char c = *p;
        if (c == '#' && comments && !inword) break;
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inword) out.push_back(word);
            word.clear();
            inword = false;
            ++p;
        } else if (c == '\'') {
            inword = true;
            ++p;
            while (*p && *p != '\'') word += *p++;
            if (!*p) return false;
            ++p;
        } else if (c == '"') {
            inword = true;
            ++p;
            while (*p && *p != '"') {
                if (*p == '\\' && p[1] && std::strchr("\"\\$`", p[1])) ++p;
                word += *p++;
            }
            if (!*p) return false;
            ++p;
        } else if (c == '\\') {
            inword = true;
            ++p;
            if (*p) word += *p++;
        } else {
            inword = true;
            word += c;
            ++p;
        }
    }
    if (inword) out.push_back(word);
    return true;
}

static int usageerror(const std::string& message) {
    std::fprintf(stderr, "wkvlib12: %s\nTry 'wkvlib12 --help' for more information.\n", message.c_str());
    return 2;
}

// A settings file that stops the run: a program started from a desktop has
// no standard error to read, so the message is also shown in a message box
// when there is a display (and the command line or WKVLIB_OPTIONS did not
// ask for the terminal or for no display).
static int settingserror(const std::string& message, bool box) {
    int r = usageerror(message);
    if (box) displaymessagebox("wkvlib12", message + "\n\nThe program was not started.");
    return r;
}

static bool parsedisplay(const std::string& s, int& w, int& h) {
    int a, b;
    char x, extra;
    if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

static const char* const valueoptions[] = {
    "--backend", "--events", "--dump-screen", "--screenshot", "--display", "--clock", "--printer", "--drive",
    "--com1", "--com2", "--com3", "--com4", "--trace", "--trace-from", "--trace-limit",
};

static bool takesvalue(const std::string& w) {
    for (const char* o : valueoptions)
        if (w == o) return true;
    return false;
}

// A byte count: digits with an optional K, M or G (powers of 1024).
static bool parsebytes(const std::string& s, uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0])) || errno) return false;
    int shift = 0;
    if (*end == 'K' || *end == 'k') shift = 10;
    else if (*end == 'M' || *end == 'm') shift = 20;
    else if (*end == 'G' || *end == 'g') shift = 30;
    if (shift) ++end;
    if (*end || v > (~0ULL >> shift)) return false;
    out = uint64_t(v) << shift;
    return true;
}

// Sets one option that takes a value; false with a message in err.
static bool setoption(const std::string& w, const std::string& v, std::string& err) {
    if (w == "--backend") {
        if (!parsebackend(v, shell.options.backend)) {
            err = "unknown backend '" + v + "' (one of " + backendnames() + ")";
            return false;
        }
    } else if (w == "--events") shell.options.events = v;
    else if (w == "--dump-screen") shell.options.dumpscreen = v;
    else if (w == "--screenshot") shell.options.screenshot = v;
    else if (w == "--display") {
        if (!parsedisplay(v, shell.options.displayw, shell.options.displayh)) {
            err = "bad display size '" + v + "' (WIDTHxHEIGHT expected)";
            return false;
        }
    } else if (w == "--clock") {
        shell.options.clock = v;
    } else if (w == "--printer") {
        shell.options.printer = v;
    } else if (w == "--drive") {
        shell.options.drives.push_back(v);
    } else if (w == "--trace") {
        shell.options.trace = v;
    } else if (w == "--trace-from") {
        char* end = nullptr;
        errno = 0;
        unsigned long n = std::strtoul(v.c_str(), &end, 0);
        if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0])) || *end || errno || n > 65535) {
            err = "bad run point '" + v + "' (0 to 65535 expected)";
            return false;
        }
        shell.options.tracefrom = long(n);
    } else if (w == "--trace-limit") {
        if (!parsebytes(v, shell.options.tracelimit)) {
            err = "bad byte count '" + v + "' (a number, optionally with K, M or G)";
            return false;
        }
    } else {
        shell.options.com[w[5] - '1'] = v;
    }
    return true;
}

// Where a list of words comes from: the command line, WKVLIB_OPTIONS, or a
// line of a settings file (one option, no program path, no --help).
enum class origin { commandline, environment, settings };

// Applies the options in words; sets path when the program path is found.
// Returns -1 to go on, 0 after --help or --version, 2 with a message in err.
static int parseoptions(const std::vector<std::string>& words, origin from, std::string& path, std::string& err) {
    size_t i = 0;
    for (; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "--" && from != origin::settings) {
            ++i;
            break;
        }
        if (w.size() < 2 || w[0] != '-') break;
        if (from == origin::settings && i > 0) {
            err = "more than one option on the line";
            return 2;
        }
        if (w == "--help" || w == "--version") {
            if (from == origin::settings) {
                err = "'" + w + "' is not a setting";
                return 2;
            }
            if (w == "--help") std::fputs(usage, stdout);
            else std::printf("wkvlib12 %s\n%s\n", WKV_VERSION, platformversion() ? platformversion() : "");
            return 0;
        } else if (w == "--headless") {
            shell.options.backend = Backend::headless;
        } else if (w == "--terminal") {
            shell.options.backend = Backend::terminal;
        } else if (w == "--clear-at-end") {
            shell.options.clearatend = true;
        } else if (takesvalue(w)) {
            if (i + 1 >= words.size()) {
                err = "option '" + w + "' needs a value";
                return 2;
            }
            if (!setoption(w, words[++i], err)) return 2;
        } else {
            err = "unknown option '" + w + "'";
            return 2;
        }
    }
    if (i < words.size()) {
        if (from != origin::commandline) {
            err = from == origin::environment ? "WKVLIB_OPTIONS holds more than options: '" + words[i] + "'"
                                              : "not an option: '" + words[i] + "'";
            return 2;
        }
        std::string p;
        for (size_t k = i; k < words.size(); ++k) {
            if (k > i) p += ' ';
            p += words[k];
        }
        path = p;
    }
    return -1;
}

// The environment's and the command line's options (the launcher's form:
// without options the whole command line is the path).
static int parsecommandline(const std::vector<std::string>& args, std::string& path, std::string& err) {
    if (const char* env = std::getenv("WKVLIB_OPTIONS")) {
        std::vector<std::string> words;
        if (!splitwords(env, words)) {
            err = "unbalanced quotes in WKVLIB_OPTIONS";
            return 2;
        }
        int r = parseoptions(words, origin::environment, path, err);
        if (r >= 0) return r;
    }
    if (!args.empty() && !args[0].empty() && args[0][0] != '-') {
        path.clear();
        for (size_t k = 0; k < args.size(); ++k) path += (k ? " " : "") + args[k];
        return -1;
    }
    return parseoptions(args, origin::commandline, path, err);
}

// Applies a settings file: one option per line as on the command line,
// blank lines and # comments ignored. A missing file is no error.
static int applysettings(const std::string& file, std::string& err) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT || errno == ENOTDIR) return -1;
        err = file + ": cannot read the settings file";
        return 2;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // A directory of that name opens but does not read: it is no settings
    // file, and saying nothing would hide that its options are not used.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        err = file + ": cannot read the settings file";
        return 2;
    }
    int lineno = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        std::string why, ignored;
        if (line.find('\0') != std::string::npos) why = "not a line of text";
        else if (!splitwords(line.c_str(), words, true)) why = "unbalanced quotes";
        else if (!words.empty() && parseoptions(words, origin::settings, ignored, why) < 0) why.clear();
        if (!why.empty()) {
            err = file + ": line " + std::to_string(lineno) + ": " + why;
            return 2;
        }
    }
    return -1;
}

// The per-user settings file and the one beside the program: the program's
// path without its extension, plus .conf.
static std::string usersettings() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/wkvlib12/wkvlib12.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/wkvlib12/wkvlib12.conf";
    return {};
}

static std::string programsettings(const std::string& program) {
    size_t slash = program.find_last_of('/');
    size_t dot = program.find_last_of('.');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string stem = dot != std::string::npos && dot > base ? program.substr(0, dot) : program;
    return stem + ".conf";
}

// The character screen as the window shows it: the text-mode buttons over
// the cells they cover.
static void shownscreen(uint8_t shown[26][81]) {
    std::memcpy(shown, console.backdisplay, sizeof console.backdisplay);
    buttonsintoscreen(shown);
}

// The main window's text cells for a host that shows characters: the
// visible part of the screen in text mode; none in the graphics modes and
// while the program paints the window itself (ON PAINT), which the host
// shows from the pixels.
static bool textscreen(TextScreen& t) {
    if (graphics.screenmode != 0 || graphics.backflag != 0 || console.charxsize <= 0 || console.charysize <= 0) return false;
    static uint8_t shown[26][81];
    shownscreen(shown);
    // The visible window lies inside the 80 x 25 screen.
    t.cols = std::clamp(console.rightcol - console.leftcol + 1, 0, 80);
    t.rows = std::clamp(console.bottomrow - console.toprow + 1, 0, 25);
    t.cellwidth = console.charxsize;
    t.cellheight = console.charysize;
    t.cursorcol = console.currentcol - console.leftcol;
    t.cursorrow = console.currentrow - console.toprow;
    size_t n = size_t(std::max(t.cols, 0)) * size_t(std::max(t.rows, 0));
    t.chars.assign(n, ' ');
    t.text.assign(n, PALETTEINDEX(7));
    t.back.assign(n, PALETTEINDEX(0));
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) {
            int row = r + console.toprow, col = c + console.leftcol;
            if (row < 1 || row > 25 || col < 1 || col > 80) continue;
            size_t i = size_t(r) * size_t(t.cols) + size_t(c);
            t.chars[i] = shown[row][col];
            // The colour buffer holds the background index in its high
            // byte and the text index in its low byte.
            t.text[i] = PALETTEINDEX(WORD(console.backcolor[row][col] & 0xFF));
            t.back[i] = PALETTEINDEX(WORD(console.backcolor[row][col] >> 8));
        }
    return true;
}

// Set once a run has started in this process: a later run (the tests, the
// benchmarks) starts from the state of a fresh process. The first run finds
// that state already and leaves the big tables' pages untouched.
static bool ranbefore = false;

int wkvmain(int argc, char** argv) {
    // Whatever an earlier run in this process left behind goes.
    shutdown();
    if (ranbefore) resetprocess();
    ranbefore = true;

    // The settings files come first, so that the program's file overrides
    // the user's and the environment and the command line override both;
    // the command line is read once before them to find the program.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    std::string path, err;
    int r = parsecommandline(args, path, err);
    if (r >= 0) return r == 2 ? usageerror(err) : r;
    if (!path.empty()) {
        bool box = shell.options.backend == Backend::automatic || shell.options.backend == Backend::sdl;
        shell.options = runoptions{};
        std::string user = usersettings(), own = programsettings(path);
        for (const std::string& file : {user, own}) {
            if (file.empty() || (file == own && file == path)) continue;
            if (applysettings(file, err) >= 0) return settingserror(err, box);
        }
        r = parsecommandline(args, path, err);
        if (r >= 0) return r == 2 ? usageerror(err) : r;
    }
    if (path.empty()) return usageerror("no program given");
    if (path.size() >= sizeof shell.estring) return usageerror("the program path is too long");

    // The settings other subsystems take from the command line; a run in
    // the same process as an earlier one (tests) starts from their defaults.
    if (shell.options.clock.empty())
        resetclock();
    else if (!setclock(shell.options.clock.c_str()))
        return usageerror("bad clock '" + shell.options.clock + "' (\"YYYY-MM-DD HH:MM:SS\" expected)");
    cleardrives();
    for (const std::string& d : shell.options.drives)
        if (!setdrivemapping(d.c_str())) return usageerror("bad drive mapping '" + d + "' (LETTER=DIR expected)");
    for (int n = 0; n < 4; ++n) setcomdevice(n + 1, shell.options.com[n]);
    setprinter(shell.options.printer.c_str(), path.c_str());

    if (!shell.options.events.empty()) {
        std::string err;
        if (!loadscript(shell.options.events, err)) return usageerror(shell.options.events + ": " + err);
    }
    if (!shell.options.trace.empty() && !traceopen(shell.options.trace, shell.options.tracefrom, shell.options.tracelimit))
        return usageerror("cannot open the trace \"" + shell.options.trace + "\"");


    Settings s = settings();
    s.backend = shell.options.backend;
    s.screenwidth = shell.options.displayw;
    s.screenheight = shell.options.displayh;
    s.keeplastscreen = !shell.options.clearatend;
    configure(s);
    init();
    setwaithook(userwait);
    settextscreen(textscreen);

    catchstopsignals();
    int code = runexitstatus(WINMAIN(path.c_str(), SW_SHOWNORMAL));
    settextscreen(nullptr);
    traceclose();
    setwaithook(nullptr);
    shutdown();
    releasestopsignals();
    stopsignal = 0;
    core.endfailure = 0;
    core.outputfailed = false;
    return code;
}

// ---- dumps at the end of a run --------------------------------------------------------

void writedumps() {
    if (shell.dumpswritten) return;
    shell.dumpswritten = true;
    if (!shell.options.dumpscreen.empty()) {
        std::string text;
        static uint8_t shown[26][81];
        shownscreen(shown);
        for (int r = 1; r <= 25; ++r) {
            std::string row;
            size_t keep = 0;
            for (int c = 1; c <= 80; ++c) {
                char b = char(shown[r][c] ? shown[r][c] : ' ');
                row += cp437toutf8(&b, 1);
                if (b != ' ') keep = row.size();
            }
            row.resize(keep);
            text += row;
            text += '\n';
        }
        // The write is checked at the close: a full device refuses only
        // the flush.
        errno = 0;
        std::FILE* f = std::fopen(shell.options.dumpscreen.c_str(), "wb");
        int err = errno;
        bool ok = f != nullptr;
        if (f) {
            ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
            err = errno;
            if (std::fclose(f) != 0 && ok) {
                ok = false;
                err = errno;
            }
        }
        if (!ok) reportoutputfailure("the screen dump \"" + shell.options.dumpscreen + "\"", err);
    }
    if (!shell.options.screenshot.empty()) {
        if (!graphics.savehWnd || !IsWindow(graphics.savehWnd) || !savescreenshot(graphics.savehWnd, shell.options.screenshot))
            std::fprintf(stderr, "wkvlib12: cannot write %s\n", shell.options.screenshot.c_str());
    }
}

