// Input from the backends and from scripts: host events become queued
// messages (postinput routes mouse messages to the child control under the
// pointer or to the window that captured the mouse, opens the menu bar's
// titles on a click and coalesces moves), and the inject* calls let event
// scripts and tests type, click and close as a user would.
#include <algorithm>

#include "menus.h"

namespace plat {

namespace {
Window* keytarget() { return state.focus && IsWindow(state.focus) ? state.focus : state.main; }
}  // namespace

void postinput(const MSG& in) {
  MSG m = in;
  m.keystate |= KEY_HARDWARE;
  bool mouse = m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP;
  if (mouse && state.main && (m.hwnd == state.main || !m.hwnd)) {
    m.hwnd = state.main;
    int x = GET_X_LPARAM(m.lParam), y = GET_Y_LPARAM(m.lParam);
    if (Window* cap = GetCapture()) {
      POINT c = ClientOrigin(cap), o = ClientOrigin(state.main);
      m.hwnd = cap;
      m.lParam = MAKELPARAM(x + o.x - c.x, y + o.y - c.y);
    } else if (y < 0) {
      // On the menu bar: a click opens that title's drop-down menu.
      if (m.message == WM_LBUTTONDOWN && state.main->menu && y >= -MENUBAR) {
        auto layout = barlayout(state.main->menu);
        for (size_t i = 0; i < layout.size(); ++i)
          if (x >= layout[i].first && x < layout[i].second && !state.openmenu)
            PostMessage(state.main, WM_SYSCOMMAND, SC_MOUSEMENU, static_cast<LPARAM>(i));
      }
      if (!state.openmenu) return;
    } else {
      for (auto it = state.main->children.rbegin(); it != state.main->children.rend(); ++it) {
        Window* c = *it;
        if (!c->visible) continue;
        if (x >= c->outer.left && x < c->outer.right && y >= c->outer.top && y < c->outer.bottom) {
          m.hwnd = c;
          m.lParam = MAKELPARAM(x - c->outer.left, y - c->outer.top);
          break;
        }
      }
    }
    if (m.message == WM_MOUSEMOVE && !state.queue.empty()) {
      MSG& last = state.queue.back();
      if (last.message == WM_MOUSEMOVE && last.hwnd == m.hwnd) {
        last = m;
        return;
      }
    }
  } else if (!mouse && m.message != WM_PLATFOCUS && m.message != WM_SYSCOMMAND) {
    if (!m.hwnd) m.hwnd = keytarget();
  } else if (!m.hwnd) {
    m.hwnd = state.main;
  }
  if (!m.hwnd && m.message != WM_PLATFOCUS) return;
  state.queue.push_back(m);
  updatepending();
}

void injectkey(int vk, int ch, BYTE keystate) {
  MSG m;
  bool sys = (keystate & KEY_ALT) || vk == VK_F10;
  m.message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
  m.wParam = static_cast<WPARAM>(vk & 0xFF);
  m.lParam = KF_REPEAT1 | ((keystate & KEY_ALT) ? KF_ALTDOWN : 0);
  m.keystate = keystate & (KEY_SHIFT | KEY_CONTROL | KEY_ALT);
  m.translated = ch >= 0 ? (ch & 0xFF) : -1;
  postinput(m);
  m.message = sys ? WM_SYSKEYUP : WM_KEYUP;
  m.lParam |= KF_UP;
  m.translated = -1;
  postinput(m);
}

void injectchar(int ch) {
  MSG m;
  m.message = WM_CHAR;
  m.wParam = static_cast<WPARAM>(ch & 0xFF);
  m.lParam = KF_REPEAT1;
  postinput(m);
}

void injectmouse(UINT msg, int x, int y, UINT buttons) {
  if (msg < WM_MOUSEMOVE || msg > WM_MBUTTONUP) return;
  MSG m;
  m.hwnd = state.main;
  m.message = msg;
  m.wParam = buttons;
  m.lParam = MAKELPARAM(std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767));
  postinput(m);
}

void injectfocus(bool gained) {
  MSG m;
  m.message = WM_PLATFOCUS;
  m.wParam = gained ? 1 : 0;
  postinput(m);
}

void injectclose() {
  if (!state.main) return;
  MSG m;
  m.hwnd = state.main;
  m.message = WM_SYSCOMMAND;
  m.wParam = SC_CLOSE;
  postinput(m);
}

void injectexpose() {
  if (state.main) InvalidateRect(state.main, nullptr, true);
}

void setwaithook(std::function<bool()> hook) { state.waithook = std::move(hook); }

}  // namespace plat
