// The menus' pictures as the sdl window and the browser canvas show them:
// the menu bar above the client area, and the open drop-down or system
// menu as an overlay, white with a black frame and a shadow to its right
// and below (what lies there, darkened), the highlighted item in navy, greyed items in grey and
// every item's access letter underlined (menurules.cpp decides which).
#include <algorithm>

#include "menus.h"

namespace plat {

namespace {

constexpr int ITEMH = 20;  // an item's height
constexpr int SEPH = 8;    // a separator's height
constexpr int PAD = 8;     // text inset from the left and right edges
constexpr int SHADOW = 2;  // the shadow's width, right of and below the frame
constexpr uint8_t IBLACK = 0, IWHITE = 255, INAVY = 4, IGREY = 248;

int itemheight(const MenuItem& it) { return (it.flags & MF_SEPARATOR) ? SEPH : ITEMH; }

void torgb(const Surface& s, std::vector<uint32_t>& out) {
  out.resize(s.size());
  const uint8_t* px = s.data();
  for (size_t i = 0; i < s.size(); ++i) out[i] = display.rgb[px[i]];
}

void rendermenu(const Menu* m, int sel, Surface& s) {
  SIZE sz = menusize(m);
  s.resize(0, 0, 0);
  s.resize(sz.cx, sz.cy, IWHITE);
  const RealFont& f = systemfont();
  fillsurface(s, RECT{0, 0, sz.cx, 1}, IBLACK);
  fillsurface(s, RECT{0, sz.cy - 1, sz.cx, sz.cy}, IBLACK);
  fillsurface(s, RECT{0, 0, 1, sz.cy}, IBLACK);
  fillsurface(s, RECT{sz.cx - 1, 0, sz.cx, sz.cy}, IBLACK);
  std::vector<int> letters = accessletters(m);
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
    MenuLabel l = parselabel(it.text);
    int ul = letters[i];
    int ty = top + (ITEMH - f.height) / 2;
    drawtextrun(s, r, PAD, ty, f, nullptr, l.text.data(), static_cast<int>(l.text.size()), fg, -1, ul, ul + 1);
    if (!l.right.empty())
      drawtextrun(s, r, sz.cx - PAD - static_cast<int>(l.right.size()) * f.width, ty, f, nullptr, l.right.data(),
                  static_cast<int>(l.right.size()), fg, -1);
    top += ITEMH;
  }
}

}  // namespace

SIZE menusize(const Menu* m) {
  const RealFont& f = systemfont();
  int w = 0, h = 2;
  for (const MenuItem& it : m->items) {
    h += itemheight(it);
    if (it.flags & MF_SEPARATOR) continue;
    MenuLabel l = parselabel(it.text);
    int tw = static_cast<int>(l.text.size() + (l.right.empty() ? 0 : l.right.size() + 3)) * f.width;
    w = std::max(w, tw);
  }
  return SIZE{std::min(w + 2 * PAD + 2, 4096), std::min(h, 8192)};
}

int menuhit(const Menu* m, int x, int y) {
  SIZE s = menusize(m);
  if (x < 0 || y < 0 || x >= s.cx || y >= s.cy) return -2;  // outside (the shadow too)
  int top = 1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    int h = itemheight(m->items[i]);
    if (y >= top && y < top + h) return static_cast<int>(i);
    top += h;
  }
  return -1;
}

POINT menuitempoint(const Menu* m, int i) {
  int top = 1;
  for (int k = 0; m && k < static_cast<int>(m->items.size()); ++k) {
    int h = itemheight(m->items[static_cast<size_t>(k)]);
    if (k == i) return POINT{PAD, top + h / 2};
    top += h;
  }
  return POINT{PAD, top};
}

std::vector<std::pair<int, int>> barlayout(const Menu* bar) {
  std::vector<std::pair<int, int>> out;
  const RealFont& f = systemfont();
  int x = 0;
  for (const MenuItem& it : bar->items) {
    int w = static_cast<int>(parselabel(it.text).text.size()) * f.width + 2 * PAD;
    out.emplace_back(x, x + w);
    x += w;
  }
  return out;
}

bool composemenu(Overlay& out) {
  Menu* m = menuof(state.openmenu);
  if (!m) return false;
  Surface s;
  rendermenu(m, state.openselection, s);
  std::vector<uint32_t> box;
  torgb(s, box);
  // The box with its shadow: the shadow starts SHADOW pixels in from the
  // box's top right and bottom left corners; the two corners it leaves
  // free show what lies below.
  out.x = state.openat.x;
  out.y = state.openat.y;
  out.w = s.w + SHADOW;
  out.h = s.h + SHADOW;
  out.px.assign(static_cast<size_t>(out.w) * out.h, CLEARPIXEL);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      uint32_t& p = out.px[static_cast<size_t>(y) * out.w + x];
      if (x < s.w && y < s.h) p = box[static_cast<size_t>(y) * s.w + x];
      else if (x >= SHADOW && y >= SHADOW) p = SHADEPIXEL;
    }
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
  std::vector<int> letters = accessletters(m);
  const RealFont& f = systemfont();
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    MenuLabel l = parselabel(it.text);
    int ul = letters[i];
    bool open = (it.popup && state.openmenu == it.popup) || state.barselection == static_cast<int>(i);
    RECT r{layout[i].first, 0, layout[i].second, MENUBAR - 1};
    if (open) fillsurface(s, r, INAVY);
    uint8_t fg = (it.flags & (MF_GRAYED | MF_DISABLED)) ? IGREY : open ? IWHITE : IBLACK;
    drawtextrun(s, r, r.left + PAD, (MENUBAR - 1 - f.height) / 2, f, nullptr, l.text.data(),
                static_cast<int>(l.text.size()), fg, -1, ul, ul + 1);
  }
  torgb(s, out);
}

}  // namespace plat
