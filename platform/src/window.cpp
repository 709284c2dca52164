// Windows, the message queue, painting, focus, the caret, menus and the
// built-in button class.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "internal.h"

namespace plat {

namespace detail {
int pollcountdown = 1;
unsigned pending = 0;
}  // namespace detail

State state;
std::unique_ptr<BackendImpl> backendimpl;
int pollinterval = 64;

LRESULT buttonproc(HWND, UINT, WPARAM, LPARAM);

namespace {

Settings currentsettings;
Backend chosen = Backend::automatic;

constexpr int FRAME = 4;
constexpr int CAPTION = 20;
constexpr int MENUBAR = 18;
constexpr int MAXWINDOWSIDE = 8192;
constexpr BYTE KEY_HARDWARE = 0x80;    // the message came from the keyboard or mouse

Window* win(HWND h) { return checked(h, Kind::window); }
Menu* menuof(HMENU h) { return checked(h, Kind::menu); }

bool istoplevel(const Window* w) { return !(w->style & WS_CHILD) || !w->parent; }

Window* toplevel(Window* w) {
  while (w && !istoplevel(w)) w = w->parent;
  return w;
}

bool shown(const Window* w) {
  for (; w; w = w->parent)
    if (!w->visible) return false;
  return true;
}

uint8_t backgroundindex(const Window* w) {
  Brush* b = checked(w->background, Kind::brush);
  return b && !b->null ? resolve(nullptr, b->colour) : 255;
}

void sendsizemove(Window* w, bool move, bool size) {
  if (move) {
    POINT o = ClientOrigin(w);
    SendMessage(w, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
  }
  if (size && IsWindow(w)) SendMessage(w, WM_SIZE, 0, MAKELPARAM(clientwidth(w), clientheight(w)));
}

void resizeclient(Window* w) {
  w->client.resize(clientwidth(w), clientheight(w), backgroundindex(w));
}

void notifybackend(Window* w) {
  if (w && w == state.main && backendimpl) backendimpl->windowchanged(w);
}

Window* keytarget() { return state.focus && IsWindow(state.focus) ? state.focus : state.main; }

}  // namespace

// ---- settings and backends ----------------------------------------------------------------
void configure(const Settings& s) {
  currentsettings = s;
  currentsettings.screenwidth = std::clamp(s.screenwidth, 1, 32767);
  currentsettings.screenheight = std::clamp(s.screenheight, 1, 32767);
  currentsettings.scale = std::clamp(s.scale, 0, 16);
}

const Settings& settings() { return currentsettings; }

bool parsebackend(const std::string& name, Backend& out) {
  if (name == "sdl") out = Backend::sdl;
  else if (name == "headless") out = Backend::headless;
  else if (name == "terminal") out = Backend::terminal;
  else if (name == "auto" || name == "automatic") out = Backend::automatic;
  else return false;
  return true;
}

Backend init() {
  if (backendimpl) return backendimpl->kind();
  Backend want = currentsettings.backend;
#ifdef __EMSCRIPTEN__
  if (want == Backend::automatic || want == Backend::web) backendimpl = makeweb();
#else
  if (want == Backend::automatic) {
    const char* d = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((d && *d) || (wl && *wl)) backendimpl = makesdl();
    if (!backendimpl) backendimpl = maketerminal();
  } else if (want == Backend::sdl) {
    backendimpl = makesdl();
    if (!backendimpl) std::fprintf(stderr, "wkvlib12: no display could be opened; running headless\n");
  } else if (want == Backend::terminal) {
    backendimpl = maketerminal();
    if (!backendimpl)
      std::fprintf(stderr, "wkvlib12: no terminal to use (standard input and output must be one that TERM "
                           "describes); running headless\n");
  }
#endif
  if (!backendimpl) backendimpl = makeheadless();
  chosen = backendimpl->kind();
  for (Window* w : state.windows) notifybackend(w);
  return chosen;
}

Backend activebackend() { return backendimpl ? backendimpl->kind() : Backend::automatic; }

bool displaymessagebox(const std::string& caption, const std::string& text) {
#ifdef __EMSCRIPTEN__
  return false;
#else
  if (backendimpl) return false;
  const char* d = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if (!((d && *d) || (wl && *wl))) return false;
  backendimpl = makesdl();
  if (!backendimpl) return false;
  backendimpl->messagebox(caption, text);
  shutdown();
  return true;
#endif
}

BackendImpl* backend() {
  if (!backendimpl) init();
  return backendimpl.get();
}

void resetstock();

void shutdown() {
  while (!state.windows.empty()) {
    Window* w = state.windows.front();
    while (w->parent && IsWindow(w->parent)) w = w->parent;
    if (!DestroyWindow(w)) break;
  }
  std::vector<const Object*> all(liveobjects.begin(), liveobjects.end());
  for (const Object* o : all) delete o;
  liveobjects.clear();
  resetstock();
  backendimpl.reset();
  state = State{};
  detail::pending = 0;
  detail::pollcountdown = 1;
  displayinit();
}

void settextscreen(std::function<bool(TextScreen&)> source) { state.textscreen = std::move(source); }

void updatepending() {
  unsigned n = static_cast<unsigned>(state.queue.size()) + (state.quitpending ? 1u : 0u);
  for (const Window* w : state.windows)
    if (w->invalid && shown(w)) ++n;
  detail::pending = n;
}

// ---- metrics and system colours ----------------------------------------------------------------
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return currentsettings.screenwidth;
    case SM_CYSCREEN: return currentsettings.screenheight;
    case SM_CXFRAME:
    case SM_CYFRAME: return FRAME;
    case SM_CYCAPTION: return CAPTION;
    case SM_CYMENU: return MENUBAR;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    default: return 0;
  }
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_MENU: return RGB(255, 255, 255);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    default: return 0;
  }
}

int menuheight(const Window* w) { return w && istoplevel(w) && w->menu ? MENUBAR : 0; }

int clientwidth(const Window* w) {
  int cw = w->outer.right - w->outer.left;
  if (istoplevel(w)) cw -= 2 * FRAME;
  return std::clamp(cw, 0, MAXWINDOWSIDE);
}

int clientheight(const Window* w) {
  int ch = w->outer.bottom - w->outer.top;
  if (istoplevel(w)) ch -= CAPTION + menuheight(w) + 2 * FRAME;
  return std::clamp(ch, 0, MAXWINDOWSIDE);
}

// ---- classes ------------------------------------------------------------------------------------------
namespace {
const WNDCLASS* findclass(const char* name) {
  if (!name) return nullptr;
  for (size_t i = 0; i < state.classnames.size(); ++i)
    if (strcasecmp(state.classnames[i].c_str(), name) == 0) return &state.classes[i];
  if (strcasecmp(name, "BUTTON") == 0) {
    static WNDCLASS button{CS_OWNDC, buttonproc, nullptr, "BUTTON"};
    return &button;
  }
  return nullptr;
}
}  // namespace

bool RegisterClass(const WNDCLASS& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || !*wc.lpszClassName) return false;
  for (const std::string& n : state.classnames)
    if (strcasecmp(n.c_str(), wc.lpszClassName) == 0) return false;
  state.classnames.emplace_back(wc.lpszClassName);
  state.classes.push_back(wc);
  state.classes.back().lpszClassName = nullptr;  // the name lives in classnames
  return true;
}

bool UnregisterClass(const char* name) {
  if (!name) return false;
  for (size_t i = 0; i < state.classnames.size(); ++i)
    if (strcasecmp(state.classnames[i].c_str(), name) == 0) {
      state.classnames.erase(state.classnames.begin() + static_cast<long>(i));
      state.classes.erase(state.classes.begin() + static_cast<long>(i));
      return true;
    }
  return false;
}

// ---- windows ---------------------------------------------------------------------------------------------
void initdcstate(DeviceContext* dc);
void releasedcstate(DeviceContext* dc);

HWND CreateWindow(const char* classname, const char* title, DWORD style, int x, int y, int w, int h, HWND parent,
                  UINT id) {
  const WNDCLASS* wc = findclass(classname);
  Window* par = parent ? win(parent) : nullptr;
  if (!wc || (parent && !par)) return nullptr;
  if ((style & WS_CHILD) && !par) return nullptr;
  Window* wnd = newobject<Window>();
  wnd->classname = classname;
  wnd->proc = wc->lpfnWndProc;
  wnd->classstyle = wc->style;
  wnd->background = wc->hbrBackground;
  wnd->title = title ? title : "";
  wnd->style = style;
  wnd->parent = (style & WS_CHILD) ? par : nullptr;
  wnd->id = id;
  if (!(style & WS_CHILD)) {
    if (x == CW_USEDEFAULT) x = 16;
    if (y == CW_USEDEFAULT) y = 16;
    if (w == CW_USEDEFAULT) w = 640 + 2 * FRAME;
    if (h == CW_USEDEFAULT) h = 480 + CAPTION + 2 * FRAME;
  }
  w = std::clamp(w, 0, MAXWINDOWSIDE);
  h = std::clamp(h, 0, MAXWINDOWSIDE);
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  wnd->outer = RECT{x, y, x + w, y + h};
  resizeclient(wnd);
  wnd->owndc = newobject<DeviceContext>();
  wnd->owndc->window = wnd;
  initdcstate(wnd->owndc);
  state.windows.push_back(wnd);
  if (wnd->parent) wnd->parent->children.push_back(wnd);
  if (!wnd->parent && !state.main) state.main = wnd;
  wnd->invalid = true;
  wnd->erase = true;
  wnd->invalidrect = surfacerect(wnd->client);
  if (wnd == state.main) backend();
  notifybackend(wnd);
  SendMessage(wnd, WM_CREATE, 0, 0);
  if (!IsWindow(wnd)) return nullptr;
  sendsizemove(wnd, true, true);
  if (!IsWindow(wnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(wnd, SW_SHOW);
  updatepending();
  return IsWindow(wnd) ? wnd : nullptr;
}

bool DestroyWindow(HWND h) {
  Window* w = win(h);
  if (!w || w->destroying) return false;
  w->destroying = true;
  if (state.focus == w || (state.focus && IsChild(w, state.focus))) {
    Window* f = state.focus;
    state.focus = nullptr;
    if (IsWindow(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  SendMessage(w, WM_DESTROY, 0, 0);
  std::vector<Window*> kids = w->children;
  for (Window* c : kids) DestroyWindow(c);
  if (state.caret.owner == w) state.caret = CaretInfo{};
  if (Menu* m = menuof(w->menu)) {
    w->menu = nullptr;
    m->attached = nullptr;
    DestroyMenu(m);
  }
  if (Menu* m = menuof(w->sysmenu)) {
    w->sysmenu = nullptr;
    m->attached = nullptr;
    DestroyMenu(m);
  }
  if (w->parent) {
    auto& c = w->parent->children;
    c.erase(std::remove(c.begin(), c.end(), w), c.end());
  }
  state.windows.erase(std::remove(state.windows.begin(), state.windows.end(), w), state.windows.end());
  std::erase_if(state.queue, [&](const MSG& m) { return m.hwnd == w; });
  if (state.focus == w) state.focus = nullptr;
  if (w == state.main) {
    if (backendimpl) backendimpl->windowdestroyed(w);
    state.main = nullptr;
  }
  releasedcstate(w->owndc);
  freeobject(w->owndc);
  freeobject(w);
  updatepending();
  state.drawn = true;
  return true;
}

bool IsWindow(HWND h) { return win(h) != nullptr; }

bool ShowWindow(HWND h, int cmd) {
  Window* w = win(h);
  if (!w) return false;
  bool was = w->visible;
  w->visible = cmd != SW_HIDE;
  if (w->visible && !was) {
    InvalidateRect(w, nullptr, true);
    if (istoplevel(w) && w == state.main) SetFocus(w);
  } else if (!w->visible && was) {
    if (state.focus && (state.focus == w || IsChild(w, state.focus))) SetFocus(nullptr);
  }
  notifybackend(w);
  updatepending();
  state.drawn = true;
  return was;
}

bool IsWindowVisible(HWND h) {
  Window* w = win(h);
  return w && shown(w);
}

bool UpdateWindow(HWND h) {
  Window* w = win(h);
  if (!w) return false;
  if (w->invalid && shown(w)) SendMessage(w, WM_PAINT, 0, 0);
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (IsWindow(c)) UpdateWindow(c);
  return true;
}

bool SetWindowPos(HWND h, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = win(h);
  if (!w) return false;
  RECT o = w->outer;
  bool move = !(flags & SWP_NOMOVE), size = !(flags & SWP_NOSIZE);
  if (move) {
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    int ow = o.right - o.left, oh = o.bottom - o.top;
    o = RECT{x, y, x + ow, y + oh};
  }
  if (size) {
    cx = std::clamp(cx, 0, MAXWINDOWSIDE);
    cy = std::clamp(cy, 0, MAXWINDOWSIDE);
    o.right = o.left + cx;
    o.bottom = o.top + cy;
  }
  int oldw = w->client.w, oldh = w->client.h;
  w->outer = o;
  resizeclient(w);
  bool resized = oldw != w->client.w || oldh != w->client.h;
  if (resized && !(flags & SWP_NOREDRAW)) InvalidateRect(w, nullptr, true);
  notifybackend(w);
  if (flags & SWP_SHOWWINDOW) ShowWindow(w, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
  if (IsWindow(w)) sendsizemove(w, move, size);
  state.drawn = true;
  return true;
}

bool MoveWindow(HWND h, int x, int y, int cx, int cy, bool repaint) {
  return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

bool GetClientRect(HWND h, RECT& r) {
  Window* w = win(h);
  if (!w) return false;
  r = RECT{0, 0, w->client.w, w->client.h};
  return true;
}

bool GetWindowRect(HWND h, RECT& r) {
  Window* w = win(h);
  if (!w) return false;
  if (istoplevel(w)) {
    r = w->outer;
  } else {
    POINT p = ClientOrigin(w->parent);
    r = RECT{w->outer.left + p.x, w->outer.top + p.y, w->outer.right + p.x, w->outer.bottom + p.y};
  }
  return true;
}

POINT ClientOrigin(HWND h) {
  Window* w = win(h);
  if (!w) return POINT{};
  if (istoplevel(w)) return POINT{w->outer.left + FRAME, w->outer.top + FRAME + CAPTION + menuheight(w)};
  POINT p = ClientOrigin(w->parent);
  return POINT{p.x + w->outer.left, p.y + w->outer.top};
}

bool SetWindowText(HWND h, const char* text) {
  Window* w = win(h);
  if (!w) return false;
  w->title = text ? text : "";
  notifybackend(w);
  if (!istoplevel(w)) InvalidateRect(w, nullptr, true);
  return true;
}

int GetWindowText(HWND h, char* out, int size) {
  Window* w = win(h);
  if (!w || !out || size <= 0) return 0;
  int n = std::min<int>(static_cast<int>(w->title.size()), size - 1);
  std::memcpy(out, w->title.data(), n);
  out[n] = 0;
  return n;
}

HWND GetParent(HWND h) {
  Window* w = win(h);
  return w ? w->parent : nullptr;
}

bool IsChild(HWND parent, HWND h) {
  Window* p = win(parent);
  Window* w = win(h);
  if (!p || !w) return false;
  for (Window* q = w->parent; q; q = q->parent)
    if (q == p) return true;
  return false;
}

UINT GetDlgCtrlID(HWND h) {
  Window* w = win(h);
  return w ? w->id : 0;
}

HWND GetDlgItem(HWND parent, UINT id) {
  Window* p = win(parent);
  if (!p) return nullptr;
  for (Window* c : p->children)
    if (c->id == id) return c;
  return nullptr;
}

DWORD GetWindowStyle(HWND h) {
  Window* w = win(h);
  return w ? w->style : 0;
}

HWND mainwindow() { return state.main; }

// ---- device contexts of windows ---------------------------------------------------------------------
HDC GetDC(HWND h) {
  Window* w = win(h);
  return w ? w->owndc : nullptr;
}

int ReleaseDC(HWND h, HDC dc) {
  Window* w = win(h);
  return w && w->owndc == dc ? 1 : 0;
}

// ---- painting ----------------------------------------------------------------------------------------
bool InvalidateRect(HWND h, const RECT* r, bool erase) {
  Window* w = win(h);
  if (!w) return false;
  RECT all = surfacerect(w->client);
  RECT a = r ? intersect(*r, all) : all;
  if (rectempty(a)) return true;
  w->invalidrect = w->invalid ? unite(w->invalidrect, a) : a;
  w->invalid = true;
  w->erase = w->erase || erase;
  updatepending();
  return true;
}

bool ValidateRect(HWND h, const RECT* r) {
  Window* w = win(h);
  if (!w) return false;
  if (!w->invalid) return true;
  RECT& u = w->invalidrect;
  if (!r || (r->left <= u.left && r->top <= u.top && r->right >= u.right && r->bottom >= u.bottom)) {
    w->invalid = false;
    w->erase = false;
    u = RECT{};
  } else if (r->left <= u.left && r->right >= u.right) {
    // A full-width band: what is left is a band above or below it.
    if (r->top <= u.top && r->bottom > u.top) u.top = r->bottom;
    else if (r->bottom >= u.bottom && r->top < u.bottom) u.bottom = r->top;
    if (rectempty(u)) w->invalid = false;
  }
  updatepending();
  return true;
}

bool GetUpdateRect(HWND h, RECT* r, bool erase) {
  Window* w = win(h);
  if (!w) return false;
  if (r) *r = w->invalid ? w->invalidrect : RECT{};
  if (erase && w->invalid && w->erase) {
    w->erase = false;
    SendMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(w->owndc), 0);
  }
  return w->invalid;
}

HDC BeginPaint(HWND h, PAINTSTRUCT& ps) {
  Window* w = win(h);
  ps = PAINTSTRUCT{};
  if (!w) return nullptr;
  ps.hdc = w->owndc;
  ps.rcPaint = w->invalid ? w->invalidrect : RECT{};
  bool erase = w->invalid && w->erase;
  w->invalid = false;
  w->erase = false;
  w->invalidrect = RECT{};
  updatepending();
  if (erase) ps.fErase = SendMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(w->owndc), 0) == 0;
  return ps.hdc;
}

bool EndPaint(HWND h, const PAINTSTRUCT&) { return IsWindow(h); }

bool ClientToScreen(HWND h, POINT& p) {
  if (!IsWindow(h)) return false;
  POINT o = ClientOrigin(h);
  p.x += o.x;
  p.y += o.y;
  return true;
}

bool ScreenToClient(HWND h, POINT& p) {
  if (!IsWindow(h)) return false;
  POINT o = ClientOrigin(h);
  p.x -= o.x;
  p.y -= o.y;
  return true;
}

HWND SetCapture(HWND h) {
  Window* old = GetCapture();
  state.capture = win(h);
  return old;
}

bool ReleaseCapture() {
  state.capture = nullptr;
  return true;
}

HWND GetCapture() {
  if (state.capture && !IsWindow(state.capture)) state.capture = nullptr;
  return state.capture;
}

bool ScrollWindow(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip) {
  Window* w = win(h);
  if (!w) return false;
  RECT uncovered;
  ScrollDC(w->owndc, dx, dy, scroll, clip, &uncovered);
  if (!rectempty(uncovered)) InvalidateRect(w, &uncovered, true);
  return true;
}

// ---- focus, caret, cursor ------------------------------------------------------------------------------------
HWND SetFocus(HWND h) {
  Window* w = h ? win(h) : nullptr;
  if (h && !w) return nullptr;
  Window* old = state.focus && IsWindow(state.focus) ? state.focus : nullptr;
  if (old == w) return old;
  state.focus = w;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
  if (w && IsWindow(w) && state.focus == w) SendMessage(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return state.focus && IsWindow(state.focus) ? state.focus : nullptr; }

bool CreateCaret(HWND h, bool grey, int width, int height) {
  Window* w = win(h);
  if (!w) return false;
  state.caret = CaretInfo{};
  state.caret.owner = w;
  state.caret.grey = grey;
  state.caret.hidecount = 1;
  state.caret.width = std::clamp(width, 1, MAXWINDOWSIDE);
  state.caret.height = std::clamp(height, 1, MAXWINDOWSIDE);
  state.drawn = true;
  return true;
}

bool DestroyCaret() {
  if (!state.caret.owner) return false;
  state.caret = CaretInfo{};
  state.drawn = true;
  return true;
}

bool ShowCaret(HWND h) {
  CaretInfo& c = state.caret;
  if (!c.owner || (h && h != c.owner)) return false;
  if (c.hidecount > 0) --c.hidecount;
  c.visible = c.hidecount == 0;
  state.drawn = true;
  return true;
}

bool HideCaret(HWND h) {
  CaretInfo& c = state.caret;
  if (!c.owner || (h && h != c.owner)) return false;
  ++c.hidecount;
  c.visible = false;
  state.drawn = true;
  return true;
}

bool SetCaretPos(int x, int y) {
  CaretInfo& c = state.caret;
  if (!c.owner) return false;
  c.x = std::clamp(x, -32768, 32767);
  c.y = std::clamp(y, -32768, 32767);
  state.drawn = true;
  return true;
}

bool GetCaretPos(POINT& p) {
  if (!state.caret.owner) return false;
  p = POINT{state.caret.x, state.caret.y};
  return true;
}

CaretInfo GetCaretInfo() {
  if (state.caret.owner && !IsWindow(state.caret.owner)) state.caret = CaretInfo{};
  return state.caret;
}

int ShowCursor(bool show) {
  state.cursorcount += show ? 1 : -1;
  return state.cursorcount;
}

// ---- the message queue ---------------------------------------------------------------------------------------
bool PostMsg(const MSG& m) {
  if (m.hwnd && !IsWindow(m.hwnd)) return false;
  state.queue.push_back(m);
  updatepending();
  return true;
}

bool PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m;
  m.hwnd = h;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  return PostMsg(m);
}

void PostQuitMessage(int code) {
  state.quitpending = true;
  state.quitcode = code;
  updatepending();
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w || !w->proc) return 0;
  return w->proc(w, msg, wp, lp);
}

namespace {

bool matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

// Host focus changes become focus messages when they are taken; false when
// the change is already in effect and the message is dropped.
bool convertfocus(MSG& m, bool remove) {
  bool gained = m.wParam != 0;
  if (gained) {
    if (GetFocus() || !state.main || !shown(state.main)) return false;
    m.hwnd = state.main;
    m.message = WM_SETFOCUS;
    m.wParam = 0;
    if (remove) state.focus = state.main;
  } else {
    Window* f = GetFocus();
    if (!f) return false;
    m.hwnd = f;
    m.message = WM_KILLFOCUS;
    m.wParam = 0;
    if (remove) state.focus = nullptr;
  }
  m.lParam = 0;
  return true;
}

}  // namespace

bool PeekMessage(MSG& m, HWND filter, UINT min, UINT max, UINT flags) {
  if (--detail::pollcountdown <= 0) backend()->poll();
  if (detail::pending == 0) return false;
  const bool remove = flags & PM_REMOVE;
  for (auto it = state.queue.begin(); it != state.queue.end();) {
    MSG c = *it;
    if (c.message == WM_PLATFOCUS) {
      if (filter && filter != state.main) { ++it; continue; }
      MSG conv = c;
      if (!convertfocus(conv, remove)) {
        it = state.queue.erase(it);
        updatepending();
        continue;
      }
      if (!matches(conv, filter, min, max)) { ++it; continue; }
      if (remove) {
        state.queue.erase(it);
        // The window that became active is asked next to realise its palette.
        if (conv.message == WM_SETFOCUS) {
          MSG q;
          q.hwnd = state.main;
          q.message = WM_QUERYNEWPALETTE;
          state.queue.push_front(q);
        }
        updatepending();
      }
      m = conv;
      return true;
    }
    if (!matches(c, filter, min, max)) { ++it; continue; }
    if (remove) {
      state.queue.erase(it);
      updatepending();
      if (c.keystate & KEY_HARDWARE) state.keystate = c.keystate;
    }
    m = c;
    m.keystate &= KEY_SHIFT | KEY_CONTROL | KEY_ALT;
    return true;
  }
  if (state.quitpending && !filter && (min == 0 && max == 0)) {
    m = MSG{};
    m.message = WM_QUIT;
    m.wParam = static_cast<WPARAM>(state.quitcode);
    if (remove) {
      state.quitpending = false;
      updatepending();
    }
    return true;
  }
  if ((min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max)) {
    for (Window* w : state.windows) {
      if (!w->invalid || !shown(w)) continue;
      if (filter && w != filter && !IsChild(filter, w)) continue;
      m = MSG{};
      m.hwnd = w;
      m.message = WM_PAINT;
      return true;
    }
  }
  return false;
}

// The longest single wait for host input. Input, and the backend's own
// timers (the caret's blink), end it sooner; nothing else needs the loops
// around it to run while the user does nothing.
constexpr int HOSTWAITMS = 1000;

bool GetMessage(MSG& m, HWND filter, UINT min, UINT max) {
  for (;;) {
    if (PeekMessage(m, filter, min, max, PM_REMOVE)) return m.message != WM_QUIT;
    backend()->poll();
    if (detail::pending) continue;
    bool more = state.waithook ? state.waithook() : false;
    if (detail::pending) continue;
    if (backend()->wait(HOSTWAITMS)) continue;
    if (!more) {
      m = MSG{};
      m.message = WM_QUIT;
      return false;
    }
  }
}

void WaitMessage() {
  backend()->poll();
  if (detail::pending) return;
  if (state.waithook && state.waithook() && detail::pending) return;
  backend()->wait(HOSTWAITMS);
}

bool TranslateMessage(const MSG& m) {
  if ((m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) || m.translated < 0) return false;
  MSG c = m;
  c.message = m.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wParam = static_cast<WPARAM>(m.translated & 0xFF);
  c.translated = -1;
  if (c.hwnd && !IsWindow(c.hwnd)) return false;
  state.queue.push_front(c);  // the character comes right after its key
  updatepending();
  return true;
}

LRESULT DispatchMessage(const MSG& m) {
  if (m.message == WM_QUIT) return 0;
  return SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

int16_t GetKeyState(int vk) {
  BYTE bit = vk == VK_SHIFT ? KEY_SHIFT : vk == VK_CONTROL ? KEY_CONTROL : vk == VK_MENU ? KEY_ALT : 0;
  return (state.keystate & bit) ? static_cast<int16_t>(0x8000) : 0;
}

// ---- menus ---------------------------------------------------------------------------------------------------
namespace {

Menu* newmenu(bool popup) {
  Menu* m = newobject<Menu>();
  m->popup = popup;
  return m;
}

MenuItem* finditem(Menu* m, UINT item, UINT flags, Menu** owner = nullptr) {
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    return &m->items[item];
  }
  for (MenuItem& it : m->items) {
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner) *owner = m;
      return &it;
    }
    if (it.popup && menuof(it.popup))
      if (MenuItem* f = finditem(it.popup, item, flags, owner)) return f;
  }
  return nullptr;
}

void barchanged(Menu* m) {
  if (m && m->attached) state.drawn = true;
}

}  // namespace

HMENU CreateMenu() { return newmenu(false); }
HMENU CreatePopupMenu() { return newmenu(true); }

bool DestroyMenu(HMENU h) {
  Menu* m = menuof(h);
  if (!m) return false;
  if (Window* w = m->attached; w && IsWindow(w)) {
    if (w->menu == m) SetMenu(w, nullptr);
    if (w->sysmenu == m) w->sysmenu = nullptr;
  }
  if (state.openmenu == m) state.openmenu = nullptr;
  std::vector<Menu*> popups;
  for (MenuItem& it : m->items)
    if (it.popup) popups.push_back(it.popup);
  freeobject(m);
  for (Menu* p : popups) DestroyMenu(p);
  return true;
}

bool AppendMenu(HMENU h, UINT flags, UINT id, const char* text) {
  Menu* m = menuof(h);
  if (!m || (flags & MF_POPUP)) return false;
  MenuItem it;
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
  it.id = (flags & MF_SEPARATOR) ? 0 : id;
  if (!(flags & MF_SEPARATOR) && text) it.text = text;
  if (m->items.size() >= 1024) return false;
  m->items.push_back(std::move(it));
  barchanged(m);
  return true;
}

bool AppendMenu(HMENU h, UINT flags, HMENU popup, const char* text) {
  Menu* m = menuof(h);
  Menu* p = menuof(popup);
  if (!m || !p || p == m || m->items.size() >= 1024) return false;
  MenuItem it;
  it.flags = (flags & (MF_GRAYED | MF_DISABLED)) | MF_POPUP;
  it.popup = p;
  if (text) it.text = text;
  m->items.push_back(std::move(it));
  barchanged(m);
  return true;
}

int EnableMenuItem(HMENU h, UINT item, UINT flags) {
  Menu* m = menuof(h);
  MenuItem* it = finditem(m, item, flags);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  barchanged(m);
  return old;
}

int GetMenuItemCount(HMENU h) {
  Menu* m = menuof(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

bool SetMenu(HWND h, HMENU hm) {
  Window* w = win(h);
  Menu* m = hm ? menuof(hm) : nullptr;
  if (!w || !istoplevel(w) || (hm && (!m || m->popup))) return false;
  if (w->menu == m) return true;
  if (Menu* old = menuof(w->menu)) old->attached = nullptr;
  int oldh = clientheight(w);
  w->menu = m;
  if (m) m->attached = w;
  resizeclient(w);
  notifybackend(w);
  if (clientheight(w) != oldh) {
    InvalidateRect(w, nullptr, true);
    SendMessage(w, WM_SIZE, 0, MAKELPARAM(clientwidth(w), clientheight(w)));
  }
  state.drawn = true;
  return true;
}

HMENU GetMenu(HWND h) {
  Window* w = win(h);
  return w ? w->menu : nullptr;
}

bool DrawMenuBar(HWND h) {
  if (!IsWindow(h)) return false;
  state.drawn = true;
  return true;
}

HMENU GetSystemMenu(HWND h, bool revert) {
  Window* w = toplevel(win(h));
  if (!w) return nullptr;
  if (revert) {
    if (Menu* m = menuof(w->sysmenu)) {
      w->sysmenu = nullptr;
      m->attached = nullptr;
      DestroyMenu(m);
    }
    return nullptr;
  }
  if (!menuof(w->sysmenu)) {
    Menu* m = newmenu(true);
    m->attached = w;
    MenuItem close;
    close.id = static_cast<UINT>(SC_CLOSE);
    close.text = "&Close\tAlt+F4";
    m->items.push_back(close);
    w->sysmenu = m;
  }
  return w->sysmenu;
}

std::vector<MenuItemInfo> GetMenuItems(HMENU h) {
  std::vector<MenuItemInfo> out;
  Menu* m = menuof(h);
  if (!m) return out;
  for (const MenuItem& it : m->items) out.push_back(MenuItemInfo{it.flags, it.id, it.text, it.popup});
  return out;
}

bool SystemMenuOpen() { return state.sysmenuopen; }

// ---- menu drawing and the menu loop ------------------------------------------------------------------------
namespace {

constexpr int ITEMH = 20;
constexpr int SEPH = 8;
constexpr int PAD = 8;
constexpr uint8_t IBLACK = 0, IWHITE = 255, INAVY = 4, IGREY = 248;

std::string label(const std::string& t, std::string* right = nullptr) {
  size_t tab = t.find('\t');
  if (right) *right = tab == std::string::npos ? std::string() : t.substr(tab + 1);
  return tab == std::string::npos ? t : t.substr(0, tab);
}

// Shown text without '&' marks and the position of the underlined letter.
std::string unprefix(const std::string& t, int& ul) {
  std::string s;
  ul = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '&' && i + 1 < t.size()) {
      ++i;
      if (t[i] != '&' && ul < 0) ul = static_cast<int>(s.size());
    }
    s.push_back(t[i]);
  }
  return s;
}

SIZE menusize(const Menu* m) {
  const RealFont& f = systemfont();
  int w = 0, h = 2;
  for (const MenuItem& it : m->items) {
    if (it.flags & MF_SEPARATOR) {
      h += SEPH;
      continue;
    }
    std::string right;
    int ul;
    std::string l = unprefix(label(it.text, &right), ul);
    int tw = static_cast<int>(l.size() + (right.empty() ? 0 : right.size() + 3)) * f.width;
    w = std::max(w, tw);
    h += ITEMH;
  }
  return SIZE{std::min(w + 2 * PAD + 2, 4096), std::min(h, 8192)};
}

int menuhit(const Menu* m, int x, int y) {
  SIZE s = menusize(m);
  if (x < 0 || y < 0 || x >= s.cx || y >= s.cy) return -2;  // outside
  int top = 1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    int h = (m->items[i].flags & MF_SEPARATOR) ? SEPH : ITEMH;
    if (y >= top && y < top + h) return static_cast<int>(i);
    top += h;
  }
  return -1;
}

bool selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

void rendermenu(const Menu* m, int sel, Surface& s) {
  SIZE sz = menusize(m);
  s.resize(0, 0, 0);
  s.resize(sz.cx, sz.cy, IWHITE);
  const RealFont& f = systemfont();
  fillsurface(s, RECT{0, 0, sz.cx, 1}, IBLACK);
  fillsurface(s, RECT{0, sz.cy - 1, sz.cx, sz.cy}, IBLACK);
  fillsurface(s, RECT{0, 0, 1, sz.cy}, IBLACK);
  fillsurface(s, RECT{sz.cx - 1, 0, sz.cx, sz.cy}, IBLACK);
  int top = 1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.flags & MF_SEPARATOR) {
      fillsurface(s, RECT{1, top + SEPH / 2, sz.cx - 1, top + SEPH / 2 + 1}, IBLACK);
      top += SEPH;
      continue;
    }
    bool hi = static_cast<int>(i) == sel;
    RECT r{1, top, sz.cx - 1, top + ITEMH};
    if (hi) fillsurface(s, r, INAVY);
    uint8_t fg = (it.flags & (MF_GRAYED | MF_DISABLED)) ? IGREY : hi ? IWHITE : IBLACK;
    std::string right;
    int ul;
    std::string l = unprefix(label(it.text, &right), ul);
    int ty = top + (ITEMH - f.height) / 2;
    drawtextrun(s, r, PAD, ty, f, nullptr, l.data(), static_cast<int>(l.size()), fg, -1, ul, ul + 1);
    if (!right.empty())
      drawtextrun(s, r, sz.cx - PAD - static_cast<int>(right.size()) * f.width, ty, f, nullptr, right.data(),
                  static_cast<int>(right.size()), fg, -1);
    top += ITEMH;
  }
}

// The titles of a menu bar: their left and right edges.
std::vector<std::pair<int, int>> barlayout(const Menu* m) {
  std::vector<std::pair<int, int>> out;
  const RealFont& f = systemfont();
  int x = 0;
  for (const MenuItem& it : m->items) {
    int ul;
    std::string l = unprefix(label(it.text), ul);
    int w = static_cast<int>(l.size()) * f.width + 2 * PAD;
    out.emplace_back(x, x + w);
    x += w;
  }
  return out;
}

int moveselection(const Menu* m, int from, int step) {
  int n = static_cast<int>(m->items.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step + n) % n;
    if (selectable(m->items[i])) return i;
  }
  return -1;
}

// The next message for the menu loop; false when no input can come.
bool menuinput(MSG& m) {
  for (int idle = 0;; ++idle) {
    backend()->poll();
    if (!state.queue.empty()) {
      m = state.queue.front();
      state.queue.pop_front();
      updatepending();
      if (m.keystate & KEY_HARDWARE) state.keystate = m.keystate;
      return true;
    }
    // Keep the windows painted while the menu is open.
    for (Window* w : state.windows)
      if (w->invalid && shown(w)) {
        SendMessage(w, WM_PAINT, 0, 0);
        break;
      }
    if (!state.queue.empty()) continue;
    if (state.waithook) {
      if (state.waithook()) continue;
      if (!state.queue.empty()) continue;
    }
    if (!backend()->wait(HOSTWAITMS)) return false;
  }
}

// Runs a drop-down menu at (x, y) of the main window's frame (menu bar top
// left). Returns the chosen identifier, 0 when cancelled. With `step`, the
// Left and Right keys close the menu and report -1 or 1 there (the menu bar
// then opens the neighbouring menu).
UINT trackmenu(Window* w, Menu* m, int x, int y, bool system, int* step = nullptr) {
  if (!m || state.openmenu) return 0;
  state.openmenu = m;
  state.openat = POINT{x, y};
  state.openselection = moveselection(m, -1, 1);
  state.sysmenuopen = system;
  state.drawn = true;
  UINT result = 0;
  bool running = true;
  auto choose = [&](int i) {
    if (i >= 0 && i < static_cast<int>(m->items.size()) && selectable(m->items[i])) {
      result = m->items[i].id;
      running = false;
    }
  };
  while (running) {
    MSG msg;
    if (!menuinput(msg)) break;
    if (!menuof(m)) break;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        int vk = static_cast<int>(msg.wParam);
        if (step && (vk == VK_LEFT || vk == VK_RIGHT)) {
          *step = vk == VK_LEFT ? -1 : 1;
          running = false;
        } else if (vk == VK_UP) state.openselection = moveselection(m, state.openselection, -1);
        else if (vk == VK_DOWN) state.openselection = moveselection(m, state.openselection, 1);
        else if (vk == VK_RETURN) choose(state.openselection);
        else if (vk == VK_ESCAPE || vk == VK_MENU || vk == SYSMENU_KEY || vk == VK_F10 || vk == VK_SPACE) running = false;
        else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
          for (size_t i = 0; i < m->items.size(); ++i) {
            int ul;
            std::string l = unprefix(label(m->items[i].text), ul);
            if (ul >= 0 && std::toupper(static_cast<unsigned char>(l[ul])) == vk) {
              choose(static_cast<int>(i));
              break;
            }
          }
        }
        state.drawn = true;
        break;
      }
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN: {
        POINT c = ClientOrigin(msg.hwnd);
        POINT o = ClientOrigin(state.main);
        int fx = GET_X_LPARAM(msg.lParam) + c.x - o.x - x;
        int fy = GET_Y_LPARAM(msg.lParam) + c.y - o.y + menuheight(state.main) - y;
        int hit = menuhit(m, fx, fy);
        if (msg.message == WM_MOUSEMOVE) {
          if (hit >= 0 && selectable(m->items[hit])) state.openselection = hit;
        } else if (msg.message == WM_LBUTTONUP) {
          if (hit >= 0) choose(hit);
        } else if (hit == -2) {
          running = false;
        }
        state.drawn = true;
        break;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_RBUTTONUP:
        break;
      case WM_PLATFOCUS:
      case WM_SYSCOMMAND:
        // The window lost the focus or is being closed: close the menu and
        // leave the message for the program.
        state.queue.push_front(msg);
        updatepending();
        running = false;
        break;
      default:
        DispatchMessage(msg);
        break;
    }
  }
  state.openmenu = nullptr;
  state.openselection = -1;
  state.sysmenuopen = false;
  state.drawn = true;
  (void)w;
  return result;
}

void runsystemmenu(Window* w) {
  w = toplevel(w);
  if (!w || state.openmenu) return;
  Menu* m = menuof(GetSystemMenu(w, false));
  UINT id = 0;
  if (m && backend()->kind() == Backend::terminal) {
    // A terminal has no fonts to choose: it shows the standard items only,
    // without what the program appended after them.
    Menu* shown = newmenu(true);
    for (const MenuItem& it : m->items) {
      if (it.flags & MF_SEPARATOR) break;
      shown->items.push_back(it);
    }
    id = trackmenu(w, shown, 0, 0, true);
    DestroyMenu(shown);
  } else {
    id = trackmenu(w, m, 0, 0, true);
  }
  if (id && IsWindow(w)) PostMessage(w, WM_SYSCOMMAND, id, 0);
}

bool opensbar(const MenuItem& it) { return it.popup && menuof(it.popup) && selectable(it); }

// The next title from `from` in direction `step` that opens a menu, or -1.
int movetitle(const Menu* bar, int from, int step) {
  int n = static_cast<int>(bar->items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from + step * k) % n + n) % n;
    if (opensbar(bar->items[i])) return i;
  }
  return -1;
}

// The title whose underlined letter is `vk` (a letter or digit key), or -1.
int titleofmnemonic(const Menu* bar, int vk) {
  for (size_t i = 0; i < bar->items.size(); ++i) {
    int ul;
    std::string l = unprefix(label(bar->items[i].text), ul);
    if (ul >= 0 && std::toupper(static_cast<unsigned char>(l[ul])) == vk && opensbar(bar->items[i]))
      return static_cast<int>(i);
  }
  return -1;
}

// The menu bar's own loop, from title `index`: with `open` the title's menu
// is shown at once (a click on it, Alt and its letter); otherwise the title
// is only highlighted (Alt alone) and Left and Right move along the bar,
// Enter, Up and Down or a title's letter open a menu, Escape and Alt leave.
// In an open menu Left and Right go on to the neighbouring menu. A chosen
// item arrives at the window as WM_COMMAND with the item's identifier.
void runbarmenu(Window* w, int index, bool open = true) {
  Menu* bar = menuof(w->menu);
  if (!bar || index < 0 || index >= static_cast<int>(bar->items.size()) || state.openmenu) return;
  if (!opensbar(bar->items[index])) {
    if (open) return;
    index = movetitle(bar, index, 1);
    if (index < 0) return;
  }
  UINT id = 0;
  for (;;) {
    if (!menuof(bar) || menuof(w->menu) != bar || index >= static_cast<int>(bar->items.size())) break;
    if (open) {
      state.barselection = -1;
      int step = 0;
      auto layout = barlayout(bar);
      id = trackmenu(w, bar->items[index].popup, layout[index].first, MENUBAR, false, &step);
      if (id || step == 0 || !menuof(bar)) break;
      int next = movetitle(bar, index, step);
      if (next < 0) break;
      index = next;
      continue;
    }
    state.barselection = index;
    state.drawn = true;
    MSG msg;
    if (!menuinput(msg)) break;
    if (!IsWindow(w)) break;
    bool leave = false;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        int vk = static_cast<int>(msg.wParam);
        if (vk == VK_LEFT || vk == VK_RIGHT) {
          int next = movetitle(bar, index, vk == VK_LEFT ? -1 : 1);
          if (next >= 0) index = next;
        } else if (vk == VK_RETURN || vk == VK_DOWN || vk == VK_UP) {
          open = true;
        } else if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10 || vk == SYSMENU_KEY) {
          leave = true;
        } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
          int t = titleofmnemonic(bar, vk);
          if (t >= 0) {
            index = t;
            open = true;
          }
        }
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        // A click anywhere leaves the bar; a click on a title opens that
        // menu through the message the click posted.
        leave = true;
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        break;
      case WM_PLATFOCUS:
      case WM_SYSCOMMAND:
        // Focus lost, the window being closed or a title clicked: leave
        // the bar and let the message through.
        state.queue.push_front(msg);
        updatepending();
        leave = true;
        break;
      default:
        DispatchMessage(msg);
        break;
    }
    if (leave) break;
  }
  state.barselection = -1;
  state.drawn = true;
  if (id && IsWindow(w)) PostMessage(w, WM_COMMAND, id, 0);
}

}  // namespace

std::string menulabel(const std::string& text, int& ul) { return unprefix(label(text), ul); }

POINT menuitempoint(const Menu* m, int i) {
  int top = 1;
  for (int k = 0; m && k < static_cast<int>(m->items.size()); ++k) {
    int h = (m->items[k].flags & MF_SEPARATOR) ? SEPH : ITEMH;
    if (k == i) return POINT{PAD, top + h / 2};
    top += h;
  }
  return POINT{PAD, top};
}

bool composemenu(std::vector<uint32_t>& out, int& x, int& y, int& w, int& h) {
  Menu* m = menuof(state.openmenu);
  if (!m) return false;
  Surface s;
  rendermenu(m, state.openselection, s);
  out.resize(s.size());
  const uint8_t* px = s.data();
  for (size_t i = 0; i < s.size(); ++i) out[i] = display.rgb[px[i]];
  x = state.openat.x;
  y = state.openat.y;
  w = s.w;
  h = s.h;
  return true;
}

void composemenubar(Window* w, std::vector<uint32_t>& out) {
  out.clear();
  Menu* m = w ? menuof(w->menu) : nullptr;
  if (!m) return;
  Surface s;
  s.resize(clientwidth(w), MENUBAR, IWHITE);
  fillsurface(s, RECT{0, MENUBAR - 1, s.w, MENUBAR}, IBLACK);
  auto layout = barlayout(m);
  const RealFont& f = systemfont();
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    int ul;
    std::string l = unprefix(label(it.text), ul);
    bool open = (it.popup && state.openmenu == it.popup) || state.barselection == static_cast<int>(i);
    RECT r{layout[i].first, 0, layout[i].second, MENUBAR - 1};
    if (open) fillsurface(s, r, INAVY);
    uint8_t fg = (it.flags & (MF_GRAYED | MF_DISABLED)) ? IGREY : open ? IWHITE : IBLACK;
    drawtextrun(s, r, r.left + PAD, (MENUBAR - 1 - f.height) / 2, f, nullptr, l.data(), static_cast<int>(l.size()), fg, -1,
                ul, ul + 1);
  }
  out.resize(s.size());
  const uint8_t* px = s.data();
  for (size_t i = 0; i < s.size(); ++i) out[i] = display.rgb[px[i]];
}

// ---- default processing -----------------------------------------------------------------------------------
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) {
        if (Window* t = toplevel(w)) SendMessage(t, WM_CLOSE, 0, 0);
      } else if ((wp & 0xFFF0) == SC_KEYMENU) {
        runsystemmenu(w);
      } else if ((wp & 0xFFF0) == SC_MOUSEMENU) {
        if (Window* t = toplevel(w)) runbarmenu(t, static_cast<int>(lp));
      }
      return 0;
    case WM_SYSKEYDOWN: {
      int vk = static_cast<int>(wp);
      state.altalone = vk == VK_MENU;
      Window* t = toplevel(w);
      if (vk == VK_SPACE) runsystemmenu(w);
      else if (vk == VK_F1 + 3 && (lp & KF_ALTDOWN)) PostMessage(t, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (t && menuof(t->menu) && (lp & KF_ALTDOWN) && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
        // Alt and a title's underlined letter open that menu.
        int i = titleofmnemonic(menuof(t->menu), vk);
        if (i >= 0) runbarmenu(t, i);
      }
      return 0;
    }
    case WM_SYSKEYUP:
    case WM_KEYUP:
      // Alt pressed and released alone activates the menu bar.
      if (static_cast<int>(wp) == VK_MENU && state.altalone) {
        state.altalone = false;
        Window* t = toplevel(w);
        if (t && menuof(t->menu)) runbarmenu(t, 0, false);
      }
      return 0;
    case WM_KEYDOWN:
      state.altalone = static_cast<int>(wp) == VK_MENU;
      if (static_cast<int>(wp) == SYSMENU_KEY) runsystemmenu(w);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(w, ps);
      EndPaint(w, ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      Brush* b = checked(w->background, Kind::brush);
      if (!b) return 0;
      RECT r = surfacerect(w->client);
      FillRect(w->owndc, r, b);
      return 1;
    }
    default:
      return 0;
  }
}

// ---- the built-in button class -------------------------------------------------------------------------------
namespace {

void paintbutton(Window* w) {
  if (!IsWindow(w)) return;
  HDC dc = w->owndc;
  Window* parent = w->parent;
  RECT r = surfacerect(w->client);
  DWORD type = w->style & BS_TYPEMASK;
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlID = w->id;
    dis.itemState = w->highlight ? ODS_SELECTED : 0;
    dis.hwndItem = w;
    dis.hDC = dc;
    dis.rcItem = r;
    if (parent) SendMessage(parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SelectObject(dc, GetStockFont(SYSTEM_FONT));
  HBRUSH bg = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(w)))
                     : nullptr;
  if (!IsWindow(w)) return;
  SetBkMode(dc, TRANSPARENT);
  Surface& s = w->client;
  auto idx = [&](COLORREF c) { return resolve(w->owndc, c); };
  if (type == BS_PUSHBUTTON) {
    fillsurface(s, r, idx(GetSysColor(COLOR_BTNFACE)));
    uint8_t black = idx(0), light = idx(GetSysColor(COLOR_BTNHIGHLIGHT)), dark = idx(GetSysColor(COLOR_BTNSHADOW));
    if (w->highlight) std::swap(light, dark);
    fillsurface(s, RECT{1, 0, r.right - 1, 1}, black);
    fillsurface(s, RECT{1, r.bottom - 1, r.right - 1, r.bottom}, black);
    fillsurface(s, RECT{0, 1, 1, r.bottom - 1}, black);
    fillsurface(s, RECT{r.right - 1, 1, r.right, r.bottom - 1}, black);
    fillsurface(s, RECT{1, 1, r.right - 2, 2}, light);
    fillsurface(s, RECT{1, 1, 2, r.bottom - 2}, light);
    fillsurface(s, RECT{2, r.bottom - 2, r.right - 1, r.bottom - 1}, dark);
    fillsurface(s, RECT{r.right - 2, 2, r.right - 1, r.bottom - 1}, dark);
    RECT t{r.left + (w->highlight ? 1 : 0), r.top + (w->highlight ? 1 : 0), r.right, r.bottom};
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, w->title.data(), static_cast<int>(w->title.size()), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    if (Brush* b = checked(bg, Kind::brush))
      FillRect(dc, r, b);
    else
      fillsurface(s, r, idx(GetSysColor(COLOR_WINDOW)));
    int d = std::min(12, std::max(0, r.bottom - 2));
    int cy = (r.bottom - d) / 2;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
    HPEN oldpen = SelectObject(dc, pen);
    HBRUSH oldbrush = SelectObject(dc, face);
    Ellipse(dc, 0, cy, d, cy + d);
    if (w->check) {
      HBRUSH dot = CreateSolidBrush(GetTextColor(dc));
      SelectObject(dc, dot);
      Ellipse(dc, 3, cy + 3, d - 3, cy + d - 3);
      SelectObject(dc, face);
      DeleteObject(dot);
    }
    SelectObject(dc, oldpen);
    SelectObject(dc, oldbrush);
    DeleteObject(pen);
    DeleteObject(face);
    RECT t{d + 4, 0, r.right, r.bottom};
    DrawText(dc, w->title.data(), static_cast<int>(w->title.size()), t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  SetBkMode(dc, OPAQUE);
  state.drawn = true;
}

}  // namespace

LRESULT buttonproc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(w, ps);
      paintbutton(w);
      EndPaint(w, ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(w);
      if (!IsWindow(w)) return 0;
      w->pressed = true;
      w->highlight = 1;
      state.capture = w;
      paintbutton(w);
      return 0;
    case WM_LBUTTONUP: {
      bool was = w->pressed;
      w->pressed = false;
      w->highlight = 0;
      if (state.capture == w) state.capture = nullptr;
      paintbutton(w);
      int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      if (was && x >= 0 && y >= 0 && x < w->client.w && y < w->client.h && w->parent)
        SendMessage(w->parent, WM_COMMAND, w->id, reinterpret_cast<LPARAM>(w));
      return 0;
    }
    case BM_GETCHECK: return w->check;
    case BM_SETCHECK:
      w->check = static_cast<int>(wp);
      paintbutton(w);
      return 0;
    case BM_GETSTATE: return w->highlight ? 4 : 0;
    case BM_SETSTATE:
      w->highlight = wp != 0;
      paintbutton(w);
      return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

// ---- input from the backends and from scripts -----------------------------------------------------------------
void postinput(const MSG& in) {
  MSG m = in;
  m.keystate |= KEY_HARDWARE;
  bool mouse = m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP;
  if (mouse && state.main && (m.hwnd == state.main || !m.hwnd)) {
    m.hwnd = state.main;
    int x = GET_X_LPARAM(m.lParam), y = GET_Y_LPARAM(m.lParam);
    if (Window* cap = GetCapture()) {
      POINT c = ClientOrigin(cap), o = ClientOrigin(state.main);
      m.hwnd = cap;
      m.lParam = MAKELPARAM(x + o.x - c.x, y + o.y - c.y);
    } else if (y < 0) {
      // On the menu bar: a click opens that title's drop-down menu.
      if (m.message == WM_LBUTTONDOWN && state.main->menu && y >= -MENUBAR) {
        auto layout = barlayout(state.main->menu);
        for (size_t i = 0; i < layout.size(); ++i)
          if (x >= layout[i].first && x < layout[i].second && !state.openmenu)
            PostMessage(state.main, WM_SYSCOMMAND, SC_MOUSEMENU, static_cast<LPARAM>(i));
      }
      if (!state.openmenu) return;
    } else {
      for (auto it = state.main->children.rbegin(); it != state.main->children.rend(); ++it) {
        Window* c = *it;
        if (!c->visible) continue;
        if (x >= c->outer.left && x < c->outer.right && y >= c->outer.top && y < c->outer.bottom) {
          m.hwnd = c;
          m.lParam = MAKELPARAM(x - c->outer.left, y - c->outer.top);
          break;
        }
      }
    }
    if (m.message == WM_MOUSEMOVE && !state.queue.empty()) {
      MSG& last = state.queue.back();
      if (last.message == WM_MOUSEMOVE && last.hwnd == m.hwnd) {
        last = m;
        return;
      }
    }
  } else if (!mouse && m.message != WM_PLATFOCUS && m.message != WM_SYSCOMMAND) {
    if (!m.hwnd) m.hwnd = keytarget();
  } else if (!m.hwnd) {
    m.hwnd = state.main;
  }
  if (!m.hwnd && m.message != WM_PLATFOCUS) return;
  state.queue.push_back(m);
  updatepending();
}

void injectkey(int vk, int ch, BYTE keystate) {
  MSG m;
  bool sys = (keystate & KEY_ALT) || vk == VK_F10;
  m.message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
  m.wParam = static_cast<WPARAM>(vk & 0xFF);
  m.lParam = KF_REPEAT1 | ((keystate & KEY_ALT) ? KF_ALTDOWN : 0);
  m.keystate = keystate & (KEY_SHIFT | KEY_CONTROL | KEY_ALT);
  m.translated = ch >= 0 ? (ch & 0xFF) : -1;
  postinput(m);
  m.message = sys ? WM_SYSKEYUP : WM_KEYUP;
  m.lParam |= KF_UP;
  m.translated = -1;
  postinput(m);
}

void injectchar(int ch) {
  MSG m;
  m.message = WM_CHAR;
  m.wParam = static_cast<WPARAM>(ch & 0xFF);
  m.lParam = KF_REPEAT1;
  postinput(m);
}

void injectmouse(UINT msg, int x, int y, UINT buttons) {
  if (msg < WM_MOUSEMOVE || msg > WM_MBUTTONUP) return;
  MSG m;
  m.hwnd = state.main;
  m.message = msg;
  m.wParam = buttons;
  m.lParam = MAKELPARAM(std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767));
  postinput(m);
}

void injectfocus(bool gained) {
  MSG m;
  m.message = WM_PLATFOCUS;
  m.wParam = gained ? 1 : 0;
  postinput(m);
}

void injectclose() {
  if (!state.main) return;
  MSG m;
  m.hwnd = state.main;
  m.message = WM_SYSCOMMAND;
  m.wParam = SC_CLOSE;
  postinput(m);
}

void injectexpose() {
  if (state.main) InvalidateRect(state.main, nullptr, true);
}

void setwaithook(std::function<bool()> hook) { state.waithook = std::move(hook); }

// ---- message boxes and beeps -------------------------------------------------------------------------------------
int MessageBox(HWND, const char* text, const char* caption, UINT) {
  std::string c = caption ? cp437toutf8(caption, std::strlen(caption)) : std::string();
  std::string t = text ? cp437toutf8(text, std::strlen(text)) : std::string();
  backend()->messagebox(c, t);
  return IDOK;
}

bool MessageBeep(UINT) {
  backend()->beep();
  return true;
}

// ---- composition ---------------------------------------------------------------------------------------------------
namespace {
void composeinto(Window* w, std::vector<uint32_t>& out, int ow, int oh, int ox, int oy) {
  const Surface& s = w->client;
  for (int y = 0; y < s.h; ++y) {
    int ty = oy + y;
    if (ty < 0 || ty >= oh) continue;
    const uint8_t* r = s.row(y);
    for (int x = 0; x < s.w; ++x) {
      int tx = ox + x;
      if (tx >= 0 && tx < ow) out[static_cast<size_t>(ty) * ow + tx] = display.rgb[r[x]];
    }
  }
  for (Window* c : w->children)
    if (c->visible) composeinto(c, out, ow, oh, ox + c->outer.left, oy + c->outer.top);
}
}  // namespace

void compose(Window* w, bool withcaret, std::vector<uint32_t>& out) {
  out.assign(static_cast<size_t>(w->client.w) * w->client.h, 0);
  composeinto(w, out, w->client.w, w->client.h, 0, 0);
  const CaretInfo& c = state.caret;
  if (withcaret && c.owner && c.visible && (c.owner == w || IsChild(w, c.owner))) {
    POINT a = ClientOrigin(c.owner), o = ClientOrigin(w);
    int cx = c.x + a.x - o.x, cy = c.y + a.y - o.y;
    uint32_t mask = c.grey ? 0x808080u : 0xFFFFFFu;
    for (int y = std::max(cy, 0); y < std::min(cy + c.height, w->client.h); ++y)
      for (int x = std::max(cx, 0); x < std::min(cx + c.width, w->client.w); ++x)
        out[static_cast<size_t>(y) * w->client.w + x] ^= mask;
  }
}

std::vector<uint32_t> clientpixels(HWND h, bool withcaret) {
  std::vector<uint32_t> out;
  Window* w = win(h);
  if (w) compose(w, withcaret, out);
  return out;
}

std::vector<uint32_t> presentedframe(int& width, int& height) {
  width = state.lastframew;
  height = state.lastframeh;
  return state.lastframe;
}

void present() {
  if (backendimpl) backendimpl->present();
}

}  // namespace plat
