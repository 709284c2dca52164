// Internal state of the platform layer: the object records behind the
// handles, the emulated display, and the backend interface.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform.h"

namespace plat {

// ---- indexed surfaces -------------------------------------------------------------
struct Deferred;  // text runs, fills and scrolls not drawn yet (deferred.cpp)

// w * h system palette indexes, rows top to bottom. Text, fills and scrolls
// may be held back (defertext, deferfill, deferscroll), and the pixels of a
// new one-colour surface too, until the pixels are next touched: every
// access through row() or data() draws what is held first, so the pixels
// read are always those of drawing everything at once.
struct Surface {
  int w = 0, h = 0;

  Surface();
  Surface(Surface&&) noexcept;
  Surface& operator=(Surface&&) noexcept;
  ~Surface();

  void resize(int nw, int nh, uint8_t fill);  // keeps the overlapping top-left part
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint8_t* row(int y) { return data() + static_cast<size_t>(y) * w; }
  const uint8_t* row(int y) const { return data() + static_cast<size_t>(y) * w; }
  uint8_t* data() {
    if (held) settle();
    return px.data();
  }
  const uint8_t* data() const {
    if (held) settle();
    return px.data();
  }
  size_t size() const { return static_cast<size_t>(w) * h; }
  void assign(int nw, int nh, uint8_t fill);  // every pixel fill, anything held dropped
  void settle() const;                        // draws what is held back

 private:
  friend struct Deferred;
  // Resizes a surface that is all one colour, new or still untouched, by
  // holding back its pixels too; false when it is not such a surface.
  bool blank(int nw, int nh, uint8_t fill);
  mutable std::vector<uint8_t> px;
  mutable std::unique_ptr<Deferred> held;
};

// Rectangle helpers (right and bottom exclusive).
inline bool rectempty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT intersect(const RECT& a, const RECT& b);
RECT unite(const RECT& a, const RECT& b);  // bounding box; an empty side is ignored
inline RECT surfacerect(const Surface& s) { return RECT{0, 0, s.w, s.h}; }

// ---- GDI objects -------------------------------------------------------------------
enum class Kind : uint8_t { pen, brush, font, bitmap, palette, dc, window, menu };

struct Object {
  Kind kind;
  bool stock = false;
  int selected = 0;  // number of device contexts that have it selected
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
};

// Every live handle is registered here; a handle not in the set is refused.
extern std::unordered_set<const Object*> liveobjects;
template <class T>
T* checked(T* h, Kind k) {
  return (h && liveobjects.count(h) && static_cast<const Object*>(h)->kind == k) ? h : nullptr;
}
template <class T, class... A>
T* newobject(A&&... a) {
  T* p = new T(std::forward<A>(a)...);
  liveobjects.insert(p);
  return p;
}
void freeobject(Object* o);

}  // namespace plat

// The handle structs are declared in the public header's namespace.
struct plat::Pen : plat::Object {
  Pen() : Object(Kind::pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct plat::Brush : plat::Object {
  Brush() : Object(Kind::brush) {}
  bool null = false;
  COLORREF colour = 0;
};

namespace plat {
namespace fontdata {
struct SourceFont;
}
// A font of the bitmap set at one size and weight. Its glyphs are expanded
// from the source font the first time text is drawn with it (glyphs()).
struct RealFont {
  int width = 0, height = 0, ascent = 0;
  int weight = FW_NORMAL;
  const fontdata::SourceFont* source = nullptr;  // none: every glyph is blank
  int scale = 1;                                 // source pixels are scale x scale
  mutable std::vector<uint32_t> rows;  // 256 x height; bit 31 is the leftmost pixel
  const uint32_t* glyphs() const;      // expands rows when still empty
  const uint32_t* glyph(uint8_t c) const { return glyphs() + static_cast<size_t>(c) * height; }
};
const RealFont& mapfont(const LOGFONT& lf);  // the font mapper
const RealFont& systemfont();
}  // namespace plat

namespace plat::scalable {
struct Face;  // scalable.h
}

struct plat::Font : plat::Object {
  Font() : Object(Kind::font) {}
  LOGFONT lf{};
  const RealFont* real = nullptr;
  std::string face;  // the face name reported by GetTextFace
  std::shared_ptr<scalable::Face> scalable;  // set for faces outside the bitmap set
};

struct plat::Bitmap : plat::Object {
  Bitmap() : Object(Kind::bitmap) {}
  Surface surf;
};

struct plat::Palette : plat::Object {
  Palette() : Object(Kind::palette) {}
  std::vector<PALETTEENTRY> entries;
  std::vector<uint8_t> map;    // logical index -> system index
  uint64_t mapversion = 0;     // system palette version the map was made for
  bool foreground = false;     // realised in the foreground (owns its slots)
};

namespace plat {
struct DCState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Palette* palette = nullptr;
  bool palbackground = false;
  Bitmap* bitmap = nullptr;  // memory contexts only
  COLORREF bk = RGB(255, 255, 255);
  COLORREF text = 0;
  int bkmode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int mapmode = MM_TEXT;
  POINT pos{};
};
}  // namespace plat

struct plat::DeviceContext : plat::Object {
  DeviceContext() : Object(Kind::dc) {}
  Window* window = nullptr;  // window context: draws into the window's client surface
  bool memory = false;
  DCState st;
  std::vector<DCState> saved;
  POINT brushorg{};
};

namespace plat {
struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  Menu* popup = nullptr;
};
}  // namespace plat

struct plat::Menu : plat::Object {
  Menu() : Object(Kind::menu) {}
  bool popup = false;
  std::vector<MenuItem> items;
  Window* attached = nullptr;  // the window whose bar or system menu it is
};

struct plat::Window : plat::Object {
  Window() : Object(Kind::window) {}
  std::string classname;
  WNDPROC proc = nullptr;
  UINT classstyle = 0;
  HBRUSH background = nullptr;
  std::string title;  // code page 437
  DWORD style = 0;
  Window* parent = nullptr;
  UINT id = 0;
  std::vector<Window*> children;
  RECT outer{};        // top-level: on the screen; child: in the parent's client area
  Surface client;      // the client pixels
  DeviceContext* owndc = nullptr;
  bool visible = false;
  bool invalid = false;
  bool erase = false;
  RECT invalidrect{};
  Menu* menu = nullptr;
  Menu* sysmenu = nullptr;
  bool destroying = false;
  // "BUTTON" state
  int check = 0;
  int highlight = 0;
  bool pressed = false;
};

namespace plat {

// ---- the emulated display ---------------------------------------------------------------
struct Display {
  std::array<PALETTEENTRY, 256> sys{};       // the system palette
  std::array<PALETTEENTRY, 256> previous{};  // before the last realisation
  std::array<uint8_t, 256> reserved{};       // slot holds an animatable entry of the foreground palette
  std::array<uint32_t, 256> rgb{};           // 0xRRGGBB of each slot, for presentation
  uint64_t version = 1;                      // bumped whenever a slot changes
  Palette* foreground = nullptr;
};
extern Display display;
inline constexpr int STATICLOW = 10;    // slots 0-9 are static
inline constexpr int STATICHIGH = 246;  // slots 246-255 are static
void displayinit();
void setslot(int slot, const PALETTEENTRY& e);
int nearestslot(BYTE r, BYTE g, BYTE b, bool skipreserved);
const std::vector<uint8_t>& palettemap(Palette* p);  // current logical -> system map
Palette* stockpalette();

// Colour resolution on a context's palette.
uint8_t resolve(const DeviceContext* dc, COLORREF c);
Surface* target(DeviceContext* dc);
void markdrawn(DeviceContext* dc);  // a window surface changed: present it later

// Drawing helpers shared with the window code (controls and menus draw with them).
void fillsurface(Surface& s, const RECT& r, uint8_t index);
void drawtextrun(Surface& s, const RECT& clip, int x, int y, const RealFont& f, const LOGFONT* style, const char* text,
                 int len, uint8_t fg, int bg, int underlinefrom = -1, int underlineto = -1);

// Held-back drawing (deferred.cpp): a text run of a bitmap font, a solid
// fill, or an upward scroll of a rectangle (its uncovered rows keep their
// pixels), is recorded and drawn when the surface is next touched. False:
// draw it now.
bool defertext(Surface& s, const RECT& clip, int x, int y, const RealFont& f, const LOGFONT* style, const char* text,
               int len, uint8_t fg, int bg);
bool deferscroll(Surface& s, const RECT& area, int dy);
bool deferfill(Surface& s, const RECT& r, uint8_t index);

// ---- the task's window state ------------------------------------------------------------------
struct State {
  std::deque<MSG> queue;
  bool quitpending = false;
  int quitcode = 0;
  int invalidcount = 0;  // visible windows with an invalid area
  Window* main = nullptr;
  Window* focus = nullptr;
  std::vector<Window*> windows;  // every live window
  std::vector<WNDCLASS> classes;
  std::vector<std::string> classnames;
  BYTE keystate = 0;  // of the message last removed
  CaretInfo caret;
  int cursorcount = 0;
  std::function<bool()> waithook;
  bool sysmenuopen = false;
  Menu* openmenu = nullptr;  // the menu shown by the menu loop
  int openselection = -1;
  int barselection = -1;     // the menu bar title highlighted by the keyboard, -1 none
  bool altalone = false;     // Alt is down and no other key came since
  POINT openat{};            // its top left in client coordinates
  bool drawn = false;        // a window surface changed since the last present
  Window* capture = nullptr; // the window that gets every mouse message
  std::vector<uint32_t> lastframe;  // the last presented picture (sdl)
  int lastframew = 0, lastframeh = 0;
  std::function<bool(TextScreen&)> textscreen;  // the main window's text cells, if described
};
extern State state;
void updatepending();

// ---- helpers of the window files (window.cpp, messages.cpp, menus.cpp, ...) ----------------
inline constexpr int FRAME = 4;      // SM_CXFRAME, SM_CYFRAME
inline constexpr int CAPTION = 20;   // SM_CYCAPTION
inline constexpr int MENUBAR = 18;   // SM_CYMENU
inline constexpr int MAXWINDOWSIDE = 8192;
inline constexpr BYTE KEY_HARDWARE = 0x80;  // the message came from the keyboard or mouse
// The longest single wait for host input. Input, and the backend's own
// timers (the caret's blink), end it sooner; nothing else needs the loops
// around it to run while the user does nothing.
inline constexpr int HOSTWAITMS = 1000;

inline Window* win(HWND h) { return checked(h, Kind::window); }
inline Menu* menuof(HMENU h) { return checked(h, Kind::menu); }
inline bool istoplevel(const Window* w) { return !(w->style & WS_CHILD) || !w->parent; }
inline Window* toplevel(Window* w) {
  while (w && !istoplevel(w)) w = w->parent;
  return w;
}
// The window and all its parents are visible.
inline bool shown(const Window* w) {
  for (; w; w = w->parent)
    if (!w->visible) return false;
  return true;
}
void resizeclient(Window* w);    // the client surface follows the outer size
void notifybackend(Window* w);   // the main window's size, title, menu or visibility changed
LRESULT buttonproc(HWND, UINT, WPARAM, LPARAM);  // the built-in "BUTTON" class
void initdcstate(DeviceContext* dc);
void releasedcstate(DeviceContext* dc);
// The next message of a modal loop (a menu, a message box), taken from the
// queue before the program sees it, while the windows are kept painted and
// the wait hook is called; false when no input can come.
bool modalinput(MSG& m);
// Where a mouse message points in the main window's frame (the menu bar's
// top left corner is 0, 0), whichever window it was sent to.
POINT framepoint(const MSG& m);
// Keyboard and mouse input. A modal loop keeps it from the program: what
// the loop does not use is dropped, any other message is dispatched.
inline bool isuserinput(UINT m) {
  return (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP);
}

// Client-area composition: client pixels as RGB with child controls (and the
// caret when asked).
void compose(Window* w, bool withcaret, std::vector<uint32_t>& out);
// The menu bar of a window as RGB (width x SM_CYMENU), empty without a menu.
void composemenubar(Window* w, std::vector<uint32_t>& out);
// A picture laid over the main window's frame at (x, y): 0xRRGGBB values,
// CLEARPIXEL where the frame shows through, SHADEPIXEL where it shows
// darkened (a shadow).
struct Overlay {
  std::vector<uint32_t> px;
  int x = 0, y = 0, w = 0, h = 0;
};
inline constexpr uint32_t CLEARPIXEL = 0x01000000u;
inline constexpr uint32_t SHADEPIXEL = 0x02000000u;
// The open menu, and the open message box; false when none is open.
bool composemenu(Overlay& out);
bool composemessagebox(Overlay& out);
// Shows a message box (code page 437 texts) in the main window's picture
// and runs it until it is answered (msgbox.cpp); for the backends that
// show that picture. The text is laid out for the window's width, or for
// framewidth pixels when it is given.
void windowmessagebox(const std::string& caption, const std::string& text, int framewidth = 0);
// The same where there is no main window (before it is made, or after it
// is gone): a window of the box's own size shows it. False when that
// window could not be made the main window.
bool standalonemessagebox(const std::string& caption, const std::string& text);

// Internal messages the backends post.
inline constexpr UINT WM_PLATFOCUS = 0x7F01;  // wParam: 1 gained, 0 lost
inline constexpr UINT SC_MOUSEMENU = 0xF090;  // a click on a menu bar title; lParam: title index

// ---- backends ---------------------------------------------------------------------------------
struct BackendImpl {
  virtual ~BackendImpl() = default;
  virtual Backend kind() const = 0;
  virtual void poll() = 0;                  // collect host events, present when due
  virtual bool wait(int ms) = 0;            // wait for host input; false when none can come
  virtual void windowchanged(Window* w) = 0;  // size, title, menu or visibility of the main window
  virtual void windowdestroyed(Window* w) = 0;
  virtual void present() = 0;
  // A modal box with an OK button; caption and text in code page 437.
  virtual void messagebox(const std::string& caption, const std::string& text) = 0;
  virtual void beep() = 0;
  // The system menu shows the items a program appends (the font commands);
  // false where there are no fonts to choose (the terminal).
  virtual bool showsfonts() const { return true; }
};
extern std::unique_ptr<BackendImpl> backendimpl;
BackendImpl* backend();  // opens it on first use
std::unique_ptr<BackendImpl> makeheadless();
std::unique_ptr<BackendImpl> makesdl();  // null when no display can be opened
std::unique_ptr<BackendImpl> maketerminal();  // null unless standard input and output are terminals
std::unique_ptr<BackendImpl> makeweb();  // the browser canvas (only in the WebAssembly build)

// Helpers for the backends.
void postinput(const MSG& m);  // routes mouse messages to child controls; coalesces moves
int menuheight(const Window* w);
int clientwidth(const Window* w);
int clientheight(const Window* w);
extern int pollinterval;  // current reload of detail::pollcountdown
// The Unicode character of a code page 437 byte (0 shows as a space).
uint32_t cp437codepoint(uint8_t c);
// The characters of UTF-8 text.
std::vector<uint32_t> utf8codepoints(const std::string& s);

// Pacing of a backend that shows the main window on a host (host.cpp): host
// polls about once a millisecond, presents at most about 60 times a second,
// the caret blinking every 530 ms.
struct HostClock {
  static constexpr uint64_t PRESENTMS = 15;
  static constexpr uint64_t BLINKMS = 530;
  uint64_t lastpoll = 0, lastpresent = 0, lastblink = 0;
  bool blinkon = true;
  void start(uint64_t now);
  void polled(uint64_t now);  // after collecting host events: next poll, blink
  bool presentdue(uint64_t now) const;
  int untilblink(uint64_t now) const;  // milliseconds until the next blink is due
};
// The picture of the main window: its menu bar, the client area with its
// controls (and the caret when asked), the open menu and the message box, as
// 0xRRGGBB values;
// also kept as the last presented frame.
void composeframe(bool withcaret, std::vector<uint32_t>& frame, int& framew, int& frameh);
// The character a key produces by itself (-1 none: printable keys get theirs
// from the host's text), for the key's virtual key, the character of the
// key without modifiers (letters in lower case; 0 for keys without one) and
// the KEY_* state.
int controlchar(int vk, int basechar, BYTE ks);
// The key message of a host key press or release (WM_SYSKEY* with Alt and
// for F10), translated by controlchar when down.
MSG keymessage(int vk, bool down, BYTE ks, int basechar);
// The mouse message for the main window at (fx, fy) of the frame (the menu
// bar and the client area): lParam holds client coordinates.
MSG mousemessage(UINT msg, int fx, int fy, UINT buttons, BYTE ks);

}  // namespace plat
