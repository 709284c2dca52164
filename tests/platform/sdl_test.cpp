// Smoke test of the sdl backend in a real window: it needs an X display
// (ctest runs it under xvfb-run) and is skipped without one.
#include <cstdlib>

#include "fixture.h"

namespace platformtest {
namespace {

bool required() { return std::getenv("WKV_REQUIRE_DISPLAY") != nullptr; }

class Sdl : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
      if (required()) FAIL() << "no DISPLAY";
      GTEST_SKIP() << "no display";
    }
    Settings s;
    s.backend = Backend::sdl;
    s.scale = 2;
    s.sound = false;
    configure(s);
    if (init() != Backend::sdl) {
      shutdown();
      if (required()) FAIL() << "the sdl backend did not open";
      GTEST_SKIP() << "the sdl backend did not open";
    }
    received.clear();
    extraproc = nullptr;
  }
  void TearDown() override {
    shutdown();
    configure(Settings{});
  }
  // Dispatches messages until `done` holds or the bounded number of waits
  // is used up.
  template <class F>
  static bool pumpuntil(F done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      MSG m;
      while (PeekMessage(m)) {
        TranslateMessage(m);
        DispatchMessage(m);
      }
      if (done()) break;
      WaitMessage();
    }
    return done();
  }
  static bool got(UINT msg, WPARAM wp) {
    for (const Received& r : received)
      if (r.message == msg && r.wParam == wp) return true;
    return false;
  }
};

TEST_F(Sdl, RealWindowShowsTheClientAreaAndDeliversEvents) {
  WNDCLASS wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = recordproc;
  wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
  wc.lpszClassName = "smoke";
  ASSERT_TRUE(RegisterClass(wc));
  HWND w = CreateWindow("smoke", "wkvsmoke \x80", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 64 + 8, 32 + 28);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, CreatePopupMenu(), "&File");
  SetMenu(w, bar);
  SetWindowPos(w, nullptr, 0, 0, 64 + 8, 32 + 28 + 18, SWP_NOZORDER);
  EXPECT_EQ(activebackend(), Backend::sdl);
  EXPECT_TRUE(pumpuntil([&] {
    RECT u;
    return !GetUpdateRect(w, &u, false);
  }));
  HDC dc = GetDC(w);
  HBRUSH red = CreateSolidBrush(PALETTEINDEX(13));
  FillRect(dc, RECT{0, 0, 32, 32}, red);
  SetBkColor(dc, PALETTEINDEX(4));
  SetTextColor(dc, PALETTEINDEX(15));
  TextOut(dc, 32, 8, "Hi", 2);
  present();

  // What the host window shows: the menu bar above the client area.
  int fw = 0, fh = 0;
  std::vector<uint32_t> frame = presentedframe(fw, fh);
  ASSERT_EQ(fw, 64);
  ASSERT_EQ(fh, 32 + 18);
  std::vector<uint32_t> client = clientpixels(w);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(frame[static_cast<size_t>(y + 18) * 64 + x], client[static_cast<size_t>(y) * 64 + x]);
  EXPECT_EQ(client[5 * 64 + 5], 0xFF0000u);
  std::string shot = testing::TempDir() + "sdlshot.png";
  EXPECT_TRUE(savescreenshot(w, shot));
  std::remove(shot.c_str());

  // Injected events take the same road as host events.
  injectkey('A', 'a');
  injectmouse(WM_LBUTTONDOWN, 10, 5);
  EXPECT_TRUE(pumpuntil([] { return got(WM_CHAR, 'a') && got(WM_LBUTTONDOWN, 0); }));

  // Real host input through the X server.
  if (std::system("command -v xdotool >/dev/null 2>&1") == 0) {
    received.clear();
    static bool shiftedf1 = false;
    extraproc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_KEYDOWN && wp == static_cast<WPARAM>(VK_F1) && GetKeyState(VK_SHIFT) < 0) shiftedf1 = true;
      return DefWindowProc(h, m, wp, lp);
    };
    int rc = std::system(
        "timeout 20 xdotool search --sync --onlyvisible --name '^wkvsmoke' windowfocus --sync key --delay 20 b "
        "ctrl+c shift+F1 mousemove --window %1 20 46 click 1 >/dev/null 2>&1");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(pumpuntil([] { return got(WM_CHAR, 'b'); }));
    EXPECT_TRUE(pumpuntil([] { return got(WM_CHAR, 3); }));  // Ctrl+C
    EXPECT_TRUE(pumpuntil([] { return shiftedf1; }));
    EXPECT_TRUE(pumpuntil([] {
      for (const Received& r : received)
        if (r.message == WM_LBUTTONDOWN) return GET_X_LPARAM(r.lParam) == 10 && GET_Y_LPARAM(r.lParam) == 5;
      return false;
    }));
  }
  DeleteObject(red);
  DestroyWindow(w);
  EXPECT_EQ(mainwindow(), nullptr);
}

}  // namespace
}  // namespace platformtest
