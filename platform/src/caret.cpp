// The keyboard focus, the caret (one for the whole task, owned by a window),
// the mouse cursor's show count and the mouse capture.
#include <algorithm>

#include "internal.h"

namespace plat {

// ---- focus, caret, cursor ------------------------------------------------------------------------------------
HWND SetFocus(HWND h) {
  // A null handle takes the focus away from every window, while a stale one changes nothing.
  Window* w = h ? win(h) : nullptr;
  if (h && !w) return nullptr;
  Window* old = state.focus && IsWindow(state.focus) ? state.focus : nullptr;
  if (old == w) return old;
  // Stored before the messages go out, so that handlers calling GetFocus already see the new
  // window.
  state.focus = w;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
  // The WM_KILLFOCUS handler may have destroyed w or moved the focus again; w is then not told it
  // has it.
  if (w && IsWindow(w) && state.focus == w) SendMessage(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return state.focus && IsWindow(state.focus) ? state.focus : nullptr; }

bool CreateCaret(HWND h, bool grey, int width, int height) {
  Window* w = win(h);
  if (!w) return false;
  state.caret = CaretInfo{};
  state.caret.owner = w;
  state.caret.grey = grey;
  // A new caret starts hidden and needs one ShowCaret to appear.
  state.caret.hidecount = 1;
  state.caret.width = std::clamp(width, 1, MAXWINDOWSIDE);
  state.caret.height = std::clamp(height, 1, MAXWINDOWSIDE);
  state.drawn = true;
  return true;
}

bool DestroyCaret() {
  if (!state.caret.owner) return false;
  state.caret = CaretInfo{};
  state.drawn = true;
  return true;
}

// Hides nest, shows do not: after two HideCaret calls on a visible caret the count is 2, and only
// the second ShowCaret brings it back. Further shows leave it at 0. A null handle stands for
// whichever window owns the caret.
bool ShowCaret(HWND h) {
  CaretInfo& c = state.caret;
  if (!c.owner || (h && h != c.owner)) return false;
  if (c.hidecount > 0) --c.hidecount;
  c.visible = c.hidecount == 0;
  state.drawn = true;
  return true;
}

bool HideCaret(HWND h) {
  CaretInfo& c = state.caret;
  if (!c.owner || (h && h != c.owner)) return false;
  ++c.hidecount;
  c.visible = false;
  state.drawn = true;
  return true;
}

bool SetCaretPos(int x, int y) {
  CaretInfo& c = state.caret;
  if (!c.owner) return false;
  c.x = std::clamp(x, -32768, 32767);
  c.y = std::clamp(y, -32768, 32767);
  state.drawn = true;
  return true;
}

bool GetCaretPos(POINT& p) {
  if (!state.caret.owner) return false;
  p = POINT{state.caret.x, state.caret.y};
  return true;
}

CaretInfo GetCaretInfo() {
  // A destroyed owner is noticed only here, when the caret is next asked for.
  if (state.caret.owner && !IsWindow(state.caret.owner)) state.caret = CaretInfo{};
  return state.caret;
}

int ShowCursor(bool show) {
  // The count has no limits and may go below zero, so each hide needs its own show.
  state.cursorcount += show ? 1 : -1;
  return state.cursorcount;
}


// ---- mouse capture -------------------------------------------------------------------------------------
HWND SetCapture(HWND h) {
  // GetCapture first drops a destroyed holder, so the window returned still exists.
  Window* old = GetCapture();
  state.capture = win(h);
  return old;
}

bool ReleaseCapture() {
  state.capture = nullptr;
  return true;
}

HWND GetCapture() {
  if (state.capture && !IsWindow(state.capture)) state.capture = nullptr;
  return state.capture;
}

}  // namespace plat
