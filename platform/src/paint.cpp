// Painting: the invalid area of each window and the paint messages it
// brings, the start and end of painting, scrolling a window's pixels, and
// the composition of a window with its child controls (and the caret) into
// the RGB picture that screenshots and the backends show. A program that
// keeps its text as character cells describes them here too
// (settextscreen), for the terminal.
#include <algorithm>

#include "internal.h"

namespace plat {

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

bool ScrollWindow(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip) {
  Window* w = win(h);
  if (!w) return false;
  RECT uncovered;
  ScrollDC(w->owndc, dx, dy, scroll, clip, &uncovered);
  if (!rectempty(uncovered)) InvalidateRect(w, &uncovered, true);
  return true;
}


// ---- the text cells of the main window ------------------------------------------------------------
void settextscreen(std::function<bool(TextScreen&)> source) { state.textscreen = std::move(source); }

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
