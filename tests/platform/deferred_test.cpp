// Text runs and scrolls held back until the pixels are used give the same
// pixels as drawing each at once: random sequences of both, in a window and
// in a bitmap, read back at random points and at the end.
#include <random>

#include "fixture.h"

namespace {

using namespace platformtest;

// Pixels of a context's surface, read through GetPixel.
std::vector<COLORREF> pixels(HDC dc, int w, int h) {
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
  return out;
}

class Deferred : public Headless {
 protected:
  // Runs the same random drawing on a fresh surface, drawn at once or held
  // back, and returns every read-back picture.
  std::vector<std::vector<COLORREF>> run(bool defer, bool bitmap, unsigned seed) {
    Settings s = settings();
    s.deferdrawing = defer;
    configure(s);
    constexpr int W = 96, H = 80;
    HWND wnd = makewindow(W, H);
    HDC dc = GetDC(wnd);
    HBITMAP bm = nullptr;
    if (bitmap) {
      dc = CreateCompatibleDC(dc);
      bm = CreateCompatibleBitmap(GetDC(wnd), W, H);
      SelectObject(dc, bm);
    }
    HFONT fonts[] = {CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, OEM_CHARSET, 0, 0, 0, FIXED_PITCH, ""),
                     CreateFont(16, 0, 0, 0, FW_BOLD, 1, 0, 0, OEM_CHARSET, 0, 0, 0, FIXED_PITCH, ""),
                     CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 1, 1, OEM_CHARSET, 0, 0, 0, FIXED_PITCH, "")};
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Two scroll areas, one the whole surface, so logs both grow and break.
    const RECT areas[] = {{0, 0, W, H}, {8, 10, 80, 70}};
    std::vector<std::vector<COLORREF>> shots;
    for (int step = 0; step < 3000; ++step) {
      int what = pick(0, 99);
      // At first the window grows and shrinks between runs and fills while
      // its pixels are not made yet; the scrolls come after.
      bool early = !bitmap && step < 80;
      if (early && what >= 60 && what < 96) what = 0;
      if (early && what < 8) {
        int fw = GetSystemMetrics(SM_CXFRAME), fh = GetSystemMetrics(SM_CYFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
        SetWindowPos(wnd, nullptr, 0, 0, pick(W / 2, W + 20) + 2 * fw, pick(H / 2, H + 20) + cap + 2 * fh,
                     SWP_NOZORDER | SWP_NOMOVE);
      } else if (what < 60) {
        SelectObject(dc, fonts[pick(0, 2)]);
        SetBkMode(dc, pick(0, 3) ? OPAQUE : TRANSPARENT);
        SetTextColor(dc, PALETTEINDEX(WORD(pick(0, 15))));
        SetBkColor(dc, PALETTEINDEX(WORD(pick(0, 15))));
        std::string text(size_t(pick(1, 14)), ' ');
        for (char& c : text) c = char(pick(0, 255));
        const RECT& a = areas[pick(0, 1)];
        RECT clip{pick(a.left, a.right - 1), pick(a.top, a.bottom - 1), 0, 0};
        clip.right = pick(clip.left, a.right);
        clip.bottom = pick(clip.top, a.bottom);
        if (pick(0, 49) == 0) clip = RECT{pick(-10, W), pick(-10, H), pick(0, W + 10), pick(0, H + 10)};
        int x = pick(-20, W), y = pick(-20, H);
        if (pick(0, 2) == 0) {
          // A console line: the whole width of the area, clipped to its row.
          text.assign(size_t(W / 6 + 1), char(pick(32, 255)));
          x = a.left;
          clip = RECT{a.left, y, a.right, y + 14};
        }
        ExtTextOut(dc, x, y, ETO_CLIPPED, &clip, text.data(), int(text.size()));
      } else if (what < 96) {
        const RECT& a = areas[pick(0, 39) == 0 ? 1 : 0];
        ScrollDC(dc, 0, -pick(1, 20), &a, &a, nullptr);
      } else if (what < 99) {
        RECT r{pick(0, W), pick(0, H), pick(0, W), pick(0, H)};
        HBRUSH b = CreateSolidBrush(PALETTEINDEX(WORD(pick(0, 15))));
        FillRect(dc, r, b);
        DeleteObject(b);
      } else {
        shots.push_back(pixels(dc, W, H));
      }
    }
    shots.push_back(pixels(dc, W, H));
    for (HFONT f : fonts) DeleteObject(f);
    if (bitmap) {
      DeleteDC(dc);
      DeleteObject(bm);
    }
    DestroyWindow(wnd);
    return shots;
  }
};

TEST_F(Deferred, HeldBackDrawingGivesThePixelsOfDrawingAtOnce) {
  for (bool bitmap : {false, true})
    for (unsigned seed : {1u, 2u, 3u}) {
      auto eager = run(false, bitmap, seed);
      auto held = run(true, bitmap, seed);
      ASSERT_EQ(eager.size(), held.size());
      for (size_t i = 0; i < eager.size(); ++i)
        EXPECT_TRUE(eager[i] == held[i]) << "bitmap " << bitmap << " seed " << seed << " read " << i;
    }
}

}  // namespace
