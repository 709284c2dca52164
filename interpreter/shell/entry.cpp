// The interpreter's command line: options (also from WKVLIB_OPTIONS), the
// program path, the backend and display, and the dumps at the end of a run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
    "  --terminal              show the program in this text terminal (chosen when no\n"
    "                          display can be opened and input and output are a terminal)\n"
    "  --headless              no window and no terminal (chosen when neither can be used)\n"
    "  --events FILE           input events script\n"
    "  --dump-screen FILE      at the end, write the 25 x 80 character screen as UTF-8\n"
    "  --screenshot FILE       at the end, write the client area as a PNG\n"
    "  --display WIDTHxHEIGHT  emulated display size (default 1024x768)\n"
    "  --clock \"YYYY-MM-DD HH:MM:SS\"  local time at start-up\n"
    "  --printer FILE          append printer output to FILE\n"
    "  --drive LETTER=DIR      map a drive letter to a directory\n"
    "  --com1 .. --com4 DEVICE serial device for COM1 to COM4\n"
    "  --help                  this text\n"
    "  --version               version information\n"
    "\n"
    "Options may also be given in the environment variable WKVLIB_OPTIONS.\n"
    "Exit status: 0, or the number of the error that stopped the program (modulo 256);\n"
    "128 + N when signal N (SIGTERM, SIGINT, SIGHUP) ended the run.\n";

// Splits text as a shell splits words, without running one: blanks separate
// words, quotes group them ('...' literally, "..." with \" \\ \$ \` escapes),
// a backslash outside quotes takes the next character literally.
static bool splitwords(const char* text, std::vector<std::string>& out) {
    std::string word;
    bool inword = false;
    for (const char* p = text; *p;) {
        char c = *p;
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

static bool parsedisplay(const std::string& s, int& w, int& h) {
    int a, b;
    char x, extra;
    if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// Applies the options in words; sets path when the program path is found.
// Returns -1 to go on, otherwise the exit status to end with.
static int parseoptions(const std::vector<std::string>& words, bool fromenv, std::string& path) {
    size_t i = 0;
    auto value = [&](const std::string& opt, std::string& out) {
        if (i + 1 >= words.size()) return false;
        out = words[++i];
        return true;
    };
    for (; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "--") {
            ++i;
            break;
        }
        if (w.size() < 2 || w[0] != '-') break;
        std::string v;
        if (w == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (w == "--version") {
            std::printf("wkvlib12 %s\n%s\n", WKV_VERSION, platformversion() ? platformversion() : "");
            return 0;
        } else if (w == "--headless") {
            options.headless = true;
        } else if (w == "--terminal") {
            options.terminal = true;
        } else if (w == "--events" || w == "--dump-screen" || w == "--screenshot" || w == "--display" ||
                   w == "--clock" || w == "--printer" || w == "--drive" || w == "--com1" || w == "--com2" ||
                   w == "--com3" || w == "--com4") {
            if (!value(w, v)) return usageerror("option '" + w + "' needs a value");
            if (w == "--events") options.events = v;
            else if (w == "--dump-screen") options.dumpscreen = v;
            else if (w == "--screenshot") options.screenshot = v;
            else if (w == "--display") {
                if (!parsedisplay(v, options.displayw, options.displayh))
                    return usageerror("bad display size '" + v + "' (WIDTHxHEIGHT expected)");
            } else if (w == "--clock") {
                options.clock = v;
            } else if (w == "--printer") {
                options.printer = v;
            } else if (w == "--drive") {
                options.drives.push_back(v);
            } else {
                options.com[w[5] - '1'] = v;
            }
        } else {
            return usageerror("unknown option '" + w + "'");
        }
    }
    if (i < words.size()) {
        if (fromenv) return usageerror("WKVLIB_OPTIONS holds more than options: '" + words[i] + "'");
        std::string p;
        for (size_t k = i; k < words.size(); ++k) {
            if (k > i) p += ' ';
            p += words[k];
        }
        path = p;
    }
    return -1;
}

// The character screen as the window shows it: the text-mode buttons over
// the cells they cover.
static void shownscreen(uint8_t shown[26][81]) {
    std::memcpy(shown, backdisplay, sizeof backdisplay);
    buttonsintoscreen(shown);
}

// The main window's text cells for a host that shows characters: the
// visible part of the screen in text mode; none in the graphics modes and
// while the program paints the window itself (ON PAINT), which the host
// shows from the pixels.
static bool textscreen(TextScreen& t) {
    if (screenmode != 0 || backflag != 0 || charxsize <= 0 || charysize <= 0) return false;
    static uint8_t shown[26][81];
    shownscreen(shown);
    // The visible window lies inside the 80 x 25 screen.
    t.cols = std::clamp(rightcol - leftcol + 1, 0, 80);
    t.rows = std::clamp(bottomrow - toprow + 1, 0, 25);
    t.cellwidth = charxsize;
    t.cellheight = charysize;
    t.cursorcol = currentcol - leftcol;
    t.cursorrow = currentrow - toprow;
    size_t n = size_t(std::max(t.cols, 0)) * size_t(std::max(t.rows, 0));
    t.chars.assign(n, ' ');
    t.text.assign(n, PALETTEINDEX(7));
    t.back.assign(n, PALETTEINDEX(0));
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) {
            int row = r + toprow, col = c + leftcol;
            if (row < 1 || row > 25 || col < 1 || col > 80) continue;
            size_t i = size_t(r) * size_t(t.cols) + size_t(c);
            t.chars[i] = shown[row][col];
            // The colour buffer holds the background index in its high
            // byte and the text index in its low byte.
            t.text[i] = PALETTEINDEX(WORD(backcolor[row][col] & 0xFF));
            t.back[i] = PALETTEINDEX(WORD(backcolor[row][col] >> 8));
        }
    return true;
}

int wkvmain(int argc, char** argv) {
    // Whatever an earlier run in this process left behind (tests) goes.
    shutdown();
    options = runoptions{};
    clearscript();
    cleanupreset();
    dumpsreset();

    std::string path;
    if (const char* env = std::getenv("WKVLIB_OPTIONS")) {
        std::vector<std::string> words;
        if (!splitwords(env, words)) return usageerror("unbalanced quotes in WKVLIB_OPTIONS");
        int r = parseoptions(words, true, path);
        if (r >= 0) return r;
    }
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    if (!args.empty() && !args[0].empty() && args[0][0] != '-') {
        // The launcher's form: the whole command line is the path.
        for (size_t k = 0; k < args.size(); ++k) path += (k ? " " : "") + args[k];
    } else {
        int r = parseoptions(args, false, path);
        if (r >= 0) return r;
    }
    if (path.empty()) return usageerror("no program given");
    if (path.size() >= sizeof estring) return usageerror("the program path is too long");

    // The settings other subsystems take from the command line; a run in
    // the same process as an earlier one (tests) starts from their defaults.
    if (options.clock.empty())
        resetclock();
    else if (!setclock(options.clock.c_str()))
        return usageerror("bad clock '" + options.clock + "' (\"YYYY-MM-DD HH:MM:SS\" expected)");
    cleardrives();
    for (const std::string& d : options.drives)
        if (!setdrivemapping(d.c_str())) return usageerror("bad drive mapping '" + d + "' (LETTER=DIR expected)");
    for (int n = 0; n < 4; ++n) setcomdevice(n + 1, options.com[n]);
    setprinter(options.printer.c_str(), path.c_str());

    if (!options.events.empty()) {
        std::string err;
        if (!loadscript(options.events, err)) return usageerror(options.events + ": " + err);
    }

    Settings s = settings();
    s.backend = options.headless ? Backend::headless : options.terminal ? Backend::terminal : Backend::automatic;
    s.screenwidth = options.displayw;
    s.screenheight = options.displayh;
    configure(s);
    options.headless = init() == Backend::headless;
    setwaithook(userwait);
    settextscreen(textscreen);

    catchstopsignals();
    int code = runexitstatus(WINMAIN(path.c_str(), SW_SHOWNORMAL));
    settextscreen(nullptr);
    setwaithook(nullptr);
    shutdown();
    releasestopsignals();
    stopsignal = 0;
    endfailure = 0;
    return code;
}

// ---- dumps at the end of a run --------------------------------------------------------

static bool dumpswritten = false;

void writedumps() {
    if (dumpswritten) return;
    dumpswritten = true;
    if (!options.dumpscreen.empty()) {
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
        std::ofstream f(options.dumpscreen, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f) std::fprintf(stderr, "wkvlib12: cannot write %s\n", options.dumpscreen.c_str());
    }
    if (!options.screenshot.empty()) {
        if (!savehWnd || !IsWindow(savehWnd) || !savescreenshot(savehWnd, options.screenshot))
            std::fprintf(stderr, "wkvlib12: cannot write %s\n", options.screenshot.c_str());
    }
}

void dumpsreset() { dumpswritten = false; }
