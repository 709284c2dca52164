// Menus inside the platform layer: the rules every backend follows (what an
// item shows, its access letter, which key chooses what, how the selection
// moves), the layout and drawing of the menu bar and of drop-down menus,
// and the loops that run them. The sdl window and the browser canvas show
// the drawn menus; the terminal draws the same menus as text with the same
// rules and loops.
#pragma once

#include <string>
#include <vector>

#include "internal.h"

namespace plat {

// ---- rules (menurules.cpp) -------------------------------------------------------------
// What an item's text shows: the part before a tab without its '&' marks
// ("&&" shows one '&'), and the part after the tab (a key name shown on the
// right).
struct MenuLabel {
  std::string text;
  std::string right;
  int marked = -1;  // index in text of the letter marked with '&', -1 none
};
MenuLabel parselabel(const std::string& itemtext);

// The key of an access letter: the upper-case letter or the digit, 0 for
// any other character.
int accesskey(char c);

// The access letter of every item of a menu, as an index into its shown
// text (-1: none). The letter marked with '&' is the item's own; an item
// without a mark takes the first letter or digit of its text that no other
// item has (the marked items claim theirs first, the others in order), so
// the system menu's items and unmarked titles have one too. Separators have
// none. The backends underline these letters.
std::vector<int> accessletters(const Menu* m);

// Items that a keyboard or a click may take: not a separator, not greyed or
// disabled. A title of the menu bar also needs a drop-down menu to open.
bool selectable(const MenuItem& it);
bool opensmenu(const MenuItem& it);

// The item whose access letter is the key vk (a letter or digit key) and
// that `usable` accepts, the first in order; -1 none.
int itemofkey(const Menu* m, int vk, bool (*usable)(const MenuItem&));

// The next item from `from` in direction `step` (1 down, -1 up) that
// `usable` accepts, wrapping around; from -1 starts before the first item
// (or after the last one going up). -1 when there is none.
int nextitem(const Menu* m, int from, int step, bool (*usable)(const MenuItem&));

// ---- layout and drawing (menudraw.cpp) -----------------------------------------------------
// The size of a drop-down menu in frame pixels, its frame and shadow included.
SIZE menusize(const Menu* m);
// The item at (x, y) of a drop-down menu (relative to its top left corner):
// -1 on its frame or shadow, -2 outside it.
int menuhit(const Menu* m, int x, int y);
// Where a click picks item i of a drop-down menu, relative to the menu's
// top left corner in frame pixels (the open menu sits at state.openat).
POINT menuitempoint(const Menu* m, int i);
// The titles of a menu bar: their left and right edges.
std::vector<std::pair<int, int>> barlayout(const Menu* bar);

// ---- the loops (menuloop.cpp) ----------------------------------------------------------------
// The system menu of the window's top-level window.
void runsystemmenu(Window* w);
// The menu bar from title `index`: with `open` its menu is shown at once,
// otherwise the title is only highlighted (Alt pressed alone).
void runbarmenu(Window* w, int index, bool open = true);

}  // namespace plat
