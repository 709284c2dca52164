// The task's message queue: posting and sending messages, taking them
// (PeekMessage, GetMessage: queued messages first, then the quit message,
// then paint messages for windows with an invalid area), waiting for host
// input, translating keys into characters, and the default processing of
// a window's messages (the close command, the system menu and the menu
// bar from the keyboard and the mouse).
#include <algorithm>

#include "menus.h"

namespace plat {

namespace detail {
// PeekMessage counts this down and polls the host once it reaches zero; starting at 1 makes the
// very first call poll.
int pollcountdown = 1;
// Cached count of queued messages, the quit flag and shown windows with an invalid area.
// PeekMessage returns at once when it is 0, so a change to any of these must be followed by
// updatepending(), or the message stays unseen.
unsigned pending = 0;
}  // namespace detail

State state;
int pollinterval = 64;

void updatepending() {
  unsigned n = static_cast<unsigned>(state.queue.size()) + (state.quitpending ? 1u : 0u);
  for (const Window* w : state.windows)
    if (w->invalid && shown(w)) ++n;
  detail::pending = n;
}

// ---- the message queue ---------------------------------------------------------------------------------------
bool PostMsg(const MSG& m) {
  // A null window is accepted and queues a message that belongs to no window; any other handle
  // must name a live one.
  if (m.hwnd && !IsWindow(m.hwnd)) return false;
  state.queue.push_back(m);
  updatepending();
  return true;
}

bool PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m;
  m.hwnd = h;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  return PostMsg(m);
}

void PostQuitMessage(int code) {
  state.quitpending = true;
  state.quitcode = code;
  updatepending();
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w || !w->proc) return 0;
  return w->proc(w, msg, wp, lp);
}

namespace {

// The filter window also admits messages of its descendants. A range of 0 to 0 means no range;
// otherwise both ends are included.
bool matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

// Host focus changes become focus messages when they are taken; false when
// the change is already in effect and the message is dropped.
bool convertfocus(MSG& m, bool remove) {
  bool gained = m.wParam != 0;
  if (gained) {
    if (GetFocus() || !state.main || !shown(state.main)) return false;
    m.hwnd = state.main;
    m.message = WM_SETFOCUS;
    m.wParam = 0;
    // Focus moves only when the message is really taken; a mere peek leaves the queue entry
    // unconverted, to be converted afresh next time.
    if (remove) state.focus = state.main;
  } else {
    Window* f = GetFocus();
    if (!f) return false;
    m.hwnd = f;
    m.message = WM_KILLFOCUS;
    m.wParam = 0;
    if (remove) state.focus = nullptr;
  }
  m.lParam = 0;
  return true;
}

}  // namespace

bool PeekMessage(MSG& m, HWND filter, UINT min, UINT max, UINT flags) {
  if (--detail::pollcountdown <= 0) backend()->poll();
  if (detail::pending == 0) return false;
  const bool remove = flags & PM_REMOVE;
  for (auto it = state.queue.begin(); it != state.queue.end();) {
    MSG c = *it;
    if (c.message == WM_PLATFOCUS) {
      if (filter && filter != state.main) { ++it; continue; }
      MSG conv = c;
      if (!convertfocus(conv, remove)) {
        // A stale focus change is erased even on a peek without PM_REMOVE, since it can never be
        // delivered as a message.
        it = state.queue.erase(it);
        updatepending();
        continue;
      }
      if (!matches(conv, filter, min, max)) { ++it; continue; }
      if (remove) {
        state.queue.erase(it);
        // The window that became active is asked next to realise its palette.
        if (conv.message == WM_SETFOCUS) {
          MSG q;
          q.hwnd = state.main;
          q.message = WM_QUERYNEWPALETTE;
          state.queue.push_front(q);
        }
        updatepending();
      }
      m = conv;
      return true;
    }
    if (!matches(c, filter, min, max)) { ++it; continue; }
    if (remove) {
      state.queue.erase(it);
      updatepending();
      // The key state advances only as hardware input is taken, so GetKeyState answers for the
      // message being handled, not for the keyboard at this instant.
      if (c.keystate & KEY_HARDWARE) state.keystate = c.keystate;
    }
    m = c;
    m.keystate &= KEY_SHIFT | KEY_CONTROL | KEY_ALT;
    return true;
  }
  // Quit waits until the queue is drained, and a call with a window filter or message range never
  // sees it.
  if (state.quitpending && !filter && (min == 0 && max == 0)) {
    m = MSG{};
    m.message = WM_QUIT;
    m.wParam = static_cast<WPARAM>(state.quitcode);
    if (remove) {
      state.quitpending = false;
      updatepending();
    }
    return true;
  }
  // Paint messages are made up here and never queued. PM_REMOVE does not clear the invalid area,
  // so the same window is reported again until BeginPaint or ValidateRect clears it.
  if ((min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max)) {
    for (Window* w : state.windows) {
      if (!w->invalid || !shown(w)) continue;
      if (filter && w != filter && !IsChild(filter, w)) continue;
      m = MSG{};
      m.hwnd = w;
      m.message = WM_PAINT;
      return true;
    }
  }
  return false;
}

bool GetMessage(MSG& m, HWND filter, UINT min, UINT max) {
  for (;;) {
    if (PeekMessage(m, filter, min, max, PM_REMOVE)) return m.message != WM_QUIT;
    backend()->poll();
    if (detail::pending) continue;
    // The hook runs only when nothing is pending. Its result matters only if the host wait also
    // fails: true keeps the loop going, false ends it with a made-up quit message.
    bool more = state.waithook ? state.waithook() : false;
    if (detail::pending) continue;
    if (backend()->wait(HOSTWAITMS)) continue;
    if (!more) {
      m = MSG{};
      m.message = WM_QUIT;
      return false;
    }
  }
}

// Returns after at most one wait, whether or not a message came, so callers must look at the queue
// again.
void WaitMessage() {
  backend()->poll();
  if (detail::pending) return;
  if (state.waithook && state.waithook() && detail::pending) return;
  backend()->wait(HOSTWAITMS);
}

bool TranslateMessage(const MSG& m) {
  if ((m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) || m.translated < 0) return false;
  MSG c = m;
  c.message = m.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wParam = static_cast<WPARAM>(m.translated & 0xFF);
  c.translated = -1;
  if (c.hwnd && !IsWindow(c.hwnd)) return false;
  state.queue.push_front(c);  // the character comes right after its key
  updatepending();
  return true;
}

LRESULT DispatchMessage(const MSG& m) {
  if (m.message == WM_QUIT) return 0;
  return SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

int16_t GetKeyState(int vk) {
  BYTE bit = vk == VK_SHIFT ? KEY_SHIFT : vk == VK_CONTROL ? KEY_CONTROL : vk == VK_MENU ? KEY_ALT : 0;
  // The high bit makes the result negative while the key is down; keys other than Shift, Control
  // and Alt always give 0.
  return (state.keystate & bit) ? static_cast<int16_t>(0x8000) : 0;
}


// ---- modal loops ------------------------------------------------------------------------------------
POINT framepoint(const MSG& m) {
  // With the window's client origin at (30, 50), the main one at (10, 20) and a menu bar 19 high,
  // client point (5, 5) becomes frame point (25, 54).
  POINT c = ClientOrigin(m.hwnd), o = ClientOrigin(state.main);
  return POINT{GET_X_LPARAM(m.lParam) + c.x - o.x, GET_Y_LPARAM(m.lParam) + c.y - o.y + menuheight(state.main)};
}

// Takes queue entries in order and unfiltered. WM_PLATFOCUS comes out unconverted for the caller
// to handle, and a pending quit is left for the outer message loop.
bool modalinput(MSG& m) {
  for (int idle = 0;; ++idle) {
    backend()->poll();
    if (!state.queue.empty()) {
      m = state.queue.front();
      state.queue.pop_front();
      updatepending();
      if (m.keystate & KEY_HARDWARE) state.keystate = m.keystate;
      return true;
    }
    // Keep the windows painted while the modal loop runs.
    for (Window* w : state.windows)
      if (w->invalid && shown(w)) {
        SendMessage(w, WM_PAINT, 0, 0);
        // One window per pass: its paint handler may change the window list this loop is walking.
        break;
      }
    if (!state.queue.empty()) continue;
    if (state.waithook) {
      if (state.waithook()) continue;
      if (!state.queue.empty()) continue;
    }
    if (!backend()->wait(HOSTWAITMS)) return false;
  }
}

// ---- default processing -----------------------------------------------------------------------------------
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off before comparing, so 0xF063 counts as 0xF060.
      if ((wp & 0xFFF0) == SC_CLOSE) {
        if (Window* t = toplevel(w)) SendMessage(t, WM_CLOSE, 0, 0);
      } else if ((wp & 0xFFF0) == SC_KEYMENU) {
        runsystemmenu(w);
      } else if ((wp & 0xFFF0) == SC_MOUSEMENU) {
        if (Window* t = toplevel(w)) runbarmenu(t, static_cast<int>(lp));
      }
      return 0;
    case WM_SYSKEYDOWN: {
      int vk = static_cast<int>(wp);
      // Any other key pressed while Alt is held clears this, so releasing Alt then does not open
      // the menu bar.
      state.altalone = vk == VK_MENU;
      Window* t = toplevel(w);
      if (vk == VK_SPACE) runsystemmenu(w);
      else if (vk == VK_F1 + 3 && (lp & KF_ALTDOWN)) PostMessage(t, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (t && menuof(t->menu) && (lp & KF_ALTDOWN) && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
        // Alt and a title's access letter open that menu.
        int i = itemofkey(menuof(t->menu), vk, opensmenu);
        if (i >= 0) runbarmenu(t, i);
      }
      return 0;
    }
    case WM_SYSKEYUP:
    case WM_KEYUP:
      // Alt pressed and released alone activates the menu bar.
      if (static_cast<int>(wp) == VK_MENU && state.altalone) {
        state.altalone = false;
        Window* t = toplevel(w);
        if (t && menuof(t->menu)) runbarmenu(t, 0, false);
      }
      return 0;
    case WM_KEYDOWN:
      state.altalone = static_cast<int>(wp) == VK_MENU;
      if (static_cast<int>(wp) == SYSMENU_KEY) runsystemmenu(w);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair clears the invalid area; without it the window would be reported for
      // painting forever.
      BeginPaint(w, ps);
      EndPaint(w, ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      Brush* b = checked(w->background, Kind::brush);
      // Returning 0 says nothing was erased, which BeginPaint passes on as fErase.
      if (!b) return 0;
      RECT r = surfacerect(w->client);
      FillRect(w->owndc, r, b);
      return 1;
    }
    default:
      return 0;
  }
}


}  // namespace plat
