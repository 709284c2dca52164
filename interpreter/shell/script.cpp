// Event scripts: input for headless (and scripted windowed) runs, one event
// per line, turned into platform messages in file order.
#include <sys/stat.h>

#include <bitset>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "core/core.h"
#include "shell/shell.h"

using namespace plat;

namespace {

enum class ev { text, key, move, down, up, click, button, menu, syscommand, close, focusin, focusout, expose, wait, statements };

struct scriptevent {
    ev kind;
    int a = 0, b = 0, c = 0;      // key: vk, character, key state; mouse: button, x, y; codes; count
    std::vector<int> chars;       // text: code page 437 characters
    int line = 0;                 // in the script
};

std::vector<scriptevent> events;
std::string scriptname = "the event script";
size_t scriptpos = 0;
bool holding = false;      // a "statements" hold has started counting
unsigned heldbuttons = 0;  // MK_* bits of the mouse buttons the script holds down

// A script types like a person: the next key waits while the keyboard ring
// has no room for it, so that none is dropped. typed counts the characters
// of the current text line already sent.
size_t typed = 0;
bool lookingsoon = false;  // the pump was asked to look again at the next statement

// A button or menu event waits until the program has made a control with
// its code. The codes made so far in the run, and since when the current
// event has waited.
std::bitset<65536> controlsmade;
bool controlheld = false;
uint64_t controlheldsince = 0;
// How long such an event may wait for its control, in statements; a
// headless program that waits for the user without it ends the wait at once.
constexpr uint64_t maxcontrolwait = 10'000'000;

// Splits UTF-8 into code points (malformed bytes become U+FFFD).
std::vector<uint32_t> codepoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

int cp437of(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return int(cp);
    return utf8tocp437(cp);
}

bool parseint(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || errno != 0 || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

bool iequals(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// "key NAME": a named key or one printable character, with Ctrl+ and Shift+.
bool parsekey(std::string name, scriptevent& e, std::string& err) {
    BYTE state = 0;
    for (;;) {
        if (name.size() > 5 && iequals(name.substr(0, 5), "ctrl+")) {
            state |= KEY_CONTROL;
            name = name.substr(5);
        } else if (name.size() > 6 && iequals(name.substr(0, 6), "shift+")) {
            state |= KEY_SHIFT;
            name = name.substr(6);
        } else if (name.size() > 4 && iequals(name.substr(0, 4), "alt+")) {
            state |= KEY_ALT;
            name = name.substr(4);
        } else {
            break;
        }
    }
    struct named { const char* name; int vk; int ch; };
    static const named table[] = {
        {"Enter", VK_RETURN, 13}, {"Backspace", VK_BACK, 8}, {"Tab", VK_TAB, 9}, {"Escape", VK_ESCAPE, 27},
        {"Space", VK_SPACE, 32}, {"Home", VK_HOME, -1}, {"End", VK_END, -1}, {"PageUp", VK_PRIOR, -1},
        {"PageDown", VK_NEXT, -1}, {"Left", VK_LEFT, -1}, {"Right", VK_RIGHT, -1}, {"Up", VK_UP, -1},
        {"Down", VK_DOWN, -1}, {"Insert", VK_INSERT, -1}, {"Delete", VK_DELETE, -1}, {"Alt", VK_MENU, -1},
    };
    e.kind = ev::key;
    e.c = state;
    for (const auto& k : table) {
        if (iequals(name, k.name)) {
            e.a = k.vk;
            e.b = k.ch;
            return true;
        }
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n;
        if (parseint(name.substr(1), 1, 10, n)) {
            e.a = VK_F1 + n - 1;
            e.b = -1;
            return true;
        }
    }
    auto cps = codepoints(name);
    if (cps.size() == 1) {
        int ch = cp437of(cps[0]);
        if (ch > 32 && ch != 127) {
            int vk = VK_OEM;
            if (ch < 128 && std::isalnum(ch)) vk = std::toupper(ch);
            if (ch < 128 && std::isalpha(ch)) {
                if (state & KEY_CONTROL)
                    ch &= 0x1F;
                else if (state & KEY_SHIFT)
                    ch = std::toupper(ch);
            }
            e.a = vk;
            e.b = ch;
            return true;
        }
    }
    err = "unknown key '" + name + "'";
    return false;
}

bool parsebutton(const std::string& s, int& out) {
    if (s == "left") out = 0;
    else if (s == "right") out = 1;
    else if (s == "middle") out = 2;
    else return false;
    return true;
}

bool parseline(const std::string& line, scriptevent& e, std::string& err) {
    std::string word, rest;
    size_t sp = line.find_first_of(" \t");
    word = line.substr(0, sp);
    if (sp != std::string::npos) rest = line.substr(sp + 1);
    std::istringstream in(rest);
    std::vector<std::string> args;
    for (std::string a; in >> a;) args.push_back(a);
    auto need = [&](size_t n) {
        if (args.size() != n) {
            err = "'" + word + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
            return false;
        }
        return true;
    };
    constexpr int cmin = -32768, cmax = 32767;
    if (word == "text") {
        e.kind = ev::text;
        for (uint32_t cp : codepoints(rest)) {
            int ch = cp437of(cp);
            e.chars.push_back(ch < 0 ? '?' : ch);
        }
        return true;
    }
    if (word == "key") {
        if (!need(1)) return false;
        return parsekey(args[0], e, err);
    }
    if (word == "move" || word == "click") {
        if (!need(2)) return false;
        e.kind = word == "move" ? ev::move : ev::click;
        if (!parseint(args[0], cmin, cmax, e.b) || !parseint(args[1], cmin, cmax, e.c)) {
            err = "bad coordinates";
            return false;
        }
        return true;
    }
    if (word == "down" || word == "up") {
        if (!need(3)) return false;
        e.kind = word == "down" ? ev::down : ev::up;
        if (!parsebutton(args[0], e.a)) {
            err = "the button is left, right or middle";
            return false;
        }
        if (!parseint(args[1], cmin, cmax, e.b) || !parseint(args[2], cmin, cmax, e.c)) {
            err = "bad coordinates";
            return false;
        }
        return true;
    }
    if (word == "button" || word == "menu") {
        if (!need(1)) return false;
        e.kind = word == "button" ? ev::button : ev::menu;
        if (!parseint(args[0], 1, 65535, e.a)) {
            err = "bad code '" + args[0] + "'";
            return false;
        }
        return true;
    }
    if (word == "syscommand") {
        if (!need(1)) return false;
        e.kind = ev::syscommand;
        if (args[0] == "smaller-font") e.a = idsmallerfont;
        else if (args[0] == "larger-font") e.a = idlargerfont;
        else if (args[0] == "make-font-default") e.a = idmakefontdefault;
        else if (args[0] == "close") e.a = -1;
        else {
            err = "unknown system command '" + args[0] + "'";
            return false;
        }
        return true;
    }
    if (word == "focus") {
        if (!need(1)) return false;
        if (args[0] == "in") e.kind = ev::focusin;
        else if (args[0] == "out") e.kind = ev::focusout;
        else {
            err = "focus is 'in' or 'out'";
            return false;
        }
        return true;
    }
    if (word == "close" || word == "expose" || word == "wait") {
        if (!need(0)) return false;
        e.kind = word == "close" ? ev::close : word == "expose" ? ev::expose : ev::wait;
        return true;
    }
    if (word == "statements") {
        if (!need(1)) return false;
        e.kind = ev::statements;
        if (!parseint(args[0], 0, std::numeric_limits<int>::max(), e.a)) {
            err = "bad count '" + args[0] + "'";
            return false;
        }
        return true;
    }
    err = "unknown event '" + word + "'";
    return false;
}

bool menuitemchoosable(HMENU m, unsigned id, int depth) {
    if (!m || depth > 2) return false;
    for (const MenuItemInfo& it : GetMenuItems(m)) {
        if (it.flags & (MF_GRAYED | MF_DISABLED)) continue;
        if (it.popup) {
            if (menuitemchoosable(it.popup, id, depth + 1)) return true;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == id) {
            return true;
        }
    }
    return false;
}

constexpr UINT mousedown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT mouseup[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT mousebit[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

// True when a key that takes width entries of the keyboard ring would find
// room there, counting the keys and commands still on their way to it.
bool roomforkey(int width) {
    MSG m;
    if (PeekMessage(m, nullptr, WM_KEYDOWN, WM_SYSCHAR, PM_NOREMOVE | PM_NOYIELD) ||
        PeekMessage(m, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE | PM_NOYIELD))
        return false;
    return kbroom(width);
}

// The ring entries a key event or a control's code takes.
int keywidth(const scriptevent& e) { return e.kind == ev::key ? (e.b >= 0 ? 1 : 2) : (e.a < 1000 ? 1 : 2); }

// The pump runs the slow path, and so the script, again at the next
// statement: a held key or control is looked at again soon.
void looksoon() {
    lookingsoon = true;
    scriptholduntil = core.pumpcalls + 1;
    pumpwake();
}

// A button or menu event that cannot wait any longer for its control: the
// run ends as the close box ends it, with exit status 2.
void controlnevermade(const scriptevent& e, const char* why) {
    std::fprintf(stderr, "wkvlib12: %s: line %d: %s %d: the program has made no such %s %s\n", scriptname.c_str(),
                 e.line, e.kind == ev::button ? "button" : "menu", e.a, e.kind == ev::button ? "button" : "menu item",
                 why);
    if (core.endfailure == 0) core.endfailure = 2;
    scriptpos = events.size();
    controlheld = false;
    injectclose();
}

void post(const scriptevent& e) {
    switch (e.kind) {
    case ev::text:  // typed character by character in feedscript
        break;
    case ev::key:
        injectkey(e.a, e.b, BYTE(e.c));
        break;
    case ev::move:
        injectmouse(WM_MOUSEMOVE, e.b, e.c, heldbuttons);
        break;
    case ev::down:
        heldbuttons |= mousebit[e.a];
        injectmouse(mousedown[e.a], e.b, e.c, heldbuttons);
        break;
    case ev::up:
        heldbuttons &= ~mousebit[e.a];
        injectmouse(mouseup[e.a], e.b, e.c, heldbuttons);
        break;
    case ev::click:
        injectmouse(WM_LBUTTONDOWN, e.b, e.c, heldbuttons | MK_LBUTTON);
        injectmouse(WM_LBUTTONUP, e.b, e.c, heldbuttons);
        break;
    case ev::button:
        // Reported as the control reports a click: its identifier and its
        // window. A code whose control is gone is ignored.
        for (const auto& b : shell.mybuttons) {
            if (b.buttontype != 0 && b.hwndbutton && uint16_t(b.kbchar) == e.a) {
                PostMessage(graphics.savehWnd, WM_COMMAND, WPARAM(e.a), reinterpret_cast<LPARAM>(b.hwndbutton));
                break;
            }
        }
        break;
    case ev::menu:
        // Only an item that can be chosen: on the window's menu bar, in one
        // of its menus, and not greyed.
        if (menuitemchoosable(GetMenu(graphics.savehWnd), unsigned(e.a), 0))
            PostMessage(graphics.savehWnd, WM_COMMAND, WPARAM(e.a), 0);
        break;
    case ev::syscommand:
        if (e.a < 0) {
            injectclose();
        } else {
            // The font items are in the system menu in text mode only.
            for (const MenuItemInfo& it : GetMenuItems(GetSystemMenu(graphics.savehWnd, false)))
                if (it.id == unsigned(e.a) && !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))) {
                    PostMessage(graphics.savehWnd, WM_SYSCOMMAND, WPARAM(e.a), 0);
                    break;
                }
        }
        break;
    case ev::close:
        PostMessage(graphics.savehWnd, WM_CLOSE, 0, 0);
        break;
    case ev::focusin:
        injectfocus(true);
        break;
    case ev::focusout:
        injectfocus(false);
        break;
    case ev::expose:
        injectexpose();
        break;
    case ev::wait:
    case ev::statements:
        break;
    }
}

}  // namespace

uint64_t scriptholduntil = std::numeric_limits<uint64_t>::max();

namespace {
void resetscript() {
    events.clear();
    scriptname = "the event script";
    scriptpos = 0;
    holding = false;
    heldbuttons = 0;
    typed = 0;
    lookingsoon = false;
    controlsmade.reset();
    controlheld = false;
    scriptholduntil = std::numeric_limits<uint64_t>::max();
}
}  // namespace

bool parsescript(const std::string& text, std::string& err) {
    resetscript();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        if (line.rfind("text ", 0) != 0 && line.rfind("text\t", 0) != 0) {
            size_t last = line.find_last_not_of(" \t");
            line = line.substr(0, last + 1);
        }
        scriptevent e{};
        std::string why;
        if (!parseline(line, e, why)) {
            err = "line " + std::to_string(number) + ": " + why;
            events.clear();
            return false;
        }
        e.line = number;
        events.push_back(std::move(e));
    }
    return true;
}

bool loadscript(const std::string& path, std::string& err) {
    std::ifstream f(path, std::ios::binary);
    struct stat st;
    if (!f || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        err = "cannot read the event script";
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    if (!parsescript(s.str(), err)) return false;
    scriptname = path;
    return true;
}

void clearscript() { resetscript(); }

void scriptcontrolmade(unsigned code) { controlsmade.set(code & 0xFFFF); }

bool scriptactive() { return scriptpos < events.size(); }
bool scriptusedup() { return scriptpos >= events.size(); }

void feedscript(scriptstate state) {
    if (lookingsoon) {
        lookingsoon = false;
        scriptholduntil = std::numeric_limits<uint64_t>::max();
        pumpwake();
    }
    // Posting waits until the window exists.
    if (!graphics.savehWnd || !shell.bitready) return;
    while (scriptpos < events.size()) {
        const scriptevent& e = events[scriptpos];
        if (e.kind == ev::text) {
            // One character at a time, each once the ring has room for it.
            while (typed < e.chars.size()) {
                if (!roomforkey(1)) {
                    looksoon();
                    return;
                }
                injectchar(e.chars[typed++]);
            }
            typed = 0;
            state = scriptstate::running;
        } else if (e.kind == ev::key && !roomforkey(keywidth(e))) {
            looksoon();
            return;
        } else if ((e.kind == ev::button || e.kind == ev::menu) && !controlsmade.test(unsigned(e.a))) {
            // Not made yet: wait for it, within bounds.
            if (!controlheld) {
                controlheld = true;
                controlheldsince = core.pumpcalls;
            }
            if (state == scriptstate::blocked && detail::pending == 0 && activebackend() == Backend::headless)
                controlnevermade(e, "and waits for the user");
            else if (core.pumpcalls - controlheldsince > maxcontrolwait)
                controlnevermade(e, ("after " + std::to_string(maxcontrolwait) + " statements").c_str());
            return;
        } else if ((e.kind == ev::button || e.kind == ev::menu) && !roomforkey(keywidth(e))) {
            controlheld = false;
            looksoon();
            return;
        } else if (e.kind == ev::wait) {
            if (state == scriptstate::running || detail::pending != 0) return;
        } else if (e.kind == ev::statements) {
            if (!holding) {
                holding = true;
                scriptholduntil = core.pumpcalls + uint64_t(e.a);
                pumpwake();
            }
            // A program waiting for the user runs no statements: the hold
            // ends there too.
            if (core.pumpcalls < scriptholduntil && state != scriptstate::blocked) return;
            holding = false;
            scriptholduntil = std::numeric_limits<uint64_t>::max();
            pumpwake();
        } else {
            controlheld = false;
            post(e);
            // What was posted has to be taken first before a later wait
            // can count the program as waiting.
            state = scriptstate::running;
        }
        ++scriptpos;
    }
}
