// Menus: the menu bar with its six drop-down menus, their items and
// separators, and greying and enabling items by their code.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "expr/expr.h"
#include "shell/shell.h"
#include "values/values.h"

using namespace plat;

HMENU mysubmenu[maxsubmenus];
// Which drop-down menus hang on the bar (an empty title keeps one off it).
static bool onbar[maxsubmenus];

constexpr int maxmenutext = 95;

static char menutext[stringbufsize];

// Reads a string argument into menutext, cut to the longest menu text.
static int32_t readtext(int op) {
    int32_t len = 0;
    evaluate(op);
    getstringresult(menutext, &len);
    len = std::clamp<int32_t>(len, 0, maxmenutext);
    menutext[len] = 0;
    return len;
}

static int16_t readintarg(int op) {
    evaluate(op);
    return getintresult();
}

// Destroys the bar with the menus on it, and the menus that were kept off
// it, which the bar does not own.
static void destroymenubar() {
    if (!mymainmenu) return;
    DestroyMenu(mymainmenu);
    mymainmenu = nullptr;
    for (int i = 0; i < maxsubmenus; ++i) {
        if (!onbar[i] && mysubmenu[i]) DestroyMenu(mysubmenu[i]);
        mysubmenu[i] = nullptr;
        onbar[i] = false;
    }
}

void rtmainmenu(int op) {
    destroymenubar();
    for (HMENU& m : mysubmenu) m = CreatePopupMenu();
    mymainmenu = CreateMenu();
    for (int i = 0; i < maxsubmenus; ++i) {
        int32_t len = readtext(op);
        onbar[i] = len > 0 && mysubmenu[i] && AppendMenu(mymainmenu, MF_POPUP, mysubmenu[i], menutext);
    }
    SetMenu(savehWnd, mymainmenu);
    DrawMenuBar(savehWnd);
}

void rtaddsubmenu(int op) {
    int16_t m = readintarg(op);
    int32_t len = readtext(op);
    int16_t code = readintarg(op);
    if (m < 1 || m > maxsubmenus || !mymainmenu || !mysubmenu[m - 1]) return;
    if (len > 0) {
        AppendMenu(mysubmenu[m - 1], MF_STRING | MF_ENABLED, UINT(uint16_t(code)), menutext);
        scriptcontrolmade(uint16_t(code));
    } else
        AppendMenu(mysubmenu[m - 1], MF_SEPARATOR, 0u, nullptr);
    if (onbar[m - 1]) DrawMenuBar(savehWnd);
}

void rtmenuitem(int op) {
    int16_t code = readintarg(op);
    if (!mymainmenu) return;
    EnableMenuItem(mymainmenu, UINT(uint16_t(code)), MF_BYCOMMAND | (op == opmenugray ? MF_GRAYED : MF_ENABLED));
    DrawMenuBar(savehWnd);
}
