// The built-in "BUTTON" window class: push buttons (raised, pressed while
// held), radio buttons, and owner-drawn buttons that ask their parent to
// draw them. A click (press and release inside) sends the parent a command
// with the button's identifier.
#include <algorithm>

#include "internal.h"

namespace plat {

namespace {

// Every state change calls this directly as well as through WM_PAINT, so a press or a new check
// shows at once. The push and radio branches fill the whole client area first, so no earlier state
// shows through.
void paintbutton(Window* w) {
  if (!IsWindow(w)) return;
  HDC dc = w->owndc;
  Window* parent = w->parent;
  RECT r = surfacerect(w->client);
  DWORD type = w->style & BS_TYPEMASK;
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlID = w->id;
    dis.itemState = w->highlight ? ODS_SELECTED : 0;
    dis.hwndItem = w;
    dis.hDC = dc;
    dis.rcItem = r;
    // The struct lives on this stack frame, so the parent may use it only during the call.
    if (parent) SendMessage(parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SelectObject(dc, GetStockFont(SYSTEM_FONT));
  // The parent may also set the DC's text colour while answering. The radio branch uses both that
  // colour and the brush; the push branch ignores them.
  HBRUSH bg = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(w)))
                     : nullptr;
  // The parent's handler may have destroyed the button, so it is tested again before its surface
  // is touched.
  if (!IsWindow(w)) return;
  SetBkMode(dc, TRANSPARENT);
  Surface& s = w->client;
  auto idx = [&](COLORREF c) { return resolve(w->owndc, c); };
  if (type == BS_PUSHBUTTON) {
    fillsurface(s, r, idx(GetSysColor(COLOR_BTNFACE)));
    uint8_t black = idx(0), light = idx(GetSysColor(COLOR_BTNHIGHLIGHT)), dark = idx(GetSysColor(COLOR_BTNSHADOW));
    if (w->highlight) std::swap(light, dark);
    // The black edges stop one pixel short of each corner, which keeps the face colour and makes
    // the outline look rounded.
    fillsurface(s, RECT{1, 0, r.right - 1, 1}, black);
    fillsurface(s, RECT{1, r.bottom - 1, r.right - 1, r.bottom}, black);
    fillsurface(s, RECT{0, 1, 1, r.bottom - 1}, black);
    fillsurface(s, RECT{r.right - 1, 1, r.right, r.bottom - 1}, black);
    fillsurface(s, RECT{1, 1, r.right - 2, 2}, light);
    fillsurface(s, RECT{1, 1, 2, r.bottom - 2}, light);
    fillsurface(s, RECT{2, r.bottom - 2, r.right - 1, r.bottom - 1}, dark);
    fillsurface(s, RECT{r.right - 2, 2, r.right - 1, r.bottom - 1}, dark);
    RECT t{r.left + (w->highlight ? 1 : 0), r.top + (w->highlight ? 1 : 0), r.right, r.bottom};
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, w->title.data(), static_cast<int>(w->title.size()), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    if (Brush* b = checked(bg, Kind::brush))
      FillRect(dc, r, b);
    else
      fillsurface(s, r, idx(GetSysColor(COLOR_WINDOW)));
    // The circle is at most 12 pixels across and leaves a row free above and below: a height of 20
    // gives d = 12 and cy = 4, a height of 10 gives d = 8 and cy = 1.
    int d = std::min(12, std::max(0, r.bottom - 2));
    int cy = (r.bottom - d) / 2;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
    HPEN oldpen = SelectObject(dc, pen);
    HBRUSH oldbrush = SelectObject(dc, face);
    Ellipse(dc, 0, cy, d, cy + d);
    if (w->check) {
      HBRUSH dot = CreateSolidBrush(GetTextColor(dc));
      SelectObject(dc, dot);
      Ellipse(dc, 3, cy + 3, d - 3, cy + d - 3);
      // Takes the dot's brush out of the DC before it is deleted.
      SelectObject(dc, face);
      DeleteObject(dot);
    }
    SelectObject(dc, oldpen);
    SelectObject(dc, oldbrush);
    DeleteObject(pen);
    DeleteObject(face);
    RECT t{d + 4, 0, r.right, r.bottom};
    DrawText(dc, w->title.data(), static_cast<int>(w->title.size()), t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  SetBkMode(dc, OPAQUE);
  state.drawn = true;
}

}  // namespace

LRESULT buttonproc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(w, ps);
      paintbutton(w);
      EndPaint(w, ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(w);
      // The focus messages run other handlers, which may destroy this button.
      if (!IsWindow(w)) return 0;
      w->pressed = true;
      w->highlight = 1;
      state.capture = w;
      paintbutton(w);
      return 0;
    case WM_LBUTTONUP: {
      bool was = w->pressed;
      w->pressed = false;
      w->highlight = 0;
      if (state.capture == w) state.capture = nullptr;
      paintbutton(w);
      int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      // Sent last, when the button is already released and repainted, because the handler may
      // destroy it. A release without a press here, or outside the client area, sends nothing.
      if (was && x >= 0 && y >= 0 && x < w->client.w && y < w->client.h && w->parent)
        SendMessage(w->parent, WM_COMMAND, w->id, reinterpret_cast<LPARAM>(w));
      return 0;
    }
    case BM_GETCHECK: return w->check;
    // A click never changes the check itself; that is left to whoever handles the command.
    case BM_SETCHECK:
      w->check = static_cast<int>(wp);
      paintbutton(w);
      return 0;
    case BM_GETSTATE: return w->highlight ? 4 : 0;
    // Changes only the look: pressed stays as it was, so this alone cannot lead to a command.
    case BM_SETSTATE:
      w->highlight = wp != 0;
      paintbutton(w);
      return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace plat
