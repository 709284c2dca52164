// What the backends with a host window share: the characters keys produce,
// the key and mouse messages they post, and the frame they show.
#include <gtest/gtest.h>

#include "platform/src/internal.h"
#include "fixture.h"

namespace {

using namespace plat;

// Checks the shared input and frame functions directly, with no host window. A CharCase is one
// call of controlchar with its wanted result, where -1 means that the key gives no character
// there; keymessage is then checked to carry the same kind of result in its translated field.
// These two tests run without starting the layer, while the frame test needs Headless for a real
// window and menu.
struct CharCase {
  int vk, base;
  BYTE ks;
  int want;
};

TEST(HostKeys, ControlCharacters) {
  // Control keeps the low five bits of a character: 'a' gives 1 and '[' gives 27. The keys 2, 6
  // and - act as @, ^ and _, hence 0, 30 and 31. Alt gives the base character, raised by Shift. A
  // plain letter gives -1, as it is not a control character.
  const CharCase cases[] = {
      {VK_RETURN, 0, 0, 13},          {VK_RETURN, 0, KEY_CONTROL, 10},  {VK_BACK, 0, 0, 8},
      {VK_BACK, 0, KEY_CONTROL, 127}, {VK_TAB, 0, 0, 9},                {VK_TAB, 0, KEY_CONTROL, -1},
      {VK_ESCAPE, 0, 0, 27},          {'A', 'a', KEY_CONTROL, 1},        {'Z', 'z', KEY_CONTROL, 26},
      {VK_OEM, '[', KEY_CONTROL, 27}, {VK_OEM, '\\', KEY_CONTROL, 28},   {VK_OEM, ']', KEY_CONTROL, 29},
      {'2', '2', KEY_CONTROL, 0},     {'6', '6', KEY_CONTROL, 30},       {VK_OEM, '-', KEY_CONTROL, 31},
      {'A', 'a', KEY_ALT, 'a'},       {'A', 'a', KEY_ALT | KEY_SHIFT, 'A'}, {'5', '5', KEY_ALT, '5'},
      {VK_F1, 0, KEY_ALT, -1},        {'A', 'a', 0, -1},                 {'A', 'a', KEY_SHIFT, -1},
      {VK_F1, 0, 0, -1},              {VK_UP, 0, KEY_CONTROL, -1},
  };
  for (const CharCase& c : cases)
    EXPECT_EQ(controlchar(c.vk, c.base, c.ks), c.want) << "vk " << c.vk << " base " << c.base << " state " << int(c.ks);
}

TEST(HostKeys, KeyMessages) {
  struct Case {
    int vk;
    bool down;
    BYTE ks;
    UINT message;
    bool altflag;
    int translated;
  };
  // Releases never carry a character. F10 is a system key even without Alt, so its Alt flag stays
  // clear.
  const Case cases[] = {
      {'A', true, KEY_CONTROL, WM_KEYDOWN, false, 1}, {'A', false, KEY_CONTROL, WM_KEYUP, false, -1},
      {'O', true, KEY_ALT, WM_SYSKEYDOWN, true, 'o'}, {'O', false, KEY_ALT, WM_SYSKEYUP, true, -1},
      {VK_F10, true, 0, WM_SYSKEYDOWN, false, -1},    {VK_MENU, true, KEY_ALT, WM_SYSKEYDOWN, true, -1},
      {VK_RETURN, true, 0, WM_KEYDOWN, false, 13},
  };
  for (const Case& c : cases) {
    MSG m = keymessage(c.vk, c.down, c.ks, c.vk >= 'A' && c.vk <= 'Z' ? c.vk - 'A' + 'a' : 0);
    EXPECT_EQ(m.message, c.message) << c.vk;
    EXPECT_EQ(m.wParam, WPARAM(c.vk));
    EXPECT_EQ((m.lParam & KF_ALTDOWN) != 0, c.altflag) << c.vk;
    EXPECT_EQ((m.lParam & KF_UP) != 0, !c.down) << c.vk;
    EXPECT_EQ(m.keystate, c.ks);
    EXPECT_EQ(m.translated, c.translated) << c.vk;
  }
}

using HostFrame = platformtest::Headless;

// The frame is the menu bar above the client area; mouse positions on it
// become client coordinates below the bar.
TEST_F(HostFrame, MenuBarAboveTheClientArea) {
  HWND w = makewindow(40, 30);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 7, "&Go");
  SetMenu(w, bar);
  HDC dc = GetDC(w);
  RECT all{0, 0, 40, 30};
  FillRect(dc, all, GetStockBrush(BLACK_BRUSH));
  std::vector<uint32_t> frame;
  int fw = 0, fh = 0;
  composeframe(false, frame, fw, fh);
  const int mh = GetSystemMetrics(SM_CYMENU);
  // Read after SetMenu, as the bar may change the client size.
  RECT client;
  GetClientRect(w, client);
  // The loops below index both pictures with these sizes, so a mismatch has to stop the test.
  ASSERT_EQ(fw, client.right);
  ASSERT_EQ(fh, client.bottom + mh);
  std::vector<uint32_t> px = clientpixels(w);
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      ASSERT_EQ(frame[static_cast<size_t>(y + mh) * fw + x], px[static_cast<size_t>(y) * client.right + x]) << x << "," << y;
  int w2 = 0, h2 = 0;
  EXPECT_EQ(presentedframe(w2, h2), frame);

  MSG m = mousemessage(WM_LBUTTONDOWN, 5, 3, MK_LBUTTON, KEY_SHIFT);
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(m.wParam, WPARAM(MK_LBUTTON));
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 5);
  // Row 3 is counted from the top of the frame. On a bar taller than that the result is negative,
  // which survives because GET_Y_LPARAM reads a signed half.
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), 3 - mh);
  EXPECT_EQ(m.keystate, KEY_SHIFT);
  ReleaseDC(w, dc);
}

}  // namespace
