// Shared set-up of the platform layer tests: a headless layer, a registered
// class and a main window whose procedure records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platformtest {

using namespace plat;

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HWND hwnd;
};

inline std::vector<Received> received;
inline LRESULT (*extraproc)(HWND, UINT, WPARAM, LPARAM) = nullptr;

inline LRESULT recordproc(HWND h, UINT m, WPARAM w, LPARAM l) {
  received.push_back({m, w, l, h});
  if (extraproc) return extraproc(h, m, w, l);
  return DefWindowProc(h, m, w, l);
}

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings s;
    s.backend = Backend::headless;
    configure(s);
    init();
    received.clear();
    extraproc = nullptr;
  }
  void TearDown() override {
    shutdown();
    received.clear();
    extraproc = nullptr;
  }
  // A shown main window whose client area is cw x ch.
  HWND makewindow(int cw = 64, int ch = 32) {
    WNDCLASS wc;
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = recordproc;
    wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
    wc.lpszClassName = "test";
    RegisterClass(wc);
    int fw = GetSystemMetrics(SM_CXFRAME), fh = GetSystemMetrics(SM_CYFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
    HWND w = CreateWindow("test", "Test", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, cw + 2 * fw,
                          ch + cap + 2 * fh, nullptr, 0);
    ShowWindow(w, SW_SHOW);
    return w;
  }
  // Takes every queued message and dispatches it (translating keys).
  static void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && PeekMessage(m); ++guard) {
      TranslateMessage(m);
      DispatchMessage(m);
    }
  }
  static std::vector<UINT> messages() {
    std::vector<UINT> v;
    for (const Received& r : received) v.push_back(r.message);
    return v;
  }
};

// A memory context with a w x h bitmap cleared to index `fill`.
struct MemDC {
  HDC dc;
  HBITMAP bm;
  HBITMAP old;
  MemDC(int w, int h, int fill = 0) {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bm);
    if (fill) {
      std::vector<uint8_t> px(static_cast<size_t>((w + 1) & ~1) * h, static_cast<uint8_t>(fill));
      SetBitmapBits(bm, static_cast<long>(px.size()), px.data());
    }
  }
  ~MemDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  int at(int x, int y) const { return GetPixelIndex(dc, x, y); }
  // Indexes of a rectangle, row by row.
  std::vector<int> area(int x0, int y0, int x1, int y1) const {
    std::vector<int> v;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) v.push_back(at(x, y));
    return v;
  }
  int count(int index, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int v : area(x0, y0, x1, y1)) n += v == index;
    return n;
  }
};

}  // namespace platformtest
