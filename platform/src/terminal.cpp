// The terminal backend: the main window shown in a text terminal through
// ncurses (its wide-character form, opened when a terminal run starts). A window whose program describes its
// text screen (settextscreen) is shown as character cells in the terminal's
// colours; any other picture is shown with half-block characters, two
// pixels a cell, scaled to fit. The menu bar takes a line of its own above
// the client area; drop-down menus and message boxes are drawn as text.
// Keys and mouse events are decoded by ncurses and reach the window as the
// sdl backend's do. The terminal is put back as it was whenever the run
// ends: normally, through a signal that closes it, or by a crash.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <clocale>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <unordered_map>

#include "dynamic.h"
#include "menus.h"

namespace plat {

namespace {

// ncurses is opened when a terminal run starts (dynamic.h), so the other
// runs never map it; the calls below read as usual.
#define WKV_CURSES_FUNCTIONS(X) \
  X(alloc_pair) X(beep) X(cbreak) X(clearok) X(curs_set) X(delscreen) X(doupdate) X(endwin) X(getmouse) \
  X(has_colors) X(intrflush) X(key_defined) X(keypad) X(mouseinterval) X(mousemask) X(newterm) X(nodelay) \
  X(noecho) X(nonl) X(set_escdelay) X(setcchar) X(start_color) X(tigetstr) X(wadd_wch) X(wget_wch) X(wmove) \
  X(wnoutrefresh)
WKV_CURSES_FUNCTIONS(WKV_FUNCTION_POINTER)
// Its variables: the screen's window, its size and the number of colours.
WINDOW** screenwindow = nullptr;
int* screencols = nullptr;
int* screenlines = nullptr;
int* screencolours = nullptr;

bool loadcurses() {
  static const bool loaded = openlibrary(
      "libncursesw.so.6", {WKV_CURSES_FUNCTIONS(WKV_FUNCTION_ENTRY) LibraryFunction{"stdscr", &screenwindow},
                           LibraryFunction{"COLS", &screencols}, LibraryFunction{"LINES", &screenlines},
                           LibraryFunction{"COLORS", &screencolours}});
  return loaded;
}
WINDOW* win() { return *screenwindow; }
int colours() { return *screencolours; }

constexpr uint64_t PRESENTMS = 33;  // at most about 30 pictures a second
constexpr int WAITSLICEMS = 100;    // longest sleep, so that signals are seen soon
constexpr uint64_t SIGNALCHECKMS = 200;  // how often handlers installed by others are looked for

uint64_t nowms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// ---- signals --------------------------------------------------------------------------
// A close signal (Ctrl+C, a kill, the terminal hanging up) only sets a flag:
// the next poll turns it into the close command, so that the program ends
// through its normal path, which restores the terminal. Close signals are
// taken only where nobody else handles them (the interpreter takes them
// over once the backend is open), and so that ncurses does not end the
// process on them itself. A fatal signal (a crash, or Ctrl+\ to quit)
// restores the terminal at once and then does what it did before: another
// handler's crash report, then the default action.
volatile std::sig_atomic_t closesignal = 0;
bool screenopen = false;
struct sigaction chained[NSIG];  // a fatal signal's action before ours

void restorescreen() {
  if (!screenopen) return;
  screenopen = false;
  endwin();
}

extern "C" void onclosesignal(int sig) { closesignal = sig; }

// Another handler of a close signal (the interpreter's) ends the run on the
// first one and may end the process at once on the next: from the second
// on, the terminal goes back first. The first also answers a message box
// that is waiting, so that the run can end.
struct sigaction wrappedclose[NSIG];
volatile std::sig_atomic_t closesseen = 0;

extern "C" void onwrappedclose(int sig, siginfo_t* info, void* context) {
  if (closesseen) restorescreen();
  closesseen = 1;
  const struct sigaction& w = wrappedclose[sig];
  if (w.sa_flags & SA_SIGINFO) {
    if (w.sa_sigaction) w.sa_sigaction(sig, info, context);
  } else if (w.sa_handler != SIG_DFL && w.sa_handler != SIG_IGN) {
    w.sa_handler(sig);
  }
}

extern "C" void onfatalsignal(int sig, siginfo_t* info, void* context) {
  restorescreen();
  struct sigaction before = chained[sig];
  sigaction(sig, &before, nullptr);
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
  } else {
    std::raise(sig);
  }
}

constexpr int closesignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int fatalsignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

struct SignalSet {
  std::vector<std::pair<int, struct sigaction>> taken;  // each signal with its action before
  void takeclose(int sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return;
    struct sigaction a {};
    a.sa_handler = onclosesignal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = 0;  // no SA_RESTART: a wait for input wakes up
    if (sigaction(sig, &a, nullptr) == 0) taken.emplace_back(sig, old);
  }
  void takefatal(int sig) {
    struct sigaction old {};
    if (sig >= NSIG || sigaction(sig, nullptr, &old) != 0) return;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    chained[sig] = old;
    struct sigaction a {};
    a.sa_sigaction = onfatalsignal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    if (sigaction(sig, &a, nullptr) == 0) taken.emplace_back(sig, old);
  }
  // Wraps the close signals' handlers that others installed since.
  void wrapothers() {
    for (int sig : closesignals) {
      struct sigaction now {};
      if (sigaction(sig, nullptr, &now) != 0) continue;
      bool function = (now.sa_flags & SA_SIGINFO) ? now.sa_sigaction != nullptr
                                                  : now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
      if (!function || ours(now)) continue;
      wrappedclose[sig] = now;
      struct sigaction a = now;
      a.sa_sigaction = onwrappedclose;
      a.sa_flags = (now.sa_flags | SA_SIGINFO) & ~SA_RESETHAND;
      if (sigaction(sig, &a, nullptr) == 0) taken.emplace_back(sig, now);
    }
  }
  static bool ours(const struct sigaction& a) {
    return (a.sa_flags & SA_SIGINFO) ? (a.sa_sigaction == onwrappedclose || a.sa_sigaction == onfatalsignal)
                                     : a.sa_handler == onclosesignal;
  }
  // Puts back what was there, where what is there now is still ours.
  void giveback() {
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      struct sigaction now {};
      if (sigaction(it->first, nullptr, &now) == 0 && ours(now)) sigaction(it->first, &it->second, nullptr);
    }
    taken.clear();
  }
};

// ---- keys ---------------------------------------------------------------------------------
struct KeyOf {
  int vk = 0;
  BYTE keystate = 0;
  int ch = -1;  // the character the key produces, -1 none
};

// The keys ncurses decodes, with the modifiers the terminal reports.
std::unordered_map<int, KeyOf> keytable() {
  std::unordered_map<int, KeyOf> t;
  struct Named {
    int vk;
    int plain, shifted;
    const char* name;  // of the modified forms in the terminal description: name2 to name8
  };
  static constexpr Named named[] = {
      {VK_UP, KEY_UP, KEY_SR, "kUP"},          {VK_DOWN, KEY_DOWN, KEY_SF, "kDN"},
      {VK_LEFT, KEY_LEFT, KEY_SLEFT, "kLFT"},  {VK_RIGHT, KEY_RIGHT, KEY_SRIGHT, "kRIT"},
      {VK_HOME, KEY_HOME, KEY_SHOME, "kHOM"},  {VK_END, KEY_END, KEY_SEND, "kEND"},
      {VK_PRIOR, KEY_PPAGE, KEY_SPREVIOUS, "kPRV"}, {VK_NEXT, KEY_NPAGE, KEY_SNEXT, "kNXT"},
      {VK_INSERT, KEY_IC, KEY_SIC, "kIC"},     {VK_DELETE, KEY_DC, KEY_SDC, "kDC"},
  };
  for (const Named& n : named) {
    t[n.plain] = KeyOf{n.vk, 0};
    t[n.shifted] = KeyOf{n.vk, KEY_SHIFT};
    // The xterm convention: suffix 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl,
    // 6 Ctrl+Shift, 7 Ctrl+Alt, 8 Ctrl+Shift+Alt.
    for (int suffix = 2; suffix <= 8; ++suffix) {
      std::string cap = n.name + std::to_string(suffix);
      char* seq = tigetstr(cap.c_str());
      if (!seq || seq == reinterpret_cast<char*>(-1)) continue;
      int code = key_defined(seq);
      if (code <= 0) continue;
      int bits = suffix - 1;
      BYTE ks = ((bits & 1) ? KEY_SHIFT : 0) | ((bits & 2) ? KEY_ALT : 0) | ((bits & 4) ? KEY_CONTROL : 0);
      t[code] = KeyOf{n.vk, ks};
    }
  }
  // Function keys: F13-F24 are Shift+F1-F12, F25-F36 Ctrl, F37-F48
  // Ctrl+Shift, F49-F60 Alt (the xterm convention).
  static constexpr BYTE groups[5] = {0, KEY_SHIFT, KEY_CONTROL, KEY_CONTROL | KEY_SHIFT, KEY_ALT};
  for (int g = 0; g < 5; ++g)
    for (int k = 0; k < 12; ++k) t[KEY_F(g * 12 + k + 1)] = KeyOf{VK_F1 + k, groups[g]};
  // The corners of a keypad in application mode are its movement keys.
  t[KEY_A1] = KeyOf{VK_HOME, 0};
  t[KEY_A3] = KeyOf{VK_PRIOR, 0};
  t[KEY_C1] = KeyOf{VK_END, 0};
  t[KEY_C3] = KeyOf{VK_NEXT, 0};
  t[KEY_BACKSPACE] = KeyOf{VK_BACK, 0, 8};
  t[KEY_ENTER] = KeyOf{VK_RETURN, 0, 13};
  t[KEY_BTAB] = KeyOf{VK_TAB, KEY_SHIFT, 9};
  return t;
}

// A character as the key that types it.
KeyOf keyofchar(int c) {
  switch (c) {
    case 13: return KeyOf{VK_RETURN, 0, 13};
    case 10: return KeyOf{VK_RETURN, KEY_CONTROL, 10};
    case 9: return KeyOf{VK_TAB, 0, 9};
    case 8:
    case 127: return KeyOf{VK_BACK, 0, 8};
    case 27: return KeyOf{VK_ESCAPE, 0, 27};
    case 0: return KeyOf{'2', KEY_CONTROL, 0};
    case 30: return KeyOf{'6', KEY_CONTROL, 30};
    case 28:
    case 29:
    case 31: return KeyOf{VK_OEM, KEY_CONTROL, c};
    default: break;
  }
  if (c >= 1 && c <= 26) return KeyOf{'A' + c - 1, KEY_CONTROL, c};
  if (c >= 'a' && c <= 'z') return KeyOf{c - 32, 0, c};
  if (c >= 'A' && c <= 'Z') return KeyOf{c, KEY_SHIFT, c};
  if (c >= '0' && c <= '9') return KeyOf{c, 0, c};
  if (c == ' ') return KeyOf{VK_SPACE, 0, c};
  return KeyOf{VK_OEM, 0, c};
}

// ---- cells ------------------------------------------------------------------------------------
struct Cell {
  uint32_t ch = ' ';
  int fg = 7, bg = 0;  // terminal colour numbers, -1 the terminal's own
  attr_t attr = A_NORMAL;
  bool operator==(const Cell&) const = default;
};

// The 16 console colours of the terminal are the static colours of the
// display in the terminal's order: black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones.
int ansislot(int k) { return k < 8 ? k : 240 + k; }

uint32_t distance(uint32_t a, uint32_t b) {
  int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
  int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
  int db = int(a & 0xFF) - int(b & 0xFF);
  return static_cast<uint32_t>(dr * dr * 3 + dg * dg * 4 + db * db * 2);
}

int nearestansi(uint32_t rgb) {
  int best = 0;
  uint32_t bestd = UINT32_MAX;
  for (int k = 0; k < 16; ++k) {
    uint32_t d = distance(rgb, display.rgb[ansislot(k)]);
    if (d < bestd) {
      bestd = d;
      best = k;
    }
  }
  return best;
}

// The nearest of the 240 colours a 256-colour terminal adds: the 6 x 6 x 6
// cube and the grey ramp.
int nearest256(uint32_t rgb) {
  static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
    return best;
  };
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int ri = level(r), gi = level(g), bi = level(b);
  uint32_t cube = (uint32_t(levels[ri]) << 16) | (uint32_t(levels[gi]) << 8) | uint32_t(levels[bi]);
  int grey = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
  uint32_t gv = static_cast<uint32_t>(8 + grey * 10);
  uint32_t greyrgb = (gv << 16) | (gv << 8) | gv;
  return distance(rgb, greyrgb) < distance(rgb, cube) ? 232 + grey : 16 + 36 * ri + 6 * gi + bi;
}

struct Terminal final : BackendImpl {
  SCREEN* screen = nullptr;
  SignalSet signals;
  std::unordered_map<int, KeyOf> keys;
  bool direct = false;  // the terminal takes colours as RGB values
  HostClock clock;  // the pacing of polls; pictures go out at this backend's own rate
  uint64_t lastsignalcheck = 0;
  bool inputgone = false;
  int cursorshown = -1;
  int viewx = 0, viewy = 0;  // the first cell shown of a text area larger than the terminal
  std::vector<Cell> frame, shown;
  int fw = 0, fh = 0;
  std::vector<std::string> boxes;  // the message boxes shown, repeated on stderr at the end
  std::vector<uint32_t> pixels;
  // The main window's last text screen (cols x rows code page 437 cells),
  // written to the normal screen at the end when the terminal has an
  // alternate one (otherwise the screen stays as it is anyway).
  int lastcols = 0, lastrows = 0;
  std::vector<uint8_t> lasttext;
  bool alternatescreen = false;

  // Where things are on the terminal, from the last picture.
  struct Layout {
    int top = 0;  // first line of the client area (1 under a menu bar)
    bool text = false;
    int ox = 0, oy = 0;            // text: the first cell shown
    int cellw = 8, cellh = 16;     // text: a cell in client pixels
    double scale = 1;              // picture: client pixels a column (and a half line)
    int width = 0, height = 0;     // terminal cells the client area takes
    std::vector<std::pair<int, int>> titles;  // menu bar titles: first and last column + 1
    int menux = 0, menuy = 0, menuw = 0, menuh = 0;  // the open drop-down menu's box
  } layout;

  ~Terminal() override {
    // The screen may be back already (the exit handler runs first when a
    // stopping error ends the process).
    restorescreen();
    if (screen && alternatescreen && settings().keeplastscreen) writelastscreen();
    if (screen) delscreen(screen);
    screen = nullptr;
    signals.giveback();
    for (const std::string& b : boxes) std::fprintf(stderr, "%s\n", b.c_str());
    std::fflush(stderr);
  }

  Backend kind() const override { return Backend::terminal; }
  bool showsfonts() const override { return false; }

  // ---- the screen left behind ---------------------------------------------------------------
  void keeptext(const TextScreen& t) {
    lastcols = t.cols;
    lastrows = t.rows;
    lasttext = t.chars;
  }
  void keepnotext() {
    lastcols = lastrows = 0;
    lasttext.clear();
  }
  // The kept rows down to the last one that is not blank, trailing blanks
  // removed, in the terminal's character set.
  void writelastscreen() {
    if (lastcols <= 0 || static_cast<size_t>(lastcols) * lastrows > lasttext.size()) return;
    std::vector<std::string> rows;
    size_t keep = 0;
    for (int r = 0; r < lastrows; ++r) {
      std::string row;
      size_t used = 0;
      std::mbstate_t st{};
      for (int c = 0; c < lastcols; ++c) {
        uint8_t b = lasttext[static_cast<size_t>(r) * lastcols + c];
        char mb[MB_LEN_MAX];
        size_t n = std::wcrtomb(mb, static_cast<wchar_t>(cp437codepoint(b)), &st);
        if (n == static_cast<size_t>(-1)) {
          mb[0] = '?';
          n = 1;
          st = std::mbstate_t{};
        }
        row.append(mb, n);
        if (b != ' ' && b != 0) used = row.size();
      }
      row.resize(used);
      rows.push_back(row);
      if (used) keep = rows.size();
    }
    for (size_t r = 0; r < keep; ++r) std::fprintf(stdout, "%s\n", rows[r].c_str());
    std::fflush(stdout);
  }

  // ---- colours --------------------------------------------------------------------------
  int colour(uint32_t rgb) const {
    // Direct colour numbers below 8 are the terminal's first eight colours,
    // not RGB: the darkest blues become the nearest RGB number above.
    if (direct) return std::max(static_cast<int>(rgb & 0xFFFFFF), 8);
    for (int k = 0; k < 16; ++k)
      if (display.rgb[ansislot(k)] == rgb && k < colours()) return k;
    if (colours() >= 256) return nearest256(rgb);
    return nearestansi(rgb);
  }

  Cell cell(uint32_t ch, uint32_t fgrgb, uint32_t bgrgb, attr_t attr = A_NORMAL) const {
    Cell c;
    c.ch = ch;
    c.attr = attr;
    if (!has_colors() || colours() < 8) {
      // Black and white: light backgrounds in reverse video.
      auto light = [](uint32_t v) { return ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) > 3 * 0x80; };
      c.fg = c.bg = -1;
      if (light(bgrgb) && !light(fgrgb)) c.attr ^= A_REVERSE;
      return c;
    }
    c.fg = colour(fgrgb);
    c.bg = colour(bgrgb);
    if (colours() < 16) {
      if (c.fg >= 8) {
        c.fg -= 8;
        c.attr |= A_BOLD;
      }
      if (c.bg >= 8) c.bg -= 8;
    }
    return c;
  }

  uint32_t slotrgb(int slot) const { return display.rgb[static_cast<uint8_t>(slot)]; }

  void put(int x, int y, const Cell& c) {
    if (x >= 0 && y >= 0 && x < fw && y < fh) frame[static_cast<size_t>(y) * fw + x] = c;
  }

  void puttext(int x, int y, const std::string& s, uint32_t fg, uint32_t bg, attr_t attr = A_NORMAL, int ul = -1) {
    for (size_t i = 0; i < s.size(); ++i)
      put(x + static_cast<int>(i), y,
          cell(cp437codepoint(static_cast<uint8_t>(s[i])), fg, bg, attr | (static_cast<int>(i) == ul ? A_UNDERLINE : 0)));
  }

  // ---- the picture ------------------------------------------------------------------------
  void menubar(Window* m) {
    layout.titles.clear();
    Menu* bar = checked(m->menu, Kind::menu);
    if (!bar) return;
    uint32_t white = slotrgb(255), black = slotrgb(0), navy = slotrgb(4), grey = slotrgb(248);
    for (int x = 0; x < fw; ++x) put(x, 0, cell(' ', black, white));
    int x = 0;
    std::vector<int> letters = accessletters(bar);
    for (size_t i = 0; i < bar->items.size(); ++i) {
      const MenuItem& it = bar->items[i];
      int ul = letters[i];
      std::string l(1, ' ');
      l += parselabel(it.text).text;
      l += ' ';
      bool open = (it.popup && state.openmenu == it.popup) || state.barselection == static_cast<int>(i);
      uint32_t fg = (it.flags & (MF_GRAYED | MF_DISABLED)) ? grey : open ? white : black;
      puttext(x, 0, l, fg, open ? navy : white, A_NORMAL, ul >= 0 ? ul + 1 : -1);
      layout.titles.emplace_back(x, x + static_cast<int>(l.size()));
      x += static_cast<int>(l.size());
    }
  }

  void textarea(const TextScreen& t, int avail) {
    layout.text = true;
    layout.cellw = std::max(t.cellwidth, 1);
    layout.cellh = std::max(t.cellheight, 1);
    bool small = t.cols > fw || t.rows > avail;
    int rows = small ? avail - 1 : avail;
    // A terminal too small for the text area shows the part around the
    // cursor: the part shown moves only as far as the cursor needs.
    auto follow = [](int& first, int cursor, int shown, int total) {
      if (cursor < first) first = cursor;
      if (cursor >= first + shown) first = cursor - shown + 1;
      first = std::clamp(first, 0, std::max(0, total - shown));
    };
    follow(viewx, t.cursorcol, fw, t.cols);
    follow(viewy, t.cursorrow, std::max(rows, 1), t.rows);
    layout.ox = viewx;
    layout.oy = viewy;
    layout.width = std::min(t.cols, fw);
    layout.height = std::min(t.rows, std::max(rows, 0));
    Window* m = state.main;
    const DeviceContext* dc = m->owndc;
    for (int y = 0; y < layout.height; ++y)
      for (int x = 0; x < layout.width; ++x) {
        size_t i = static_cast<size_t>(y + layout.oy) * t.cols + (x + layout.ox);
        if (i >= t.chars.size() || i >= t.text.size() || i >= t.back.size()) continue;
        put(x, layout.top + y,
            cell(cp437codepoint(t.chars[i]), slotrgb(resolve(dc, t.text[i])), slotrgb(resolve(dc, t.back[i]))));
      }
    // Buttons show over the cells they cover, in reverse video.
    for (const Window* c : m->children) {
      if (!c->visible) continue;
      int x0 = c->outer.left / layout.cellw - layout.ox, y0 = c->outer.top / layout.cellh - layout.oy;
      int x1 = (c->outer.right + layout.cellw - 1) / layout.cellw - layout.ox;
      int y1 = (c->outer.bottom + layout.cellh - 1) / layout.cellh - layout.oy;
      for (int y = std::max(y0, 0); y < std::min(y1, layout.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, layout.width); ++x)
          frame[static_cast<size_t>(layout.top + y) * fw + x].attr ^= A_REVERSE;
    }
    if (small) {
      char note[160];
      std::snprintf(note, sizeof note, " Terminal %dx%d: enlarge it to %dx%d to see all ", fw, fh, t.cols,
                    t.rows + layout.top);
      std::string s = note;
      s.resize(static_cast<size_t>(fw), ' ');
      puttext(0, fh - 1, s, slotrgb(0), slotrgb(251));
    }
  }

  // The picture with half blocks: the top and bottom half of every cell
  // are two pixels of the picture scaled to fit. A block of source pixels
  // takes its most frequent colour other than the picture's background,
  // so that thin lines and small text stay visible when scaled down.
  void picturearea(Window* m, int avail) {
    layout.text = false;
    plat::compose(m, false, pixels);
    int cw = clientwidth(m), ch = clientheight(m);
    if (cw <= 0 || ch <= 0 || avail <= 0 || pixels.size() < static_cast<size_t>(cw) * ch) {
      layout.width = layout.height = 0;
      return;
    }
    double s = std::max(double(cw) / fw, double(ch) / (2.0 * avail));
    s = std::max(s, 1e-3);
    layout.scale = s;
    layout.width = std::min(fw, static_cast<int>(cw / s + 0.999));
    layout.height = std::min(avail, static_cast<int>(ch / (2 * s) + 0.999));
    // The background: the most frequent colour of a sample.
    std::unordered_map<uint32_t, int> count;
    size_t stride = std::max<size_t>(1, pixels.size() / 4096);
    for (size_t i = 0; i < pixels.size(); i += stride) ++count[pixels[i]];
    uint32_t background = 0;
    int most = -1;
    for (const auto& [c, n] : count)
      if (n > most) {
        most = n;
        background = c;
      }
    auto sample = [&](int px, int py) {
      int x0 = static_cast<int>(px * s), x1 = std::max(x0 + 1, static_cast<int>((px + 1) * s));
      int y0 = static_cast<int>(py * s), y1 = std::max(y0 + 1, static_cast<int>((py + 1) * s));
      x1 = std::min(x1, cw);
      y1 = std::min(y1, ch);
      uint32_t seen[8];
      int seencount[8];
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          uint32_t c = pixels[static_cast<size_t>(y) * cw + x];
          if (c == background) continue;
          int k = 0;
          while (k < n && seen[k] != c) ++k;
          if (k == n) {
            if (n == 8) continue;
            seen[n] = c;
            seencount[n++] = 0;
          }
          ++seencount[k];
        }
      if (n == 0) return background;
      int best = 0;
      for (int k = 1; k < n; ++k)
        if (seencount[k] > seencount[best]) best = k;
      return seen[best];
    };
    for (int y = 0; y < layout.height; ++y)
      for (int x = 0; x < layout.width; ++x) {
        uint32_t upper = sample(x, 2 * y), lower = sample(x, 2 * y + 1);
        put(x, layout.top + y, upper == lower ? cell(' ', upper, lower) : cell(0x2580, upper, lower));
      }
  }

  void openmenu() {
    Menu* m = checked(state.openmenu, Kind::menu);
    layout.menuw = layout.menuh = 0;
    if (!m) return;
    int x = 0, y = layout.top;
    if (!state.sysmenuopen) {
      if (Menu* bar = state.main ? checked(state.main->menu, Kind::menu) : nullptr)
        for (size_t i = 0; i < bar->items.size() && i < layout.titles.size(); ++i)
          if (bar->items[i].popup == m) x = layout.titles[i].first;
    }
    int inner = 0;
    std::vector<std::string> texts;
    std::vector<int> uls = accessletters(m);
    for (const MenuItem& it : m->items) {
      MenuLabel label = parselabel(it.text);
      std::string l = label.text;
      if (!label.right.empty()) l += "   " + parselabel(label.right).text;
      texts.push_back(l);
      inner = std::max(inner, static_cast<int>(l.size()));
    }
    int w = inner + 4, h = static_cast<int>(m->items.size()) + 2;
    x = std::clamp(x, 0, std::max(0, fw - w));
    uint32_t white = slotrgb(255), black = slotrgb(0), navy = slotrgb(4), grey = slotrgb(248);
    auto line = [&](int row, uint32_t left, uint32_t fill, uint32_t right) {
      put(x, row, cell(left, black, white));
      for (int i = 1; i < w - 1; ++i) put(x + i, row, cell(fill, black, white));
      put(x + w - 1, row, cell(right, black, white));
    };
    line(y, 0x250C, 0x2500, 0x2510);
    for (size_t i = 0; i < m->items.size(); ++i) {
      int row = y + 1 + static_cast<int>(i);
      const MenuItem& it = m->items[i];
      if (it.flags & MF_SEPARATOR) {
        line(row, 0x251C, 0x2500, 0x2524);
        continue;
      }
      bool hi = static_cast<int>(i) == state.openselection;
      uint32_t fg = (it.flags & (MF_GRAYED | MF_DISABLED)) ? grey : hi ? white : black, bg = hi ? navy : white;
      line(row, 0x2502, ' ', 0x2502);
      std::string s(1, ' ');
      s += texts[i];
      s.resize(static_cast<size_t>(inner + 2), ' ');
      puttext(x + 1, row, s, fg, bg, A_NORMAL, uls[i] >= 0 ? uls[i] + 1 : -1);
    }
    line(y + h - 1, 0x2514, 0x2500, 0x2518);
    layout.menux = x;
    layout.menuy = y;
    layout.menuw = w;
    layout.menuh = h;
  }

  void composeframe() {
    fw = std::max(*screencols, 1);
    fh = std::max(*screenlines, 1);
    frame.assign(static_cast<size_t>(fw) * fh, cell(' ', slotrgb(7), slotrgb(0)));
    Window* m = state.main;
    layout = Layout{};
    if (!m || !m->visible) return;
    layout.top = checked(m->menu, Kind::menu) ? 1 : 0;
    menubar(m);
    int avail = fh - layout.top;
    TextScreen t;
    if (state.textscreen && state.textscreen(t) && t.cols > 0 && t.rows > 0) {
      textarea(t, avail);
      keeptext(t);
    } else {
      picturearea(m, avail);
      keepnotext();
    }
    openmenu();
  }

  void placecursor() {
    const CaretInfo& c = state.caret;
    int want = 0, x = 0, y = 0;
    if (c.owner && c.visible && GetFocus() && !state.openmenu && layout.width > 0) {
      POINT a = ClientOrigin(c.owner), o = state.main ? ClientOrigin(state.main) : POINT{};
      int px = c.x + a.x - o.x, py = c.y + a.y - o.y;
      if (layout.text) {
        x = px / layout.cellw - layout.ox;
        y = py / layout.cellh - layout.oy;
      } else {
        x = static_cast<int>(px / layout.scale);
        y = static_cast<int>(py / (2 * layout.scale));
      }
      if (x >= 0 && y >= 0 && x < layout.width && y < layout.height) want = 1;
      y += layout.top;
    }
    if (want != cursorshown) {
      curs_set(want);
      cursorshown = want;
    }
    if (want) wmove(win(), y, x);
  }

  void draw(int x, int y, const Cell& c) {
    wchar_t wch[2] = {static_cast<wchar_t>(c.ch), 0};
    int pair = 0;
    if (c.fg >= 0 && c.bg >= 0) {
      pair = alloc_pair(c.fg, c.bg);
      if (pair < 0) pair = 0;
    }
    cchar_t cc;
    setcchar(&cc, wch, c.attr, 0, &pair);
    wmove(win(), y, x);
    wadd_wch(win(), &cc);
  }

  void present() override {
    if (!screen) return;
    composeframe();
    bool all = shown.size() != frame.size();
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        size_t i = static_cast<size_t>(y) * fw + x;
        // The last cell of the screen is left alone: writing it scrolls
        // some terminals.
        if (x == fw - 1 && y == fh - 1) continue;
        if (all || !(shown[i] == frame[i])) draw(x, y, frame[i]);
      }
    shown = frame;
    placecursor();
    wnoutrefresh(win());
    doupdate();
    state.drawn = false;
    clock.lastpresent = nowms();
  }

  // ---- input ------------------------------------------------------------------------------------
  void key(const KeyOf& k, BYTE extra = 0) { injectkey(k.vk, k.ch, k.keystate | extra); }

  void character(wint_t wc, BYTE extra = 0) {
    int c = wc < 0x80 ? static_cast<int>(wc) : utf8tocp437(static_cast<uint32_t>(wc));
    if (c < 0) return;
    KeyOf k = keyofchar(c);
    if (c >= 0x80) k = KeyOf{VK_OEM, 0, c};
    key(k, extra);
  }

  void keycode(int code, BYTE extra = 0) {
    if (code == KEY_MOUSE) {
      MEVENT e;
      while (getmouse(&e) == OK) mouse(e);
      return;
    }
    if (code == KEY_RESIZE) {
      shown.clear();
      clearok(win(), TRUE);
      state.drawn = true;
      return;
    }
    auto it = keys.find(code);
    if (it != keys.end()) key(it->second, extra);
  }

  void readinput() {
    for (;;) {
      wint_t wc;
      int r = wget_wch(win(), &wc);
      if (r == ERR) break;
      if (r == KEY_CODE_YES) {
        keycode(static_cast<int>(wc));
      } else if (wc == 27) {
        // Escape followed at once by another key is that key with Alt.
        wint_t next;
        int r2 = wget_wch(win(), &next);
        if (r2 == ERR) character(27);
        else if (r2 == KEY_CODE_YES) keycode(static_cast<int>(next), KEY_ALT);
        else character(next, KEY_ALT);
      } else {
        character(wc);
      }
    }
  }

  void postmouse(UINT msg, int x, int y, mmask_t b) {
    MSG m;
    m.hwnd = state.main;
    m.message = msg;
    UINT mk = 0;
    if (b & BUTTON_SHIFT) mk |= MK_SHIFT;
    if (b & BUTTON_CTRL) mk |= MK_CONTROL;
    m.wParam = mk;
    m.lParam = MAKELPARAM(std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767));
    m.keystate = ((b & BUTTON_SHIFT) ? KEY_SHIFT : 0) | ((b & BUTTON_CTRL) ? KEY_CONTROL : 0) |
                 ((b & BUTTON_ALT) ? KEY_ALT : 0);
    postinput(m);
  }

  void mouse(const MEVENT& e) {
    Window* m = state.main;
    if (!m) return;
    mmask_t b = e.bstate;
    UINT msg = WM_MOUSEMOVE;
    if (b & BUTTON1_PRESSED) msg = WM_LBUTTONDOWN;
    else if (b & BUTTON1_RELEASED) msg = WM_LBUTTONUP;
    else if (b & BUTTON3_PRESSED) msg = WM_RBUTTONDOWN;
    else if (b & BUTTON3_RELEASED) msg = WM_RBUTTONUP;
    else if (b & BUTTON2_PRESSED) msg = WM_MBUTTONDOWN;
    else if (b & BUTTON2_RELEASED) msg = WM_MBUTTONUP;
    else if (!(b & REPORT_MOUSE_POSITION)) return;
    if (Menu* open = checked(state.openmenu, Kind::menu)) {
      // An open drop-down menu: a line of the box is that item; anywhere
      // else a press closes the menu.
      int item = e.y - layout.menuy - 1;
      bool inside = e.x >= layout.menux && e.x < layout.menux + layout.menuw && item >= 0 &&
                    item < static_cast<int>(open->items.size());
      if (inside) {
        POINT p = menuitempoint(open, item);
        postmouse(msg, state.openat.x + p.x, state.openat.y + p.y - menuheight(m), b);
      } else if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        postmouse(msg, -30000, -30000, b);
      }
      return;
    }
    if (layout.top && e.y == 0) {
      if (msg != WM_LBUTTONDOWN) return;
      for (size_t i = 0; i < layout.titles.size(); ++i)
        if (e.x >= layout.titles[i].first && e.x < layout.titles[i].second)
          PostMessage(m, WM_SYSCOMMAND, SC_MOUSEMENU, static_cast<LPARAM>(i));
      return;
    }
    int cx = e.x, cy = e.y - layout.top;
    if (cx < 0 || cy < 0 || cx >= layout.width || cy >= layout.height) return;
    int px, py;
    if (layout.text) {
      px = (cx + layout.ox) * layout.cellw + layout.cellw / 2;
      py = (cy + layout.oy) * layout.cellh + layout.cellh / 2;
    } else {
      px = static_cast<int>((cx + 0.5) * layout.scale);
      py = static_cast<int>((cy + 0.5) * 2 * layout.scale);
    }
    postmouse(msg, px, py, b);
  }

  void poll() override {
    if (closesignal) {
      closesignal = 0;
      injectclose();
    }
    if (screen) readinput();
    uint64_t now = nowms();
    clock.polled(now);
    if (now - lastsignalcheck >= SIGNALCHECKMS) {
      lastsignalcheck = now;
      signals.wrapothers();
    }
    if (state.drawn && now - clock.lastpresent >= PRESENTMS) present();
  }

  bool wait(int ms) override {
    if (state.drawn) present();
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = ::poll(&p, 1, std::clamp(ms, 0, WAITSLICEMS));
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN) && !inputgone) {
      // The terminal went away: end as the close box would.
      inputgone = true;
      injectclose();
    }
    poll();
    return !inputgone || !state.queue.empty();
  }

  void windowchanged(Window*) override { state.drawn = true; }
  void windowdestroyed(Window* w) override {
    // The program's last screen, as it is when its window goes (it may
    // not have been shown yet).
    TextScreen t;
    if (state.textscreen && state.textscreen(t) && t.cols > 0 && t.rows > 0)
      keeptext(t);
    else if (w->visible)
      keepnotext();
    shown.clear();
    state.drawn = true;
  }

  // A centred box with the caption on its frame, answered with Enter.
  void messagebox(const std::string& caption437, const std::string& text437) override {
    std::string caption = cp437toutf8(caption437.data(), caption437.size());
    std::string text = cp437toutf8(text437.data(), text437.size());
    boxes.push_back(caption + ": " + text);
    if (!screen) return;
    for (;;) {
      present();
      int maxw = std::max(fw - 6, 10);
      std::vector<std::wstring> wl(1);
      for (uint32_t cp : utf8codepoints(text)) {
        if (cp == '\n' || static_cast<int>(wl.back().size()) >= maxw) wl.emplace_back();
        if (cp != '\n') wl.back().push_back(static_cast<wchar_t>(cp));
      }
      std::wstring cap;
      for (uint32_t cp : utf8codepoints(caption)) cap.push_back(static_cast<wchar_t>(cp));
      std::wstring hint = L"[ OK: Enter ]";
      int inner = static_cast<int>(std::max(cap.size() + 2, hint.size()));
      for (const auto& l : wl) inner = std::max(inner, static_cast<int>(l.size()));
      int w = std::min(inner + 4, fw), h = std::min(static_cast<int>(wl.size()) + 4, fh);
      int x0 = (fw - w) / 2, y0 = (fh - h) / 2;
      Cell base = cell(' ', slotrgb(0), slotrgb(7));
      auto at = [&](int x, int y, wchar_t ch) {
        Cell c = base;
        c.ch = static_cast<uint32_t>(ch);
        draw(x0 + x, y0 + y, c);
      };
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          wchar_t ch = L' ';
          bool topb = y == 0, bottom = y == h - 1, left = x == 0, right = x == w - 1;
          if ((topb || bottom) && (left || right)) ch = topb ? (left ? 0x250C : 0x2510) : (left ? 0x2514 : 0x2518);
          else if (topb || bottom) ch = 0x2500;
          else if (left || right) ch = 0x2502;
          at(x, y, ch);
        }
      for (size_t i = 0; i < cap.size() && static_cast<int>(i) + 2 < w - 1; ++i) at(2 + static_cast<int>(i), 0, cap[i]);
      for (size_t l = 0; l < wl.size() && static_cast<int>(l) + 1 < h - 2; ++l)
        for (size_t i = 0; i < wl[l].size() && static_cast<int>(i) + 2 < w - 1; ++i)
          at(2 + static_cast<int>(i), 1 + static_cast<int>(l), wl[l][i]);
      for (size_t i = 0; i < hint.size(); ++i) at((w - static_cast<int>(hint.size())) / 2 + static_cast<int>(i), h - 2, hint[i]);
      curs_set(0);
      cursorshown = 0;
      wnoutrefresh(win());
      doupdate();
      // Wait for Enter, Space or Escape; a close signal or a lost terminal ends
      // the wait too.
      bool answered = false, redraw = false;
      while (!answered && !redraw) {
        if (closesignal || closesseen || inputgone) {
          answered = true;
          break;
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = ::poll(&p, 1, WAITSLICEMS);
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) inputgone = true;
        wint_t wc;
        int got;
        while ((got = wget_wch(win(), &wc)) != ERR) {
          if (got == KEY_CODE_YES && wc == KEY_RESIZE) redraw = true;
          else if (got == KEY_CODE_YES && wc == KEY_ENTER) answered = true;
          else if (got == KEY_CODE_YES && wc == KEY_MOUSE) {
            MEVENT e;
            while (getmouse(&e) == OK) {
            }
          } else if (got != KEY_CODE_YES && (wc == 13 || wc == 10 || wc == 27 || wc == ' ')) answered = true;
        }
      }
      shown.clear();
      state.drawn = true;
      if (answered) break;
    }
  }

  void beep() override {
    if (screen && settings().sound) plat::beep();
  }
};

}  // namespace

std::unique_ptr<BackendImpl> maketerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !loadcurses()) return nullptr;
  auto t = std::make_unique<Terminal>();
  // Taken before ncurses starts, so that it leaves these signals to us.
  for (int sig : closesignals) t->signals.takeclose(sig);
  for (int sig : fatalsignals) t->signals.takefatal(sig);
  closesignal = 0;
  closesseen = 0;
  // The characters go out as the terminal's multibyte text: the user's
  // character set, or UTF-8 where the environment names none.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  t->screen = newterm(nullptr, stdout, stdin);
  if (!t->screen) {
    t->signals.giveback();
    return nullptr;
  }
  screenopen = true;
  char* smcup = tigetstr("smcup");
  t->alternatescreen = smcup && smcup != reinterpret_cast<char*>(-1) && *smcup;
  char* cup = tigetstr("cup");
  if (!cup || cup == reinterpret_cast<char*>(-1)) {
    // A terminal that cannot place the cursor cannot show a screen.
    restorescreen();
    delscreen(t->screen);
    t->screen = nullptr;
    t->signals.giveback();
    return nullptr;
  }
  static bool atexitregistered = false;
  if (!atexitregistered) {
    atexitregistered = true;
    std::atexit(restorescreen);
  }
  cbreak();
  noecho();
  nonl();
  intrflush(win(), FALSE);
  keypad(win(), TRUE);
  nodelay(win(), TRUE);
  set_escdelay(25);
  if (has_colors()) start_color();
  t->direct = has_colors() && colours() >= 0x1000000;
  mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  mouseinterval(0);
  curs_set(0);
  t->cursorshown = 0;
  t->keys = keytable();
  t->clock.start(nowms());
  state.drawn = true;
  return t;
}

}  // namespace plat
