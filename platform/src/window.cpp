// Windows: the window classes, creating and destroying windows, showing,
// placing and sizing them (the frame's metrics: sizing border, caption,
// menu bar), their titles, parents and children, coordinates, and the
// device context each window keeps. Painting is in paint.cpp, the message
// queue in messages.cpp, focus and the caret in caret.cpp.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "internal.h"

namespace plat {

namespace {

// A class without a brush, or with a null one, gives index 255. The null first argument of resolve
// means the colour is looked up without a device context.
uint8_t backgroundindex(const Window* w) {
  Brush* b = checked(w->background, Kind::brush);
  return b && !b->null ? resolve(nullptr, b->colour) : 255;
}

// WM_MOVE carries the origin of the client area on the screen and WM_SIZE the client size, so
// neither reports the outer rectangle that the caller set.
void sendsizemove(Window* w, bool move, bool size) {
  if (move) {
    POINT o = ClientOrigin(w);
    SendMessage(w, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
  }
  // The WM_MOVE handler may have destroyed the window, so it is looked up again before its size is
  // read.
  if (size && IsWindow(w)) SendMessage(w, WM_SIZE, 0, MAKELPARAM(clientwidth(w), clientheight(w)));
}

}  // namespace

// The surface size is derived from the outer rectangle, the style and the menu, so these must be
// up to date before the call.
void resizeclient(Window* w) { w->client.resize(clientwidth(w), clientheight(w), backgroundindex(w)); }

// Only the main window is on the backend's page. For other windows, or while backendimpl is null,
// nothing happens.
void notifybackend(Window* w) {
  if (w && w == state.main && backendimpl) backendimpl->windowchanged(w);
}

// ---- metrics and system colours ----------------------------------------------------------------
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return settings().screenwidth;
    case SM_CYSCREEN: return settings().screenheight;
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

// The menu bar is taken out of the client area: a menu makes clientheight smaller by MENUBAR while
// the outer rectangle stays as it is.
int menuheight(const Window* w) { return w && istoplevel(w) && w->menu ? MENUBAR : 0; }

// Only top-level windows have a frame to subtract. An outer width of 640 + 2 * FRAME gives 640,
// and one narrower than the frame gives 0 instead of a negative width.
int clientwidth(const Window* w) {
  int cw = w->outer.right - w->outer.left;
  if (istoplevel(w)) cw -= 2 * FRAME;
  return std::clamp(cw, 0, MAXWINDOWSIDE);
}

// A top-level window of height 480 + CAPTION + 2 * FRAME has 480 client rows without a menu and
// 480 - MENUBAR with one.
int clientheight(const Window* w) {
  int ch = w->outer.bottom - w->outer.top;
  if (istoplevel(w)) ch -= CAPTION + menuheight(w) + 2 * FRAME;
  return std::clamp(ch, 0, MAXWINDOWSIDE);
}

// ---- classes ------------------------------------------------------------------------------------------
namespace {
// Names match regardless of case. Registered classes are searched first, so a program's own
// "BUTTON" class takes precedence over the built-in one. The result may point into state.classes,
// so it must not be kept across a change of that list.
const WNDCLASS* findclass(const char* name) {
  if (!name) return nullptr;
  for (size_t i = 0; i < state.classnames.size(); ++i)
    if (strcasecmp(state.classnames[i].c_str(), name) == 0) return &state.classes[i];
  if (strcasecmp(name, "BUTTON") == 0) {
    // Static, because callers get a pointer to it that has to outlive this call.
    static WNDCLASS button{CS_OWNDC, buttonproc, nullptr, "BUTTON"};
    return &button;
  }
  return nullptr;
}
}  // namespace

// Refuses a class without a name or window procedure, and a name already registered in any case.
// The built-in BUTTON is not in classnames, so that name can still be registered.
bool RegisterClass(const WNDCLASS& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || !*wc.lpszClassName) return false;
  for (const std::string& n : state.classnames)
    if (strcasecmp(n.c_str(), wc.lpszClassName) == 0) return false;
  // classnames and classes run in parallel: findclass uses the index of a name for its class, so
  // both must grow and shrink together.
  state.classnames.emplace_back(wc.lpszClassName);
  state.classes.push_back(wc);
  state.classes.back().lpszClassName = nullptr;  // the name lives in classnames
  return true;
}

// Existing windows keep working, since CreateWindow copied the procedure, style and background
// from the class. For the built-in BUTTON the result is false, as it is not in the list.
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

HWND CreateWindow(const char* classname, const char* title, DWORD style, int x, int y, int w, int h, HWND parent,
                  UINT id) {
  const WNDCLASS* wc = findclass(classname);
  Window* par = parent ? win(parent) : nullptr;
  // A parent that is given but no longer a window is an error, even for a window without WS_CHILD.
  if (!wc || (parent && !par)) return nullptr;
  if ((style & WS_CHILD) && !par) return nullptr;
  Window* wnd = newobject<Window>();
  wnd->classname = classname;
  wnd->proc = wc->lpfnWndProc;
  wnd->classstyle = wc->style;
  wnd->background = wc->hbrBackground;
  wnd->title = title ? title : "";
  wnd->style = style;
  // Without WS_CHILD the parent is checked but not stored, so GetParent gives null for such a
  // window and the parent's destruction does not reach it.
  wnd->parent = (style & WS_CHILD) ? par : nullptr;
  wnd->id = id;
  if (!(style & WS_CHILD)) {
    if (x == CW_USEDEFAULT) x = 16;
    if (y == CW_USEDEFAULT) y = 16;
    // The default outer size leaves a client area of 640 by 480, as no menu is attached yet.
    if (w == CW_USEDEFAULT) w = 640 + 2 * FRAME;
    if (h == CW_USEDEFAULT) h = 480 + CAPTION + 2 * FRAME;
  }
  // Limits come before the rectangle is built, so that x + w and y + h cannot overflow for extreme
  // arguments.
  w = std::clamp(w, 0, MAXWINDOWSIDE);
  h = std::clamp(h, 0, MAXWINDOWSIDE);
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  wnd->outer = RECT{x, y, x + w, y + h};
  resizeclient(wnd);
  // The window owns this context for its whole life; GetDC hands it out and DestroyWindow frees
  // it.
  wnd->owndc = newobject<DeviceContext>();
  wnd->owndc->window = wnd;
  initdcstate(wnd->owndc);
  state.windows.push_back(wnd);
  if (wnd->parent) wnd->parent->children.push_back(wnd);
  // The first window without a parent becomes the main window, visible or not. After it is
  // destroyed, the next one created takes the role.
  if (!wnd->parent && !state.main) state.main = wnd;
  // The whole client area starts invalid and to be erased, so the first paint covers all of it.
  wnd->invalid = true;
  wnd->erase = true;
  wnd->invalidrect = surfacerect(wnd->client);
  if (wnd == state.main) backend();
  notifybackend(wnd);
  SendMessage(wnd, WM_CREATE, 0, 0);
  // The WM_CREATE handler may destroy its own window; wnd must not be used again unless it is
  // still found.
  if (!IsWindow(wnd)) return nullptr;
  sendsizemove(wnd, true, true);
  if (!IsWindow(wnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(wnd, SW_SHOW);
  updatepending();
  return IsWindow(wnd) ? wnd : nullptr;
}

// Takes down the window, its children, menus, context and queued messages. The destroying flag
// makes a nested call for the same window, from one of the handlers run here, return false.
bool DestroyWindow(HWND h) {
  Window* w = win(h);
  if (!w || w->destroying) return false;
  w->destroying = true;
  if (state.focus == w || (state.focus && IsChild(w, state.focus))) {
    Window* f = state.focus;
    // The focus is cleared before the message, so the WM_KILLFOCUS handler already finds no window
    // focused.
    state.focus = nullptr;
    if (IsWindow(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  SendMessage(w, WM_DESTROY, 0, 0);
  // A copy, because each child removes itself from w->children while it is destroyed. WM_DESTROY
  // has gone to the parent first, so its handler still finds the children.
  std::vector<Window*> kids = w->children;
  for (Window* c : kids) DestroyWindow(c);
  if (state.caret.owner == w) state.caret = CaretInfo{};
  if (Menu* m = menuof(w->menu)) {
    // Both links between window and menu are cut before DestroyMenu runs.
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
  // Messages still queued for this window would otherwise be delivered to a freed object.
  std::erase_if(state.queue, [&](const MSG& m) { return m.hwnd == w; });
  // A handler run above may have given the focus back to this window.
  if (state.focus == w) state.focus = nullptr;
  if (w == state.main) {
    // The backend is told while state.main is still set: the browser backend draws the last
    // picture here, and its present() does nothing without a main window.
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

// Returns whether the window was visible before, not whether the call worked. Any command other
// than SW_HIDE shows it.
bool ShowWindow(HWND h, int cmd) {
  Window* w = win(h);
  if (!w) return false;
  bool was = w->visible;
  w->visible = cmd != SW_HIDE;
  if (w->visible && !was) {
    InvalidateRect(w, nullptr, true);
    if (istoplevel(w) && w == state.main) SetFocus(w);
  } else if (!w->visible && was) {
    // A hidden window must not keep the focus, nor may any window inside it.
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

// Sends WM_PAINT directly instead of through the queue, first to the window and then down its
// tree. Children are visited even when the window itself has nothing to paint.
bool UpdateWindow(HWND h) {
  Window* w = win(h);
  if (!w) return false;
  if (w->invalid && shown(w)) SendMessage(w, WM_PAINT, 0, 0);
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (IsWindow(c)) UpdateWindow(c);
  return true;
}

// The second handle, the place in the stacking order, is ignored. Position and size change unless
// SWP_NOMOVE or SWP_NOSIZE holds them back.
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
    // The size is applied to the corner already moved: a window sent to 20, 30 with size 200 by 80
    // ends at 220, 110.
    o.right = o.left + cx;
    o.bottom = o.top + cy;
  }
  int oldw = w->client.w, oldh = w->client.h;
  w->outer = o;
  resizeclient(w);
  // Client sizes are compared, so a mere move causes no repaint.
  bool resized = oldw != w->client.w || oldh != w->client.h;
  if (resized && !(flags & SWP_NOREDRAW)) InvalidateRect(w, nullptr, true);
  notifybackend(w);
  if (flags & SWP_SHOWWINDOW) ShowWindow(w, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
  // The messages follow the flags, not an actual change: a move to the same place still sends
  // WM_MOVE. Showing or hiding can run handlers, hence the check.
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
    // A child's outer rectangle is relative to its parent's client area. At 10, 20 in a parent
    // whose client origin is 24, 60 it starts at 34, 80 on the screen.
    r = RECT{w->outer.left + p.x, w->outer.top + p.y, w->outer.right + p.x, w->outer.bottom + p.y};
  }
  return true;
}

// Adds up the offsets from the window to its top-level ancestor. Children have no frame, so their
// outer corner is also their client corner. An invalid handle gives 0, 0.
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
  // A child has no caption to show the title, so its client area is repainted instead.
  if (!istoplevel(w)) InvalidateRect(w, nullptr, true);
  return true;
}

// Cuts the title to leave room for the final zero: "Hello" with size 4 gives "Hel" and returns 3.
// On failure the buffer is left untouched.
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

// Goes up the whole chain, so grandchildren count too. A window is not its own child, which is why
// callers testing the focus also compare it with the window itself.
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

// Looks at direct children only; if several share an id, the one created first is found.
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
  // Each call gives the same context, so what a program sets in it is still there at the next
  // GetDC.
  Window* w = win(h);
  return w ? w->owndc : nullptr;
}

// Only tells whether the context belongs to the window; nothing is freed or reset.
int ReleaseDC(HWND h, HDC dc) {
  Window* w = win(h);
  return w && w->owndc == dc ? 1 : 0;
}

bool ClientToScreen(HWND h, POINT& p) {
  if (!IsWindow(h)) return false;
  POINT o = ClientOrigin(h);
  p.x += o.x;
  p.y += o.y;
  return true;
}

// The inverse of ClientToScreen. With a client origin of 24, 60, the screen point 29, 65 becomes
// 5, 5; a bad handle leaves the point unchanged.
bool ScreenToClient(HWND h, POINT& p) {
  if (!IsWindow(h)) return false;
  POINT o = ClientOrigin(h);
  p.x -= o.x;
  p.y -= o.y;
  return true;
}

}  // namespace plat
