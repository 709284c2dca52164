// Windows, message order, painting, focus, the caret, menus, buttons,
// message boxes and screenshots on the headless backend.
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "fixture.h"

namespace platformtest {
namespace {

// Drives windows, menus, buttons and the caret without a display. Tests inject keys, mouse, focus
// or close events, pump the queue, and compare what the window procedure recorded in received.
// Creating and showing a window records messages as well, so most tests pump and clear received
// before the input they measure. Where a test needs its own replies it sets extraproc to a lambda
// that captures nothing and keeps its results in static variables, which are reset first. The
// Backends tests at the end use no fixture, and the one that starts the platform also shuts it
// down.
class Windows : public Headless {};

TEST_F(Windows, CreationReportsClientSizeAndPosition) {
  HWND w = makewindow(100, 50);
  std::vector<UINT> m = messages();
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], WM_CREATE);
  EXPECT_EQ(m[1], WM_MOVE);
  EXPECT_EQ(m[2], WM_SIZE);
  // WM_SIZE packs the client width in the low word and the height in the high word. WM_MOVE packs
  // the client area's origin the same way, here 4 across and 4 + 20 = 24 down.
  EXPECT_EQ(LOWORD(received[2].lParam), 100);
  EXPECT_EQ(HIWORD(received[2].lParam), 50);
  EXPECT_EQ(LOWORD(received[1].lParam), GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(HIWORD(received[1].lParam), GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(m[3], WM_SETFOCUS);  // showing the window gives it the focus
  EXPECT_EQ(GetFocus(), w);
  RECT r;
  GetClientRect(w, r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
  EXPECT_EQ(mainwindow(), w);
}

// The sums in the other tests rest on these values: 8 is two side frames, 28 is two frames plus
// the caption, and 18 is a menu bar.
TEST_F(Windows, MetricsHaveTheirDocumentedValues) {
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 18);
}

TEST_F(Windows, SetWindowPosSizesTheClientAreaInsideTheFrame) {
  HWND w = makewindow();
  received.clear();
  SetWindowPos(w, nullptr, 0, 0, 640 + 8, 400 + 28, SWP_NOZORDER);
  RECT r;
  GetClientRect(w, r);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 400);
  ASSERT_EQ(messages(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  EXPECT_EQ(LOWORD(received[1].lParam), 640);
  received.clear();
  // SWP_NOSIZE makes the zero width and height meaningless, so the client area keeps its size and
  // no WM_SIZE is sent.
  SetWindowPos(w, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_MOVE}));
  GetClientRect(w, r);
  EXPECT_EQ(r.bottom, 400);
  // A menu bar takes its height from the client area; the outer size stays.
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(bar, MF_POPUP, file, "&File");
  // The outer height is still 428, so the client area drops to 428 - 28 - 18 = 382 until the
  // window is made 18 pixels taller.
  SetMenu(w, bar);
  GetClientRect(w, r);
  EXPECT_EQ(r.bottom, 400 - 18);
  SetWindowPos(w, nullptr, 0, 0, 640 + 8, 400 + 28 + 18, SWP_NOZORDER);
  GetClientRect(w, r);
  EXPECT_EQ(r.bottom, 400);
  // Absurd sizes are bounded.
  SetWindowPos(w, nullptr, 0, 0, 1 << 30, 1 << 30, SWP_NOZORDER);
  GetClientRect(w, r);
  EXPECT_LE(r.right, 8192);
}

TEST_F(Windows, PostedMessagesComeInOrderThenQuitThenPaint) {
  HWND w = makewindow();
  pump();
  // The window is invalidated before anything is posted, yet its WM_PAINT comes last: painting
  // waits until the posted messages and the quit have been taken.
  InvalidateRect(w, nullptr, false);
  PostMessage(w, WM_USER + 1, 1, 0);
  PostMessage(w, WM_USER + 2, 2, 0);
  PostQuitMessage(7);
  MSG m;
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_USER + 2);
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_PAINT);
  // Without this dispatch the window would stay invalid and the next PeekMessage would report
  // WM_PAINT again.
  DispatchMessage(m);  // the default processing validates
  EXPECT_FALSE(PeekMessage(m));
  EXPECT_FALSE(messagemaybepending());
}

TEST_F(Windows, PeekWithoutRemovingLeavesTheMessage) {
  HWND w = makewindow();
  pump();
  PostMessage(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  // The peek without removal must not have left a second copy behind.
  EXPECT_FALSE(PeekMessage(m));
}

TEST_F(Windows, KeysAreTranslatedRightAfterTheirKeyDown) {
  makewindow();
  pump();
  received.clear();
  // One injected key queues both its press and its release. The WM_CHAR made by translating the
  // press has to slip in ahead of the release already waiting.
  injectkey('A', 'a');
  injectkey('B', 'B', KEY_SHIFT);
  // No character is given for F1, so it yields a key down and a key up with no WM_CHAR between
  // them.
  injectkey(VK_F1);
  pump();
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN,
                                           WM_KEYUP}));
  EXPECT_EQ(received[1].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(received[4].wParam, static_cast<WPARAM>('B'));
  EXPECT_EQ(received[6].wParam, static_cast<WPARAM>(VK_F1));
}

TEST_F(Windows, KeyStateFollowsTheMessageBeingHandled) {
  makewindow();
  pump();
  // Static, because the handler below captures nothing. Clearing them keeps a repeated run of the
  // test from seeing old results.
  static std::vector<int> ctrl, shift;
  ctrl.clear();
  shift.clear();
  extraproc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_KEYDOWN) {
      // A negative result means the key is down. All three keys are queued before the pump, so the
      // state has to belong to the message being handled and not to the latest input.
      ctrl.push_back(GetKeyState(VK_CONTROL) < 0);
      shift.push_back(GetKeyState(VK_SHIFT) < 0);
    }
    return DefWindowProc(h, m, w, l);
  };
  injectkey(VK_F1, -1, KEY_CONTROL);
  injectkey(VK_F1, -1, KEY_SHIFT);
  injectkey(VK_F1);
  pump();
  EXPECT_EQ(ctrl, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(shift, (std::vector<int>{0, 1, 0}));
}

TEST_F(Windows, AltAndF10ArriveAsSystemKeys) {
  makewindow();
  pump();
  received.clear();
  injectkey(VK_F10);
  injectkey('X', 'x', KEY_ALT);
  pump();
  // F10 counts as a system key even without Alt and has no character, while Alt+X also gives
  // WM_SYSCHAR. Entry 2 is therefore the key down of Alt+X.
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}));
  EXPECT_TRUE(received[2].lParam & KF_ALTDOWN);
}

TEST_F(Windows, HostFocusChangesBecomeFocusMessages) {
  HWND w = makewindow();
  pump();
  received.clear();
  injectfocus(false);
  injectfocus(false);  // no change: dropped
  injectfocus(true);
  pump();
  // Regaining the focus also asks the program to realise its palette again, since another program
  // may have changed the display colours meanwhile.
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS, WM_QUERYNEWPALETTE}));
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(Windows, SetFocusToAChildTellsBoth) {
  HWND w = makewindow();
  HWND b = CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 20, 10, w, 42);
  pump();
  received.clear();
  SetFocus(b);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].message, WM_KILLFOCUS);
  // The wParam of WM_KILLFOCUS names the window that receives the focus, here the button.
  EXPECT_EQ(reinterpret_cast<HWND>(received[0].wParam), b);
  EXPECT_TRUE(IsChild(w, b));
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(Windows, InvalidationPaintsOnceWithErase) {
  HWND w = makewindow(8, 8);
  pump();
  HDC dc = GetDC(w);
  HBRUSH black = GetStockBrush(BLACK_BRUSH);
  // Painted black first, so that the white found afterwards proves the background was erased.
  FillRect(dc, RECT{0, 0, 8, 8}, black);
  received.clear();
  InvalidateRect(w, nullptr, true);
  pump();
  // The erase message is sent from inside the handling of WM_PAINT, which is why it is recorded
  // second.
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(GetPixelIndex(dc, 4, 4), 255);  // erased with the class brush
  RECT u;
  EXPECT_FALSE(GetUpdateRect(w, &u, false));
  EXPECT_EQ(GetDC(w), dc);  // the window's own context stays
}

TEST_F(Windows, CloseBoxReachesTheProgramAsSystemCommand) {
  HWND w = makewindow();
  pump();
  received.clear();
  injectclose();
  MSG m;
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_SYSCOMMAND);
  EXPECT_EQ(m.wParam, SC_CLOSE);
  // This one dispatch runs the whole chain: SC_CLOSE leads to WM_CLOSE, which destroys the window
  // and sends WM_DESTROY. No further pumping is needed.
  DispatchMessage(m);  // default processing: close, destroy
  EXPECT_FALSE(IsWindow(w));
  std::vector<UINT> got = messages();
  EXPECT_NE(std::find(got.begin(), got.end(), WM_CLOSE), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), WM_DESTROY), got.end());
}

TEST_F(Windows, GetMessageEndsWhenNothingCanArrive) {
  makewindow();
  pump();
  MSG m;
  // With an empty queue and no source of input, GetMessage reports a quit instead of blocking for
  // good.
  EXPECT_FALSE(GetMessage(m));
  EXPECT_EQ(m.message, WM_QUIT);
  // A wait hook may feed input.
  int calls = 0;
  // GetMessage calls the hook when it would have to wait, and true means look again. The first
  // call posts a message and returns true; the second makes calls 2 and returns false, which ends
  // the later GetMessage.
  setwaithook([&] {
    if (calls++ == 0) PostMessage(mainwindow(), WM_USER, 0, 0);
    return calls < 2;
  });
  EXPECT_TRUE(GetMessage(m));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessage(m));
}

TEST_F(Windows, CaretHidingNests) {
  HWND w = makewindow(32, 32);
  EXPECT_TRUE(CreateCaret(w, true, 8, 16));
  CaretInfo c = GetCaretInfo();
  EXPECT_EQ(c.owner, w);
  EXPECT_FALSE(c.visible);  // created hidden
  ShowCaret(w);
  EXPECT_TRUE(GetCaretInfo().visible);
  // Two hides need two shows: after the first ShowCaret one hide is still outstanding.
  HideCaret(w);
  HideCaret(w);
  ShowCaret(w);
  EXPECT_FALSE(GetCaretInfo().visible);
  ShowCaret(w);
  EXPECT_TRUE(GetCaretInfo().visible);
  ShowCaret(w);  // an extra show does not bank
  HideCaret(w);
  EXPECT_FALSE(GetCaretInfo().visible);
  ShowCaret(w);
  SetCaretPos(8, 16);
  POINT p;
  ASSERT_TRUE(GetCaretPos(p));
  EXPECT_EQ(p.x, 8);
  EXPECT_EQ(p.y, 16);
  // Drawn as a grey inverting block over the white client area, never into it.
  std::vector<uint32_t> px = clientpixels(w, true);
  // The caret covers x 8 to 15 and y 16 to 31, so (9, 17) lies inside it and (0, 0) outside. White
  // inverted with 0x808080 gives 0x7F7F7F.
  EXPECT_EQ(px[17 * 32 + 9], 0xFFFFFFu ^ 0x808080u);
  EXPECT_EQ(px[0], 0xFFFFFFu);
  EXPECT_EQ(clientpixels(w, false)[17 * 32 + 9], 0xFFFFFFu);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_EQ(GetCaretInfo().owner, nullptr);
  // With the caret destroyed there is nothing to show, and the call fails.
  EXPECT_FALSE(ShowCaret(w));
}

// The system menu with the three items a program appends to it.
void appendfontitems(HWND w) {
  // Passing false returns the window's own menu, which can be changed; passing true would put the
  // standard menu back.
  HMENU sys = GetSystemMenu(w, false);
  AppendMenu(sys, MF_SEPARATOR, 0u, nullptr);
  AppendMenu(sys, MF_STRING, 8000u, "Smaller Font");
  AppendMenu(sys, MF_STRING, 8001u, "Larger Font");
  AppendMenu(sys, MF_STRING, 8002u, "Make Current Font Default");
}

std::vector<WPARAM> syscommands() {
  std::vector<WPARAM> v;
  for (const Received& r : received)
    if (r.message == WM_SYSCOMMAND) v.push_back(r.wParam);
  return v;
}

TEST_F(Windows, SystemMenuHasCloseAndTheAppendedItems) {
  HWND w = makewindow();
  HMENU sys = GetSystemMenu(w, false);
  std::vector<MenuItemInfo> items = GetMenuItems(sys);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, SC_CLOSE);
  appendfontitems(w);
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(w, false)), 5);
  EXPECT_EQ(GetSystemMenu(w, true), nullptr);  // back to the standard menu
  // The menu is fetched again after the reset, as the earlier handle belonged to the menu that was
  // replaced.
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(w, false)), 1);
}

TEST_F(Windows, SystemMenuOpensWithAltSpaceAndF12) {
  HWND w = makewindow();
  appendfontitems(w);
  pump();
  received.clear();
  // Alt+Space, down past the separator to "Smaller Font", down, Enter.
  injectkey(VK_SPACE, ' ', KEY_ALT);
  injectkey(VK_DOWN);
  injectkey(VK_DOWN);
  injectkey(VK_RETURN, 13);
  pump();
  EXPECT_EQ(syscommands(), (std::vector<WPARAM>{8001}));
  EXPECT_FALSE(SystemMenuOpen());
  received.clear();
  injectkey(SYSMENU_KEY);
  // The selection starts on the first item, Close, so one step up lands on 8002.
  injectkey(VK_UP);  // wraps to the last item
  injectkey(VK_RETURN, 13);
  pump();
  EXPECT_EQ(syscommands(), (std::vector<WPARAM>{8002}));
  received.clear();
  injectkey(SYSMENU_KEY);
  injectkey(VK_ESCAPE, 27);
  pump();
  EXPECT_TRUE(syscommands().empty());
  // A greyed item is skipped; Close by its letter.
  received.clear();
  // With 8000 greyed, a single step down from Close passes both the separator and that item and
  // reaches 8001.
  EnableMenuItem(GetSystemMenu(w, false), 8000, MF_BYCOMMAND | MF_GRAYED);
  injectkey(SYSMENU_KEY);
  injectkey(VK_DOWN);
  injectkey(VK_RETURN, 13);
  injectkey(SYSMENU_KEY);
  // A letter chooses its item at once, without Enter. This has to be the last command, because it
  // destroys the window.
  injectkey('C', 'c');
  pump();
  EXPECT_EQ(syscommands(), (std::vector<WPARAM>{8001, SC_CLOSE}));
  EXPECT_FALSE(IsWindow(w));  // the default processing of Close destroyed it
}

TEST_F(Windows, MenuWithoutInputIsCancelled) {
  HWND w = makewindow();
  pump();
  received.clear();
  // The menu opens with nothing left in the queue. It has to close by itself, or the pump would
  // never return.
  injectkey(SYSMENU_KEY);
  pump();
  EXPECT_TRUE(syscommands().empty());
  EXPECT_FALSE(SystemMenuOpen());
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(Windows, MenuBarItemsArriveAsCommands) {
  HWND w = makewindow(200, 100);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu(), help = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 65u, "&Open");
  AppendMenu(file, MF_SEPARATOR, 0u, nullptr);
  AppendMenu(file, MF_STRING, 1059u, "&Help");
  AppendMenu(bar, MF_POPUP, file, "&File");
  AppendMenu(bar, MF_POPUP, help, "&Help");
  SetMenu(w, bar);
  pump();
  received.clear();
  // The return value is the item's previous state, 0 for enabled. The id is looked for in the
  // submenus too: 65 is in the File menu, not in the bar.
  EXPECT_EQ(EnableMenuItem(bar, 65, MF_BYCOMMAND | MF_GRAYED), 0);
  // Mouse positions are relative to the client area, so a negative y falls in the 18-pixel menu
  // bar above it.
  injectmouse(WM_LBUTTONDOWN, 5, -5);  // on the "File" title
  injectkey(VK_RETURN, 13);            // the first selectable item: the greyed one is skipped
  pump();
  std::vector<WPARAM> cmds;
  for (const Received& r : received)
    if (r.message == WM_COMMAND) {
      cmds.push_back(r.wParam);
      // A zero lParam tells a menu command from one sent by a control, which passes its window
      // handle there.
      EXPECT_EQ(r.lParam, 0);
    }
  EXPECT_EQ(cmds, (std::vector<WPARAM>{1059}));
  // Alt and the underlined letter open a title; Left and Right move between titles.
  AppendMenu(help, MF_STRING, 66u, "&About");
  received.clear();
  injectkey('H', 'h', KEY_ALT);
  injectkey(VK_RETURN, 13);
  injectkey('F', 'f', KEY_ALT);
  injectkey(VK_RIGHT);
  injectkey(VK_RETURN, 13);
  pump();
  cmds.clear();
  for (const Received& r : received)
    if (r.message == WM_COMMAND) cmds.push_back(r.wParam);
  // The first 66 comes from Alt+H and Enter. The second comes from Alt+F, then Right to move over
  // to the Help menu, then Enter.
  EXPECT_EQ(cmds, (std::vector<WPARAM>{66, 66}));
  // Item 65 was greyed above, so that state comes back; an id that no item has gives -1.
  EXPECT_EQ(EnableMenuItem(bar, 65, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND), -1);
  DestroyMenu(bar);
  EXPECT_EQ(GetMenu(w), nullptr);
}

TEST_F(Windows, ButtonClicksReachTheParent) {
  HWND w = makewindow(100, 50);
  // The last argument is the control's id, which comes back as the wParam of its WM_COMMAND.
  HWND b = CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 30, 20, w, 1059);
  HWND r = CreateWindow("BUTTON", "Opt", WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 50, 10, 40, 20, w, 66);
  pump();
  received.clear();
  // (15, 15) lies inside the push button, which spans x 10 to 39 and y 10 to 29. Press and release
  // both have to fall there to make a click.
  injectmouse(WM_LBUTTONDOWN, 15, 15);
  injectmouse(WM_LBUTTONUP, 15, 15);
  injectmouse(WM_LBUTTONDOWN, 5, 5);  // beside the buttons: the main window's own
  pump();
  std::vector<UINT> m = messages();
  auto cmd = std::find(m.begin(), m.end(), WM_COMMAND);
  ASSERT_NE(cmd, m.end());
  // messages() and received run in parallel, so the position found in one gives the full record in
  // the other.
  const Received& c = received[cmd - m.begin()];
  EXPECT_EQ(c.wParam, 1059u);
  EXPECT_EQ(reinterpret_cast<HWND>(c.lParam), b);
  EXPECT_EQ(m.back(), WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(received.back().lParam), 5);
  SendMessage(r, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessage(r, BM_GETCHECK, 0, 0), 1);
  // The controls are composed over the client area.
  std::vector<uint32_t> px = clientpixels(w);
  // Index 11 * 100 + 11 is pixel (11, 11), one step inside the button's corner at (10, 10); the
  // next check takes (20, 10) on its top edge.
  EXPECT_EQ(px[11 * 100 + 11], 0xFFFFFFu);  // the push button's highlight edge
  EXPECT_EQ(px[10 * 100 + 20], 0x000000u);  // its black outline
}

TEST_F(Windows, OwnerDrawnButtonsAskTheirParent) {
  HWND w = makewindow(100, 50);
  static int drawn = 0;
  static UINT drawnid = 0;
  drawn = 0;
  extraproc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_DRAWITEM) {
      ++drawn;
      // The lParam of WM_DRAWITEM carries a pointer to the structure that describes the control
      // and what to draw.
      drawnid = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->CtlID;
      return 1;
    }
    return DefWindowProc(h, m, wp, lp);
  };
  HWND b = CreateWindow("BUTTON", "o", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 16, 16, w, 77);
  pump();
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(drawnid, 77u);
  // Each change of the pressed state asks the parent to draw again at once, with no pump between:
  // 1 + 2 = 3.
  SendMessage(b, BM_SETSTATE, 1, 0);
  SendMessage(b, BM_SETSTATE, 0, 0);
  EXPECT_EQ(drawn, 3);
}

TEST_F(Windows, HeadlessMessageBoxIsOneLineOnStandardError) {
  makewindow();
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(mainwindow(), " runtime error 1005 at 412", "Runtime Error", MB_OK), IDOK);
  // Both strings are code page 437: 0x82 is an accented e, and 0x01 is a smiling face when shown
  // as a character.
  EXPECT_EQ(MessageBox(nullptr, "caf\x82", "\x01", MB_OK), IDOK);
  std::string err = testing::internal::GetCapturedStderr();
  // Each box becomes title, colon, space, text and a newline. The double space on the first line
  // comes from the text's own leading space.
  EXPECT_EQ(err, "Runtime Error:  runtime error 1005 at 412\n\u263A: caf\u00E9\n");
  EXPECT_TRUE(MessageBeep(0));
}

TEST_F(Windows, TitlesConvertFromCodePage437) {
  EXPECT_EQ(cp437toutf8("A\x80\xdb\xe1", 4), "A\u00C7\u2588\u00DF");
  // Despite its name, utf8tocp437 takes a code point, not UTF-8 bytes. It returns the code page
  // byte, or -1 for a character the page does not have.
  EXPECT_EQ(utf8tocp437(0x00E9), 0x82);
  EXPECT_EQ(utf8tocp437('z'), 'z');
  EXPECT_EQ(utf8tocp437(0x4E00), -1);
}

TEST_F(Windows, ScreenshotIsAPngOfTheClientArea) {
  HWND w = makewindow(20, 10);
  std::string path = testing::TempDir() + "shot.png";
  ASSERT_TRUE(savescreenshot(w, path));
  std::ifstream f(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A PNG starts with 8 signature bytes, then the 4-byte length and 4-byte type of its header
  // chunk. Width and height follow at offsets 16 and 20, so the checks need 24 bytes.
  ASSERT_GT(data.size(), 24u);
  EXPECT_EQ(data.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    // PNG numbers are stored with the high byte first. The casts to uint8_t keep bytes above 127
    // from being sign-extended before they are shifted.
    return (uint8_t(data[at]) << 24) | (uint8_t(data[at + 1]) << 16) | (uint8_t(data[at + 2]) << 8) | uint8_t(data[at + 3]);
  };
  EXPECT_EQ(be32(16), 20u);
  EXPECT_EQ(be32(20), 10u);
  std::remove(path.c_str());
  EXPECT_FALSE(savescreenshot(w, "/nonexistent/dir/x.png"));
}

TEST_F(Windows, StaleHandlesAreRefused) {
  HWND w = makewindow();
  // w still holds the old handle afterwards. Each call below has to notice that the window is gone
  // and return its own kind of failure.
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(GetDC(w), nullptr);
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
  EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 1, 1, 0));
  EXPECT_EQ(mainwindow(), nullptr);
}

}  // namespace
}  // namespace platformtest

namespace platformtest {
namespace {

TEST_F(Windows, ScrollWindowInvalidatesTheUncoveredBand) {
  HWND w = makewindow(16, 16);
  pump();
  RECT area{0, 0, 16, 16};
  // The picture moves up by 4, so rows 12 to 15 have no content to show and become the update
  // area.
  ScrollWindow(w, 0, -4, &area, &area);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(w, &u, false));
  EXPECT_EQ(u.top, 12);
  EXPECT_EQ(u.bottom, 16);
}

TEST_F(Windows, CaptureTakesEveryMouseMessage) {
  HWND w = makewindow(100, 50);
  HWND b = CreateWindow("BUTTON", "B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 40, 10, 20, 20, w, 5);
  pump();
  received.clear();
  SetCapture(w);
  // (45, 15) lies inside the button, which starts at (40, 10) and is 20 pixels square.
  injectmouse(WM_MOUSEMOVE, 45, 15);  // over the button, but captured by the main window
  pump();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().hwnd, w);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  POINT p{1, 2};
  ASSERT_TRUE(ClientToScreen(b, p));
  // The point passes through the button's offset and the frame: x is 1 + 40 + 4 = 45.
  // ScreenToClient takes the same steps back.
  EXPECT_EQ(p.x, 1 + 40 + GetSystemMetrics(SM_CXFRAME));
  ASSERT_TRUE(ScreenToClient(b, p));
  EXPECT_EQ(p.y, 2);
}

TEST_F(Windows, MouseMovesAreMergedWhileQueued) {
  makewindow(100, 50);
  pump();
  received.clear();
  injectmouse(WM_MOUSEMOVE, 1, 1);
  injectmouse(WM_MOUSEMOVE, 2, 2);
  injectmouse(WM_LBUTTONDOWN, 3, 3);
  // This move is not merged with the earlier ones, because the button press stands between them
  // and the order of events must hold. The first two merge into one that keeps the later position,
  // x = 2.
  injectmouse(WM_MOUSEMOVE, 4, 4);
  pump();
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE}));
  EXPECT_EQ(GET_X_LPARAM(received[0].lParam), 2);
}

TEST_F(Windows, ModuleAndFontResources) {
  EXPECT_FALSE(GetModuleFileName().empty());
  EXPECT_EQ(GetModuleUsage(), 1);
  // The result is the number of fonts added, so a file that cannot be found gives 0.
  EXPECT_EQ(AddFontResource("/nonexistent/wkv.fon"), 0);
}

}  // namespace
}  // namespace platformtest

namespace platformtest {
namespace {

TEST(Backends, AutomaticIsHeadlessWithoutADisplay) {
  // Copied into strings, since the pointers from getenv may not outlive the changes to the
  // environment below.
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  configure(Settings{});
  // Before init the setting itself is reported; afterwards it is the backend that was chosen.
  EXPECT_EQ(activebackend(), Backend::automatic);
  // Run by hand in a terminal, the automatic choice is that terminal.
  Backend expected = isatty(0) && isatty(1) ? Backend::terminal : Backend::headless;
  EXPECT_EQ(init(), expected);
  EXPECT_EQ(activebackend(), expected);
  shutdown();
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

TEST(Backends, NamesParse) {
  Backend b;
  EXPECT_TRUE(parsebackend("sdl", b));
  EXPECT_EQ(b, Backend::sdl);
  EXPECT_TRUE(parsebackend("headless", b));
  EXPECT_EQ(b, Backend::headless);
  EXPECT_TRUE(parsebackend("terminal", b));
  EXPECT_EQ(b, Backend::terminal);
  EXPECT_TRUE(parsebackend("auto", b));
  EXPECT_EQ(b, Backend::automatic);
  EXPECT_FALSE(parsebackend("x11", b));
  EXPECT_FALSE(parsebackend("web", b));  // only in the browser build
  EXPECT_FALSE(parsebackend("", b));
  // The names round-trip, and the list names every one.
  for (Backend k : {Backend::automatic, Backend::sdl, Backend::terminal, Backend::headless}) {
    // Starting from backendname ties the two functions together: a backend whose printed name
    // cannot be parsed back fails here.
    ASSERT_TRUE(parsebackend(backendname(k), b));
    EXPECT_EQ(b, k);
  }
  EXPECT_EQ(backendnames(), "auto, sdl, terminal, headless");
}

}  // namespace
}  // namespace platformtest
