// Smoke test of the sdl backend in a real window: it needs an X display
// (ctest runs it under xvfb-run) and is skipped without one.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "fixture.h"

namespace platformtest {
namespace {

bool required() { return std::getenv("WKV_REQUIRE_DISPLAY") != nullptr; }

// The picture the host window showed, and how often the modal loop waited.
struct Shot {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  int waits = 0;
  uint32_t at(int x, int y) const { return px.at(static_cast<size_t>(y) * w + x); }
};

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
  // A shown window of cw x ch client pixels on a white background, painted.
  static HWND makewindow(int cw, int ch, const char* title) {
    WNDCLASS wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = recordproc;
    wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
    wc.lpszClassName = "look";
    RegisterClass(wc);
    HWND w = CreateWindow("look", title, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, cw + 8, ch + 28);
    ShowWindow(w, SW_SHOW);
    pumpuntil([&] {
      RECT u;
      return !GetUpdateRect(w, &u, false);
    });
    return w;
  }
  // Runs `modal` (a message box, a menu) and takes the picture the host
  // window shows once it waits for input; then `answer` gives that input.
  // The picture is also saved as NAME.png where WKV_TEST_SHOTS names a
  // folder, to be looked at.
  static Shot shoot(const std::string& name, const std::function<void()>& modal, const std::function<void()>& answer) {
    static Shot shot;
    static const std::function<void()>* give = nullptr;
    static std::string file;
    shot = Shot{};
    give = &answer;
    const char* dir = std::getenv("WKV_TEST_SHOTS");
    file = dir ? std::string(dir) + "/" + name + ".png" : std::string();
    setwaithook([] {
      if (shot.waits++ == 0) {
        present();
        shot.px = presentedframe(shot.w, shot.h);
        if (!file.empty()) {
          EXPECT_TRUE(saveframe(file));
        }
        (*give)();
      } else if (shot.waits > 50) {
        injectkey(VK_ESCAPE, 27);  // the answer did not end it: end it anyway, the test fails on waits
      }
      return true;
    });
    modal();
    setwaithook(nullptr);
    return shot;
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

constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF, NAVY = 0x000080, SHADE = 0x7F7F7F;  // shade: white darkened

// The bounding box of the pixels of one colour inside r (empty when none).
RECT boundsof(const Shot& s, uint32_t colour, RECT r) {
  RECT b{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.at(x, y) == colour) {
        b.left = std::min<int>(b.left, x);
        b.top = std::min<int>(b.top, y);
        b.right = std::max<int>(b.right, x + 1);
        b.bottom = std::max<int>(b.bottom, y + 1);
      }
  return b;
}

TEST_F(Sdl, MessageBoxIsDrawnCentredInTheWindowAndClosedByItsKeys) {
  HWND w = makewindow(320, 200, "wkvbox");
  const struct {
    int vk, ch;
    const char* name;
  } keys[] = {{VK_RETURN, 13, "enter"}, {VK_SPACE, ' ', "space"}, {VK_ESCAPE, 27, "escape"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    Shot s = shoot(std::string("messagebox-") + k.name,
                   [&] { MessageBox(w, " runtime error 1005 at 412", "Runtime Error", MB_OK); },
                   [&] { injectkey(k.vk, k.ch); });
    EXPECT_EQ(s.waits, 1) << "the key closes the box";
    ASSERT_EQ(s.w, 320);
    ASSERT_EQ(s.h, 200);
    // The caption bar: navy, with the caption in white, centred on it.
    RECT cap = boundsof(s, NAVY, RECT{0, 0, s.w, s.h});
    ASSERT_LT(cap.left, cap.right) << "no caption bar";
    EXPECT_EQ(cap.bottom - cap.top, 18);
    RECT text = boundsof(s, WHITE, cap);
    ASSERT_LT(text.left, text.right) << "no caption text";
    EXPECT_LE(std::abs((text.left + text.right) - (cap.left + cap.right)), 2);
    // The box: a black outline around a raised grey face, two pixels
    // outside the caption bar; centred on the window, its shadow included.
    int x0 = cap.left - 2, x1 = cap.right + 2, y0 = cap.top - 2;
    EXPECT_EQ(s.at(x0, y0), BLACK);
    EXPECT_EQ(s.at(x0 + 1, y0 + 1), WHITE);
    int y1 = y0;
    while (y1 < s.h && s.at(x0, y1) == BLACK) ++y1;
    EXPECT_EQ(s.at(x1 - 1, y1 - 1), BLACK);
    EXPECT_EQ(s.at(x1 - 2, y1 - 2), 0x808080u);  // the raised edge's dark side
    EXPECT_EQ(s.at(x0 + 10, y0 + 30), 0xC0C0C0u);  // the face
    EXPECT_LE(std::abs(x0 - (s.w - (x1 + 4))), 1);
    EXPECT_LE(std::abs(y0 - (s.h - (y1 + 4))), 1);
    // The shadow: the window darkened right of and below the box, but not
    // beside its top right and bottom left corners.
    EXPECT_EQ(s.at(x1 + 1, y1 + 1), SHADE);
    EXPECT_EQ(s.at(x1 + 1, y0 + 10), SHADE);
    EXPECT_EQ(s.at(x1 + 1, y0), WHITE);
    EXPECT_EQ(s.at(x0 + 1, y1 + 1), WHITE);
    EXPECT_EQ(s.at(x1 + 5, y0 + 10), WHITE);
    // The text in black under the caption, and the OK button centred
    // below it: its black outline spans 64 pixels, "OK" inside.
    RECT body = boundsof(s, BLACK, RECT{x0 + 2, cap.bottom + 1, x1 - 2, cap.bottom + 40});
    EXPECT_LT(body.left, body.right) << "no text";
    int row = y1 - 2 - 10 - 12;  // across the middle of the button
    RECT button = boundsof(s, BLACK, RECT{x0 + 2, row, x1 - 2, row + 1});
    EXPECT_EQ(button.right - button.left, 64);
    EXPECT_LE(std::abs((button.left + button.right) - (x0 + x1)), 1);
    RECT label = boundsof(s, BLACK, RECT{button.left + 3, row - 8, button.right - 3, row + 8});
    EXPECT_LT(label.left, label.right) << "no OK on the button";
    EXPECT_LE(std::abs((label.left + label.right) - (button.left + button.right)), 3);
    // Closed: the window's own picture again.
    present();
    int fw, fh;
    std::vector<uint32_t> after = presentedframe(fw, fh);
    EXPECT_EQ(std::count(after.begin(), after.end(), NAVY), 0);
  }
  // A click on OK closes it too, a click beside it does not.
  Shot c = shoot("messagebox-click", [&] { MessageBox(w, "Click", "Box", MB_OK); }, [] {
    injectmouse(WM_LBUTTONDOWN, 5, 5);
    injectmouse(WM_LBUTTONUP, 5, 5);
  });
  EXPECT_GT(c.waits, 1);
  RECT cap = boundsof(c, NAVY, RECT{0, 0, c.w, c.h});
  int y1 = cap.top - 2;
  while (y1 < c.h && c.at(cap.left - 2, y1) == BLACK) ++y1;
  int okx = (cap.left + cap.right) / 2, oky = y1 - 2 - 10 - 12;
  Shot ok = shoot("messagebox-ok", [&] { MessageBox(w, "Click", "Box", MB_OK); }, [&] {
    injectmouse(WM_LBUTTONDOWN, okx, oky);
    injectmouse(WM_LBUTTONUP, okx, oky);
  });
  EXPECT_EQ(ok.waits, 1);
  DestroyWindow(w);
}

// Without a main window (an error while loading), the box comes in a
// window of its own size, which goes when it is answered.
TEST_F(Sdl, MessageBoxWithoutAWindowHasOneOfItsOwn) {
  ASSERT_EQ(mainwindow(), nullptr);
  Shot s = shoot("messagebox-alone", [] { MessageBox(nullptr, "Error #235", "Initialization Error", MB_OK); },
                 [] { injectkey(VK_RETURN, 13); });
  EXPECT_EQ(s.waits, 1);
  ASSERT_GT(s.w, 0);
  RECT cap = boundsof(s, NAVY, RECT{0, 0, s.w, s.h});
  EXPECT_EQ(cap.left, 2);
  EXPECT_EQ(cap.top, 2);
  EXPECT_EQ(cap.right, s.w - 2);
  EXPECT_EQ(s.at(0, 0), BLACK);
  EXPECT_EQ(s.at(s.w - 1, s.h - 1), BLACK);  // the box fills the window
  EXPECT_EQ(mainwindow(), nullptr);
}

// Whether a row of the 8-pixel character cell at (x, top..top+h) is black
// all across: the underline of an access letter (no letter of the system
// font fills a row of its cell).
bool underlined(const Shot& s, int x, int top, int h) {
  for (int y = top; y < top + h; ++y) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += s.at(x + i, y) == BLACK;
    if (n == 8) return true;
  }
  return false;
}

TEST_F(Sdl, MenusHaveAFrameAShadowAndUnderlinedLetters) {
  HWND w = makewindow(320, 200, "wkvmenu");
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 79u, "&Open");
  AppendMenu(file, MF_SEPARATOR, 0u, nullptr);
  AppendMenu(file, MF_STRING, 65u, "Save &As");
  AppendMenu(file, MF_STRING, 69u, "Exit");
  AppendMenu(bar, MF_POPUP, file, "&File");
  SetMenu(w, bar);
  SetWindowPos(w, nullptr, 0, 0, 320 + 8, 200 + 28 + 18, SWP_NOZORDER);
  Shot s = shoot("menu", [] {
    injectmouse(WM_LBUTTONDOWN, 5, -5);  // on the title
    MSG m;
    while (PeekMessage(m)) DispatchMessage(m);
  }, [] { injectkey(VK_ESCAPE, 27); });
  EXPECT_EQ(s.waits, 1);
  ASSERT_EQ(s.h, 18 + 200);
  // The title is highlighted, its F underlined (in white on navy).
  EXPECT_EQ(s.at(2, 2), NAVY);
  // The menu below the title: a black frame...
  RECT box{0, 18, 0, 0};
  while (s.at(box.right, 18) == BLACK) ++box.right;
  box.bottom = 18;
  while (s.at(0, box.bottom) == BLACK) ++box.bottom;
  EXPECT_GT(box.right, 60);
  EXPECT_EQ(box.bottom - box.top, 2 + 20 + 8 + 20 + 20);  // three items and a separator
  EXPECT_EQ(s.at(box.right - 1, box.bottom - 1), BLACK);
  EXPECT_EQ(s.at(box.right - 1, 30), BLACK);
  // ... a shadow right of and below it, but not at its two free corners ...
  EXPECT_EQ(s.at(box.right, box.bottom), SHADE);
  EXPECT_EQ(s.at(box.right + 1, 40), SHADE);
  EXPECT_EQ(s.at(20, box.bottom + 1), SHADE);
  EXPECT_EQ(s.at(box.right, 18), WHITE);
  EXPECT_EQ(s.at(0, box.bottom), WHITE);
  EXPECT_EQ(s.at(box.right + 2, 40), WHITE);
  // ... and the access letters underlined: O of Open (highlighted, in
  // white), A of Save As, and E of Exit, which marks none and takes its first.
  auto whiteunderline = [&](int x, int top) {
    for (int y = top; y < top + 16; ++y) {
      int n = 0;
      for (int i = 0; i < 8; ++i) n += s.at(x + i, y) == WHITE;
      if (n == 8) return true;
    }
    return false;
  };
  int item0 = 18 + 1 + 2, item2 = 18 + 1 + 20 + 8 + 2, item3 = item2 + 20;
  EXPECT_TRUE(whiteunderline(8, item0));
  EXPECT_FALSE(whiteunderline(16, item0));
  EXPECT_TRUE(underlined(s, 8 + 5 * 8, item2, 16));
  EXPECT_FALSE(underlined(s, 8, item2, 16));
  EXPECT_TRUE(underlined(s, 8, item3, 16));
  EXPECT_FALSE(underlined(s, 16, item3, 16));

  // The system menu's font items, which mark no letter, have theirs.
  HMENU sys = GetSystemMenu(w, false);
  AppendMenu(sys, MF_SEPARATOR, 0u, nullptr);
  AppendMenu(sys, MF_STRING, 8000u, "Smaller Font");
  AppendMenu(sys, MF_STRING, 8001u, "Larger Font");
  AppendMenu(sys, MF_STRING, 8002u, "Make Current Font Default");
  received.clear();
  Shot m = shoot("systemmenu", [] {
    injectkey(SYSMENU_KEY);
    MSG msg;
    while (PeekMessage(msg)) DispatchMessage(msg);
  }, [] { injectkey('L', 'l'); });
  EXPECT_EQ(m.waits, 1);
  int smaller = 1 + 20 + 8 + 2;  // below Close and the separator
  EXPECT_TRUE(underlined(m, 8, smaller, 16));
  EXPECT_TRUE(underlined(m, 8, smaller + 20, 16));
  EXPECT_TRUE(underlined(m, 8, smaller + 40, 16));
  EXPECT_FALSE(underlined(m, 16, smaller, 16));
  // Its letter chose Larger Font.
  MSG msg;
  while (PeekMessage(msg)) DispatchMessage(msg);
  EXPECT_TRUE(got(WM_SYSCOMMAND, 8001));
  DestroyWindow(w);
}

}  // namespace
}  // namespace platformtest
