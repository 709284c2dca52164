// The menu loops: a drop-down menu (from the menu bar, or the system menu)
// and the menu bar itself run modally, taking the input before the program
// sees it (modalinput), until an item is chosen or the menu is left. The
// keys follow the shared rules of menurules.cpp: Up and Down move over the
// items that can be chosen, Enter or an item's access letter chooses it,
// Escape (or Alt, F10, the system menu key, Space) leaves, and in a menu of
// the bar Left and Right go on to the neighbouring title.
#include "menus.h"

namespace plat {

namespace {

// Runs a drop-down menu at (x, y) of the main window's frame (menu bar top
// left). Returns the chosen identifier, 0 when cancelled. With `step`, the
// Left and Right keys close the menu and report -1 or 1 there (the menu bar
// then opens the neighbouring menu).
UINT trackmenu(Window* w, Menu* m, int x, int y, bool system, int* step = nullptr) {
  if (!m || state.openmenu) return 0;
  state.openmenu = m;
  state.openat = POINT{x, y};
  state.openselection = nextitem(m, -1, 1, selectable);
  state.sysmenuopen = system;
  state.drawn = true;
  UINT result = 0;
  bool running = true;
  auto choose = [&](int i) {
    if (i >= 0 && i < static_cast<int>(m->items.size()) && selectable(m->items[i])) {
      result = m->items[i].id;
      running = false;
    }
  };
  while (running) {
    MSG msg;
    if (!modalinput(msg)) break;
    if (!menuof(m)) break;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        int vk = static_cast<int>(msg.wParam);
        if (step && (vk == VK_LEFT || vk == VK_RIGHT)) {
          *step = vk == VK_LEFT ? -1 : 1;
          running = false;
        } else if (vk == VK_UP) state.openselection = nextitem(m, state.openselection, -1, selectable);
        else if (vk == VK_DOWN) state.openselection = nextitem(m, state.openselection, 1, selectable);
        else if (vk == VK_RETURN) choose(state.openselection);
        else if (vk == VK_ESCAPE || vk == VK_MENU || vk == SYSMENU_KEY || vk == VK_F10 || vk == VK_SPACE) running = false;
        else if (int i = itemofkey(m, vk, selectable); i >= 0) choose(i);
        state.drawn = true;
        break;
      }
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN: {
        POINT p = framepoint(msg);
        int hit = menuhit(m, p.x - x, p.y - y);
        if (msg.message == WM_MOUSEMOVE) {
          if (hit >= 0 && selectable(m->items[hit])) state.openselection = hit;
        } else if (msg.message == WM_LBUTTONUP) {
          if (hit >= 0) choose(hit);
        } else if (hit == -2) {
          running = false;
        }
        state.drawn = true;
        break;
      }
      case WM_PLATFOCUS:
      case WM_SYSCOMMAND:
        // The window lost the focus or is being closed: close the menu and
        // leave the message for the program.
        state.queue.push_front(msg);
        updatepending();
        running = false;
        break;
      default:
        if (!isuserinput(msg.message)) DispatchMessage(msg);
        break;
    }
  }
  state.openmenu = nullptr;
  state.openselection = -1;
  state.sysmenuopen = false;
  state.drawn = true;
  (void)w;
  return result;
}

}  // namespace

void runsystemmenu(Window* w) {
  w = toplevel(w);
  if (!w || state.openmenu) return;
  Menu* m = menuof(GetSystemMenu(w, false));
  UINT id = 0;
  if (m && !backend()->showsfonts()) {
    // A backend without fonts (the terminal) shows the standard items
    // only, without what the program appended after them.
    Menu* standard = menuof(CreatePopupMenu());
    for (const MenuItem& it : m->items) {
      if (it.flags & MF_SEPARATOR) break;
      standard->items.push_back(it);
    }
    id = trackmenu(w, standard, 0, 0, true);
    DestroyMenu(standard);
  } else {
    id = trackmenu(w, m, 0, 0, true);
  }
  if (id && IsWindow(w)) PostMessage(w, WM_SYSCOMMAND, id, 0);
}

// The menu bar's own loop, from title `index`: with `open` the title's menu
// is shown at once (a click on it, Alt and its letter); otherwise the title
// is only highlighted (Alt alone) and Left and Right move along the bar,
// Enter, Up and Down or a title's letter open a menu, Escape and Alt leave.
// In an open menu Left and Right go on to the neighbouring menu. A chosen
// item arrives at the window as WM_COMMAND with the item's identifier.
void runbarmenu(Window* w, int index, bool open) {
  Menu* bar = menuof(w->menu);
  if (!bar || index < 0 || index >= static_cast<int>(bar->items.size()) || state.openmenu) return;
  if (!opensmenu(bar->items[index])) {
    if (open) return;
    index = nextitem(bar, index, 1, opensmenu);
    if (index < 0) return;
  }
  UINT id = 0;
  for (;;) {
    if (!menuof(bar) || menuof(w->menu) != bar || index >= static_cast<int>(bar->items.size())) break;
    if (open) {
      state.barselection = -1;
      int step = 0;
      auto layout = barlayout(bar);
      id = trackmenu(w, bar->items[index].popup, layout[index].first, MENUBAR, false, &step);
      if (id || step == 0 || !menuof(bar)) break;
      int next = nextitem(bar, index, step, opensmenu);
      if (next < 0) break;
      index = next;
      continue;
    }
    state.barselection = index;
    state.drawn = true;
    MSG msg;
    if (!modalinput(msg)) break;
    if (!IsWindow(w)) break;
    bool leave = false;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        int vk = static_cast<int>(msg.wParam);
        if (vk == VK_LEFT || vk == VK_RIGHT) {
          int next = nextitem(bar, index, vk == VK_LEFT ? -1 : 1, opensmenu);
          if (next >= 0) index = next;
        } else if (vk == VK_RETURN || vk == VK_DOWN || vk == VK_UP) {
          open = true;
        } else if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10 || vk == SYSMENU_KEY) {
          leave = true;
        } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
          int t = itemofkey(bar, vk, opensmenu);
          if (t >= 0) {
            index = t;
            open = true;
          }
        }
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        // A click anywhere leaves the bar; a click on a title opens that
        // menu through the message the click posted.
        leave = true;
        break;
      case WM_PLATFOCUS:
      case WM_SYSCOMMAND:
        // Focus lost, the window being closed or a title clicked: leave
        // the bar and let the message through.
        state.queue.push_front(msg);
        updatepending();
        leave = true;
        break;
      default:
        if (!isuserinput(msg.message)) DispatchMessage(msg);
        break;
    }
    if (leave) break;
  }
  state.barselection = -1;
  state.drawn = true;
  if (id && IsWindow(w)) PostMessage(w, WM_COMMAND, id, 0);
}

}  // namespace plat
