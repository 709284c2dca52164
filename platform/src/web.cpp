// The browser backend (WebAssembly build): the main window's menu bar and
// client area are drawn into the page's canvas, which the page scales by a
// whole number. The page collects keyboard, mouse and focus events into a
// queue that every host poll empties into messages in their order. Waiting
// for input, a message box and the regular yields of a busy program return
// control to the browser (the module runs under Asyncify), so the page stays
// responsive and a waiting program takes no CPU.
//
// The page side is Module.wkvHost (web/host.js): present, resize, nextevent,
// wait, yield, messagebox, beep, cursor.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "internal.h"

// clang-format off
EM_JS(void, webresize, (int w, int h, const char* title, int visible), {
  Module.wkvHost.resize(w, h, UTF8ToString(title), visible != 0);
});
EM_JS(void, webpresent, (const uint8_t* rgba, int w, int h), {
  Module.wkvHost.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});
EM_JS(int, webnextevent, (int* out, char* code, int codesize), {
  const e = Module.wkvHost.nextevent();
  if (!e) return 0;
  for (let i = 0; i < 6; i++) HEAP32[(out >> 2) + i] = e.v[i] | 0;
  stringToUTF8(e.code || "", code, codesize);
  return 1;
});
EM_ASYNC_JS(void, webwait, (int ms), { await Module.wkvHost.wait(ms); });
EM_ASYNC_JS(void, webyield, (), { await Module.wkvHost.yield(); });
EM_ASYNC_JS(void, webmessagebox, (const char* caption, const char* text), {
  await Module.wkvHost.messagebox(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, webbeep, (), { Module.wkvHost.beep(); });
EM_JS(void, webcursor, (int shown), { Module.wkvHost.cursor(shown != 0); });
// clang-format on

namespace plat {

namespace {

// Event kinds and fields of the page's queue (web/host.js).
enum WebEvent { EV_KEY = 1, EV_MOUSE = 2, EV_FOCUS = 3, EV_CLOSE = 4, EV_EXPOSE = 5 };
constexpr int MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_ALTGR = 8, MOD_NUMLOCK = 16;
constexpr uint64_t YIELDMS = 12;  // a busy program gives the browser a turn this often

// Keys by KeyboardEvent.code: their virtual key, or their character.
struct KeyCode {
  const char* code;
  int value;
};
constexpr KeyCode keyvks[] = {
    {"Enter", VK_RETURN},         {"NumpadEnter", VK_RETURN},    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},              {"Escape", VK_ESCAPE},         {"Space", VK_SPACE},
    {"ArrowUp", VK_UP},           {"ArrowDown", VK_DOWN},        {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},     {"Home", VK_HOME},             {"End", VK_END},
    {"PageUp", VK_PRIOR},         {"PageDown", VK_NEXT},         {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},        {"ShiftLeft", VK_SHIFT},       {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},  {"ControlRight", VK_CONTROL},  {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},        {"Pause", VK_PAUSE},           {"CapsLock", VK_CAPITAL},
    {"NumpadMultiply", VK_MULTIPLY}, {"NumpadAdd", VK_ADD},      {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadDivide", VK_DIVIDE},
};
// The keypad without Num Lock: the movement keys, from Numpad0 to Numpad9.
constexpr int keypadnav[10] = {VK_INSERT, VK_END, VK_DOWN, VK_NEXT, VK_LEFT, 0, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
// The character of the main block's keys without modifiers (US layout).
constexpr KeyCode keychars[] = {
    {"Minus", '-'},     {"Equal", '='},       {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
    {"Semicolon", ';'}, {"Quote", '\''},      {"Backquote", '`'},   {"Comma", ','},        {"Period", '.'},
    {"Slash", '/'},     {"IntlBackslash", '<'},
};

bool startswith(const char* s, const char* prefix, size_t& rest) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(s, prefix, n) != 0) return false;
  rest = n;
  return true;
}

// The virtual key of a key by its position code; 0 for keys we do not know.
int vkof(const char* code, int ch, bool numlock) {
  size_t n = 0;
  if (startswith(code, "Key", n) && code[n] >= 'A' && code[n] <= 'Z' && !code[n + 1]) return code[n];
  if (startswith(code, "Digit", n) && code[n] >= '0' && code[n] <= '9' && !code[n + 1]) return code[n];
  if (startswith(code, "Numpad", n) && code[n] >= '0' && code[n] <= '9' && !code[n + 1])
    return numlock ? VK_NUMPAD0 + (code[n] - '0') : keypadnav[code[n] - '0'];
  if (std::strcmp(code, "NumpadDecimal") == 0) return numlock ? VK_DECIMAL : VK_DELETE;
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int f = std::atoi(code + 1);
    if (f >= 1 && f <= 12) return VK_F1 + f - 1;
  }
  for (const KeyCode& k : keyvks)
    if (std::strcmp(code, k.code) == 0) return k.value;
  if (ch >= 32) return VK_OEM;
  return 0;
}

int basecharof(const char* code, int ch) {
  size_t n = 0;
  if (startswith(code, "Key", n) && code[n] >= 'A' && code[n] <= 'Z' && !code[n + 1]) return code[n] - 'A' + 'a';
  if (startswith(code, "Digit", n) && code[n] >= '0' && code[n] <= '9' && !code[n + 1]) return code[n];
  for (const KeyCode& k : keychars)
    if (std::strcmp(code, k.code) == 0) return k.value;
  if (std::strcmp(code, "Space") == 0) return ' ';
  return ch >= 32 && ch < 127 ? ch : 0;
}

BYTE keystateof(int mods) {
  BYTE ks = 0;
  if (mods & MOD_SHIFT) ks |= KEY_SHIFT;
  // AltGr types characters: neither Ctrl nor Alt then.
  if (!(mods & MOD_ALTGR)) {
    if (mods & MOD_CTRL) ks |= KEY_CONTROL;
    if (mods & MOD_ALT) ks |= KEY_ALT;
  }
  return ks;
}

struct Web final : BackendImpl {
  HostClock clock;
  uint64_t lastyield = 0;
  int framew = 0, frameh = 0;
  bool shown = false;  // the main window exists and is on the page
  bool cursorshown = true;
  std::vector<uint32_t> frame;

  Backend kind() const override { return Backend::web; }

  static uint64_t now() { return static_cast<uint64_t>(emscripten_get_now()); }

  void windowchanged(Window* w) override {
    int fw = std::max(clientwidth(w), 1), fh = std::max(clientheight(w) + menuheight(w), 1);
    std::string title = cp437toutf8(w->title.data(), w->title.size());
    framew = fw;
    frameh = fh;
    shown = true;
    webresize(fw, fh, title.c_str(), w->visible);
    state.drawn = true;
  }

  // The page keeps the last picture: what the program drew last is shown
  // before the window goes.
  void windowdestroyed(Window*) override {
    if (state.drawn) present();
    shown = false;
  }

  void key(const int* v, const char* code) {
    bool down = v[1] != 0;
    int ch = v[2], mods = v[3];
    int vk = vkof(code, ch, mods & MOD_NUMLOCK);
    if (!vk) return;
    BYTE ks = keystateof(mods);
    MSG m = keymessage(vk, down, ks, basecharof(code, ch));
    // A printable key carries the character the page reports for it.
    if (down && m.translated < 0 && !(ks & (KEY_CONTROL | KEY_ALT)) && ch >= 32) m.translated = utf8tocp437(ch);
    postinput(m);
  }

  void mouse(const int* v) {
    static constexpr UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
                                        WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP};
    if (!state.main || v[1] < 0 || v[1] >= 7) return;
    UINT mk = 0;
    if (v[4] & 1) mk |= MK_LBUTTON;
    if (v[4] & 2) mk |= MK_RBUTTON;
    if (v[4] & 4) mk |= MK_MBUTTON;
    if (v[5] & MOD_SHIFT) mk |= MK_SHIFT;
    if (v[5] & MOD_CTRL) mk |= MK_CONTROL;
    postinput(mousemessage(messages[v[1]], v[2], v[3], mk, keystateof(v[5])));
  }

  void poll() override {
    int v[6];
    char code[32];
    while (webnextevent(v, code, sizeof code)) {
      switch (v[0]) {
        case EV_KEY: key(v, code); break;
        case EV_MOUSE: mouse(v); break;
        case EV_FOCUS: injectfocus(v[1] != 0); break;
        case EV_CLOSE: injectclose(); break;
        case EV_EXPOSE: injectexpose(); break;
        default: break;
      }
    }
    uint64_t t = now();
    clock.polled(t);
    bool wantcursor = state.cursorcount >= 0;
    if (wantcursor != cursorshown) {
      webcursor(wantcursor);
      cursorshown = wantcursor;
    }
    if (clock.presentdue(t)) present();
    if (t - lastyield >= YIELDMS) {
      webyield();
      lastyield = now();
    }
  }

  bool wait(int ms) override {
    if (!shown) return false;
    if (state.drawn) present();
    // Wake up in time for the caret's next blink.
    webwait(std::min<int>(ms, static_cast<int>(HostClock::BLINKMS / 2)));
    lastyield = now();
    poll();
    return shown;
  }

  void present() override {
    if (!shown || !state.main) return;
    composeframe(clock.blinkon && GetFocus() != nullptr, frame, framew, frameh);
    // 0xRRGGBB to the canvas's R, G, B, A bytes.
    for (uint32_t& c : frame) c = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    webpresent(reinterpret_cast<const uint8_t*>(frame.data()), framew, frameh);
    state.drawn = false;
    clock.lastpresent = now();
  }

  void messagebox(const std::string& caption, const std::string& text) override {
    present();
    webmessagebox(cp437toutf8(caption.data(), caption.size()).c_str(), cp437toutf8(text.data(), text.size()).c_str());
    lastyield = now();
  }

  void beep() override {
    if (settings().sound) webbeep();
  }
};

}  // namespace

std::unique_ptr<BackendImpl> makeweb() {
  auto b = std::make_unique<Web>();
  b->clock.start(Web::now());
  b->lastyield = Web::now();
  return b;
}

// Screenshots are the page's business (the canvas); no PNG files here.
bool savescreenshot(HWND, const std::string&, bool) { return false; }
bool saveframe(const std::string&) { return false; }

}  // namespace plat
