// What the backends that show the main window on a host (the SDL window,
// the browser canvas) have in common: the picture they show, the pacing of
// host polls and the caret blink, and the characters keys produce.
#include <algorithm>

#include "internal.h"

namespace plat {

namespace {
// Host polls aim at about one per millisecond; the call counter between
// polls adapts to how fast the caller runs.
constexpr int MINPOLLINTERVAL = 16;
constexpr int MAXPOLLINTERVAL = 1 << 20;
}  // namespace

void HostClock::start(uint64_t now) { lastpoll = lastpresent = lastblink = now; }

// Adapts the poll countdown to the caller's speed: a gap of 0 ms doubles the interval (16 becomes
// 32), more than 2 ms halves it, and 1 or 2 ms leaves it alone. The subtraction is unsigned, so
// now must not be earlier than lastpoll.
void HostClock::polled(uint64_t now) {
  uint64_t elapsed = now - lastpoll;
  if (elapsed < 1) pollinterval = std::min(pollinterval * 2, MAXPOLLINTERVAL);
  else if (elapsed > 2) pollinterval = std::max(pollinterval / 2, MINPOLLINTERVAL);
  lastpoll = now;
  detail::pollcountdown = pollinterval;
  if (now - lastblink >= BLINKMS) {
    lastblink = now;
    blinkon = !blinkon;
    // The phase flips even without a caret, but only a visible, owned one asks for a new present.
    if (state.caret.owner && state.caret.visible) state.drawn = true;
  }
}

bool HostClock::presentdue(uint64_t now) const { return state.drawn && now - lastpresent >= PRESENTMS; }

// With the last blink at 1000, a call at 1200 gives 330; an overdue blink gives 0, not a negative
// wait.
int HostClock::untilblink(uint64_t now) const {
  uint64_t due = lastblink + BLINKMS;
  return due > now ? static_cast<int>(due - now) : 0;
}

namespace {
void overlay(const Overlay& o, std::vector<uint32_t>& frame, int framew, int frameh) {
  for (int y = 0; y < o.h; ++y) {
    int ty = o.y + y;
    if (ty < 0 || ty >= frameh) continue;
    for (int x = 0; x < o.w; ++x) {
      int tx = o.x + x;
      if (tx < 0 || tx >= framew) continue;
      uint32_t p = o.px[static_cast<size_t>(y) * o.w + x];
      uint32_t& t = frame[static_cast<size_t>(ty) * framew + tx];
      // The shift halves all three channels at once; the mask clears the bit each channel drops
      // into its lower neighbour, so 0x0100FF becomes 0x00007F.
      if (p == SHADEPIXEL) t = (t >> 1) & 0x7F7F7Fu;
      else if (p != CLEARPIXEL) t = p;
    }
  }
}
}  // namespace

void composeframe(bool withcaret, std::vector<uint32_t>& frame, int& framew, int& frameh) {
  Window* m = state.main;
  framew = std::max(clientwidth(m), 1);
  frameh = std::max(clientheight(m) + menuheight(m), 1);
  // White stays wherever neither the menu bar nor the client area is copied in.
  frame.assign(static_cast<size_t>(framew) * frameh, 0xFFFFFFu);
  std::vector<uint32_t> part;
  int mh = menuheight(m);
  if (mh) {
    composemenubar(m, part);
    for (int y = 0; y < mh && y < frameh; ++y)
      for (int x = 0; x < framew && static_cast<size_t>(y) * framew + x < part.size(); ++x)
        frame[static_cast<size_t>(y) * framew + x] = part[static_cast<size_t>(y) * framew + x];
  }
  compose(m, withcaret, part);
  int cw = clientwidth(m), ch = clientheight(m);
  // Client rows start below the menu bar.
  for (int y = 0; y < ch && y + mh < frameh; ++y)
    std::copy_n(part.begin() + static_cast<long>(y) * cw, std::min(cw, framew),
                frame.begin() + static_cast<long>(y + mh) * framew);
  Overlay o;
  if (composemenu(o)) overlay(o, frame, framew, frameh);
  // Laid on after the menu, so the message box covers it where they overlap.
  if (composemessagebox(o)) overlay(o, frame, framew, frameh);
  state.lastframe = frame;
  state.lastframew = framew;
  state.lastframeh = frameh;
}

MSG keymessage(int vk, bool down, BYTE ks, int basechar) {
  MSG m;
  // F10 counts as a system key even without Alt, but KF_ALTDOWN below still depends on Alt alone.
  bool sys = (ks & KEY_ALT) || vk == VK_F10;
  m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  m.wParam = static_cast<WPARAM>(vk);
  m.lParam = KF_REPEAT1 | ((ks & KEY_ALT) ? KF_ALTDOWN : 0) | (down ? 0 : KF_UP);
  m.keystate = ks;
  if (down) m.translated = controlchar(vk, basechar, ks);
  return m;
}

MSG mousemessage(UINT msg, int fx, int fy, UINT buttons, BYTE ks) {
  MSG m;
  m.hwnd = state.main;
  m.message = msg;
  m.wParam = buttons;
  // A point on the menu bar gets a negative y, which postinput tests for: with an 18-pixel bar, fy
  // 5 becomes -13. Clamping keeps each coordinate within the signed 16 bits it is packed into.
  m.lParam = MAKELPARAM(std::clamp(fx, -32768, 32767), std::clamp(fy - menuheight(state.main), -32768, 32767));
  m.keystate = ks;
  return m;
}

int controlchar(int vk, int basechar, BYTE ks) {
  bool ctrl = ks & KEY_CONTROL, alt = ks & KEY_ALT;
  // Alt is tested first, so Alt with Enter or Tab yields no control character, and Alt with Shift
  // and 'a' yields 'A' (97 - 32 = 65).
  if (alt) {
    if (basechar >= 32 && basechar < 127) {
      int c = basechar;
      if ((ks & KEY_SHIFT) && c >= 'a' && c <= 'z') c -= 32;
      return c;
    }
    return -1;
  }
  switch (vk) {
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_TAB: return ctrl ? -1 : 9;
    case VK_ESCAPE: return 27;
    default: break;
  }
  if (ctrl) {
    // Ctrl+A to Ctrl+Z give 1 to 26, so Ctrl+C is 3.
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    switch (basechar) {
      case '[': return 27;
      case '\\': return 28;
      case ']': return 29;
      case '2':
      // Zero is a real character here; only -1 means none.
      case '@': return 0;
      case '6': return 30;
      case '-': return 31;
      default: break;
    }
  }
  return -1;
}

}  // namespace plat
