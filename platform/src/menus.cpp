// Menu objects: menu bars, drop-down menus and the system menu, their items
// and states, and attaching a bar to a window (which changes its client
// height). How menus look, which keys choose in them and the loops that run
// them are in menurules.cpp, menudraw.cpp and menuloop.cpp.
#include "menus.h"

namespace plat {

namespace {

Menu* newmenu(bool popup) {
  Menu* m = newobject<Menu>();
  m->popup = popup;
  return m;
}

// By position only m's own items are looked at. By identifier the search goes depth first through
// the drop-down menus, passing over separators and titles, whose id is no real one. The result
// points into the items vector, so adding an item can invalidate it.
MenuItem* finditem(Menu* m, UINT item, UINT flags, Menu** owner = nullptr) {
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    return &m->items[item];
  }
  for (MenuItem& it : m->items) {
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner) *owner = m;
      return &it;
    }
    if (it.popup && menuof(it.popup))
      if (MenuItem* f = finditem(it.popup, item, flags, owner)) return f;
  }
  return nullptr;
}

// SetMenu and GetSystemMenu set `attached` on the outermost menu only, so a change made through a
// drop-down's own handle asks for no redraw here.
void barchanged(Menu* m) {
  if (m && m->attached) state.drawn = true;
}

}  // namespace

HMENU CreateMenu() { return newmenu(false); }
HMENU CreatePopupMenu() { return newmenu(true); }

bool DestroyMenu(HMENU h) {
  Menu* m = menuof(h);
  if (!m) return false;
  if (Window* w = m->attached; w && IsWindow(w)) {
    // Detaching comes before the free, because SetMenu still writes to the old bar and sends
    // WM_SIZE if the client height changes.
    if (w->menu == m) SetMenu(w, nullptr);
    if (w->sysmenu == m) w->sysmenu = nullptr;
  }
  if (state.openmenu == m) state.openmenu = nullptr;
  // The popups are copied out first, since the item list is gone once the menu is freed.
  std::vector<Menu*> popups;
  for (MenuItem& it : m->items)
    if (it.popup) popups.push_back(it.popup);
  freeobject(m);
  for (Menu* p : popups) DestroyMenu(p);
  return true;
}

bool AppendMenu(HMENU h, UINT flags, UINT id, const char* text) {
  Menu* m = menuof(h);
  if (!m || (flags & MF_POPUP)) return false;
  MenuItem it;
  // Only the state bits are kept; other bits the caller passes are dropped.
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
  it.id = (flags & MF_SEPARATOR) ? 0 : id;
  if (!(flags & MF_SEPARATOR) && text) it.text = text;
  if (m->items.size() >= 1024) return false;
  m->items.push_back(std::move(it));
  barchanged(m);
  return true;
}

bool AppendMenu(HMENU h, UINT flags, HMENU popup, const char* text) {
  Menu* m = menuof(h);
  Menu* p = menuof(popup);
  if (!m || !p || p == m || m->items.size() >= 1024) return false;
  MenuItem it;
  it.flags = (flags & (MF_GRAYED | MF_DISABLED)) | MF_POPUP;
  it.popup = p;
  if (text) it.text = text;
  m->items.push_back(std::move(it));
  barchanged(m);
  return true;
}

// Returns the earlier grey and disabled bits, 0 for an enabled item and -1 when none is found.
// Flags without either bit enable the item.
int EnableMenuItem(HMENU h, UINT item, UINT flags) {
  Menu* m = menuof(h);
  MenuItem* it = finditem(m, item, flags);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  barchanged(m);
  return old;
}

int GetMenuItemCount(HMENU h) {
  Menu* m = menuof(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

bool SetMenu(HWND h, HMENU hm) {
  Window* w = win(h);
  Menu* m = hm ? menuof(hm) : nullptr;
  if (!w || !istoplevel(w) || (hm && (!m || m->popup))) return false;
  if (w->menu == m) return true;
  // The old bar is only detached, not destroyed; it can be attached again.
  if (Menu* old = menuof(w->menu)) old->attached = nullptr;
  // Measured before the menu changes, so that swapping one bar for another of equal height sends
  // no WM_SIZE.
  int oldh = clientheight(w);
  w->menu = m;
  if (m) m->attached = w;
  resizeclient(w);
  notifybackend(w);
  if (clientheight(w) != oldh) {
    InvalidateRect(w, nullptr, true);
    SendMessage(w, WM_SIZE, 0, MAKELPARAM(clientwidth(w), clientheight(w)));
  }
  state.drawn = true;
  return true;
}

HMENU GetMenu(HWND h) {
  Window* w = win(h);
  return w ? w->menu : nullptr;
}

bool DrawMenuBar(HWND h) {
  if (!IsWindow(h)) return false;
  state.drawn = true;
  return true;
}

// The menu is built on first request. With `revert` it is destroyed and null returned; the next
// call builds a fresh one.
HMENU GetSystemMenu(HWND h, bool revert) {
  Window* w = toplevel(win(h));
  if (!w) return nullptr;
  if (revert) {
    if (Menu* m = menuof(w->sysmenu)) {
      // With both links cleared, DestroyMenu skips its window step.
      w->sysmenu = nullptr;
      m->attached = nullptr;
      DestroyMenu(m);
    }
    return nullptr;
  }
  if (!menuof(w->sysmenu)) {
    Menu* m = newmenu(true);
    m->attached = w;
    MenuItem close;
    close.id = static_cast<UINT>(SC_CLOSE);
    // parselabel splits this into "Close" with mark 0 and "Alt+F4" on the right, so C chooses it.
    close.text = "&Close\tAlt+F4";
    m->items.push_back(close);
    w->sysmenu = m;
  }
  return w->sysmenu;
}

std::vector<MenuItemInfo> GetMenuItems(HMENU h) {
  std::vector<MenuItemInfo> out;
  Menu* m = menuof(h);
  if (!m) return out;
  for (const MenuItem& it : m->items) out.push_back(MenuItemInfo{it.flags, it.id, it.text, it.popup});
  return out;
}

// trackmenu sets this flag on opening and clears it on leaving.
bool SystemMenuOpen() { return state.sysmenuopen; }

}  // namespace plat
