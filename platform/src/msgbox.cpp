// Message boxes and beeps. MessageBox hands the box to the backend: the
// headless backend writes it on standard error, the terminal draws a text
// box, the browser page shows its own, and a backend that shows the main
// window's picture (sdl) has it drawn in that picture, centred on the
// window, as a box of the era: a navy caption bar with the caption, a grey
// raised frame with a shadow, the text and an OK button. Enter, Space and
// Escape close it, as does a click on OK; the box takes the input itself,
// so it works without a window manager too.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace plat {

namespace {

constexpr int CAPTIONH = 18;            // the caption bar
constexpr int MARGIN = 16;              // text inset from the frame
constexpr int BUTTONW = 64, BUTTONH = 24;
constexpr int SHADOW = 4;               // right of and below the box
constexpr int MINW = 200;
constexpr uint8_t IBLACK = 0, IWHITE = 255, INAVY = 4, IFACE = 7, IDARK = 248;

struct Box {
  std::string caption;
  std::string text;
  std::vector<std::string> lines;
  bool pressed = false;  // the mouse holds OK down
  int w = 0, h = 0;      // without the shadow
};
Box* openbox = nullptr;

// The text in lines of at most `cols` characters, broken at spaces where
// there are some and at line feeds.
std::vector<std::string> wrap(const std::string& text, size_t cols) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (line.size() > cols) {
      size_t cut = line.rfind(' ', cols);
      if (cut == std::string::npos || cut == 0) cut = cols;
      out.push_back(line.substr(0, cut));
      line.erase(0, cut < line.size() && line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// The frame of the main window's picture: the menu bar and the client area.
SIZE framesize() {
  Window* m = state.main;
  if (!m) return SIZE{0, 0};
  return SIZE{std::max(clientwidth(m), 1), std::max(clientheight(m) + menuheight(m), 1)};
}

POINT boxorigin(const Box& b) {
  SIZE f = framesize();
  return POINT{std::max((f.cx - b.w - SHADOW) / 2, 0), std::max((f.cy - b.h - SHADOW) / 2, 0)};
}

RECT buttonrect(const Box& b) {
  int x = (b.w - BUTTONW) / 2, y = b.h - 10 - BUTTONH;
  return RECT{x, y, x + BUTTONW, y + BUTTONH};
}

// Lines as wide as a frame `framewidth` pixels wide allows (at least 20
// characters), and the box's size.
void layout(Box& b, int framewidth) {
  const RealFont& f = systemfont();
  size_t cols = static_cast<size_t>(std::max((framewidth - SHADOW - 2 * MARGIN - 4) / f.width, 20));
  b.lines = wrap(b.text, cols);
  size_t widest = b.caption.size() + 2;
  for (const std::string& l : b.lines) widest = std::max(widest, l.size());
  b.w = std::max({MINW, static_cast<int>(widest) * f.width + 2 * MARGIN + 4, BUTTONW + 2 * MARGIN});
  b.h = 2 + CAPTIONH + 1 + 12 + static_cast<int>(b.lines.size()) * f.height + 12 + BUTTONH + 10 + 2;
}

void raised(Surface& s, const RECT& r, bool pressed) {
  uint8_t light = pressed ? IDARK : IWHITE, dark = pressed ? IWHITE : IDARK;
  fillsurface(s, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
  fillsurface(s, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
  fillsurface(s, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
  fillsurface(s, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

void renderbox(const Box& b, Surface& s) {
  const RealFont& f = systemfont();
  s.resize(0, 0, 0);
  s.resize(b.w, b.h, IFACE);
  // A black outline, a raised edge inside it, and the caption bar below
  // the top edge.
  fillsurface(s, RECT{0, 0, b.w, 1}, IBLACK);
  fillsurface(s, RECT{0, b.h - 1, b.w, b.h}, IBLACK);
  fillsurface(s, RECT{0, 0, 1, b.h}, IBLACK);
  fillsurface(s, RECT{b.w - 1, 0, b.w, b.h}, IBLACK);
  raised(s, RECT{1, 1, b.w - 1, b.h - 1}, false);
  RECT cap{2, 2, b.w - 2, 2 + CAPTIONH};
  fillsurface(s, cap, INAVY);
  fillsurface(s, RECT{2, cap.bottom, b.w - 2, cap.bottom + 1}, IBLACK);
  int cw = static_cast<int>(b.caption.size()) * f.width;
  drawtextrun(s, cap, (b.w - cw) / 2, cap.top + (CAPTIONH - f.height) / 2, f, nullptr, b.caption.data(),
              static_cast<int>(b.caption.size()), IWHITE, -1);
  RECT body{2 + MARGIN, cap.bottom + 1, b.w - 2 - MARGIN, b.h - 2};
  int y = cap.bottom + 1 + 12;
  for (const std::string& l : b.lines) {
    drawtextrun(s, body, body.left, y, f, nullptr, l.data(), static_cast<int>(l.size()), IBLACK, -1);
    y += f.height;
  }
  // OK, the default button: a thick black outline with rounded corners
  // around a raised face.
  RECT r = buttonrect(b);
  fillsurface(s, RECT{r.left + 1, r.top, r.right - 1, r.top + 2}, IBLACK);
  fillsurface(s, RECT{r.left + 1, r.bottom - 2, r.right - 1, r.bottom}, IBLACK);
  fillsurface(s, RECT{r.left, r.top + 1, r.left + 2, r.bottom - 1}, IBLACK);
  fillsurface(s, RECT{r.right - 2, r.top + 1, r.right, r.bottom - 1}, IBLACK);
  RECT face{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  raised(s, face, b.pressed);
  int off = b.pressed ? 1 : 0;
  drawtextrun(s, face, (r.left + r.right - 2 * f.width) / 2 + off, (r.top + r.bottom - f.height) / 2 + off, f, nullptr,
              "OK", 2, IBLACK, -1);
}

// A press or release at frame point p: true when it answers the box.
bool click(Box& b, UINT message, POINT p) {
  POINT o = boxorigin(b);
  RECT r = buttonrect(b);
  bool on = p.x >= o.x + r.left && p.x < o.x + r.right && p.y >= o.y + r.top && p.y < o.y + r.bottom;
  if (message == WM_LBUTTONDOWN) b.pressed = on;
  if (message == WM_LBUTTONUP) {
    bool was = b.pressed;
    b.pressed = false;
    return was && on;
  }
  return false;
}

}  // namespace

void windowmessagebox(const std::string& caption, const std::string& text, int framewidth) {
  if (openbox) return;  // one at a time: a box asked for from inside another is not shown
  Box b;
  b.caption = caption;
  b.text = text;
  layout(b, framewidth > 0 ? framewidth : framesize().cx);
  openbox = &b;
  state.drawn = true;
  std::vector<MSG> later;  // focus changes, for the window once the box is closed
  for (bool open = true; open;) {
    MSG m;
    if (!modalinput(m)) break;
    switch (m.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        int vk = static_cast<int>(m.wParam);
        if (vk == VK_RETURN || vk == VK_SPACE || vk == VK_ESCAPE) open = false;
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP: {
        if (click(b, m.message, framepoint(m))) open = false;
        state.drawn = true;
        break;
      }
      case WM_PLATFOCUS: later.push_back(m); break;
      case WM_SYSCOMMAND:
        // The close box: the box is answered and the window gets the close.
        later.push_back(m);
        open = false;
        break;
      default:
        if (!isuserinput(m.message)) DispatchMessage(m);
        break;
    }
    if (!state.main) open = false;
  }
  openbox = nullptr;
  for (auto it = later.rbegin(); it != later.rend(); ++it) state.queue.push_front(*it);
  updatepending();
  state.drawn = true;
}

bool composemessagebox(Overlay& out) {
  if (!openbox || !state.main) return false;
  Box& b = *openbox;
  Surface s;
  renderbox(b, s);
  POINT o = boxorigin(b);
  out.x = o.x;
  out.y = o.y;
  out.w = b.w + SHADOW;
  out.h = b.h + SHADOW;
  out.px.assign(static_cast<size_t>(out.w) * out.h, CLEARPIXEL);
  const uint8_t* px = s.data();
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      uint32_t& p = out.px[static_cast<size_t>(y) * out.w + x];
      if (x < b.w && y < b.h) p = display.rgb[px[static_cast<size_t>(y) * b.w + x]];
      else if (x >= SHADOW && y >= SHADOW) p = SHADEPIXEL;
    }
  return true;
}

bool standalonemessagebox(const std::string& caption, const std::string& text) {
  constexpr int WIDEST = 640;  // the widest frame the text is laid out for
  Box b;
  b.caption = caption;
  b.text = text;
  layout(b, WIDEST);
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
  wc.lpszClassName = "wkvmessagebox";
  RegisterClass(wc);  // false when an earlier box registered it
  HWND w = CreateWindow("wkvmessagebox", caption.c_str(), WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                        b.w + 2 * FRAME, b.h + CAPTION + 2 * FRAME);
  if (!w) return false;
  bool ours = win(w) == state.main;
  ShowWindow(w, SW_SHOW);
  if (ours) windowmessagebox(caption, text, WIDEST);
  if (IsWindow(w)) DestroyWindow(w);
  return ours;
}

int MessageBox(HWND, const char* text, const char* caption, UINT) {
  backend()->messagebox(caption ? caption : "", text ? text : "");
  return IDOK;
}

bool MessageBeep(UINT) {
  backend()->beep();
  return true;
}

}  // namespace plat
