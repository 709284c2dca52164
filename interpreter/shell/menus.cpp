// Menus: the menu bar with its six drop-down menus, their items and
// separators, and greying and enabling items by their code.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "expr/expr.h"
#include "shell/shell.h"
#include "values/values.h"

using namespace plat;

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
    if (!shell.mymainmenu) return;
    DestroyMenu(shell.mymainmenu);
    shell.mymainmenu = nullptr;
    for (int i = 0; i < maxsubmenus; ++i) {
        if (!shell.onbar[i] && shell.mysubmenu[i]) DestroyMenu(shell.mysubmenu[i]);
        shell.mysubmenu[i] = nullptr;
        shell.onbar[i] = false;
    }
}

void rtmainmenu(int op) {
    destroymenubar();
    for (HMENU& m : shell.mysubmenu) m = CreatePopupMenu();
    shell.mymainmenu = CreateMenu();
    for (int i = 0; i < maxsubmenus; ++i) {
        int32_t len = readtext(op);
        shell.onbar[i] = len > 0 && shell.mysubmenu[i] && AppendMenu(shell.mymainmenu, MF_POPUP, shell.mysubmenu[i], menutext);
    }
    SetMenu(graphics.savehWnd, shell.mymainmenu);
    DrawMenuBar(graphics.savehWnd);
}

void rtaddsubmenu(int op) {
    int16_t m = readintarg(op);
    int32_t len = readtext(op);
    int16_t code = readintarg(op);
    if (m < 1 || m > maxsubmenus || !shell.mymainmenu || !shell.mysubmenu[m - 1]) return;
    if (len > 0) {
        AppendMenu(shell.mysubmenu[m - 1], MF_STRING | MF_ENABLED, UINT(uint16_t(code)), menutext);
        scriptcontrolmade(uint16_t(code));
    } else
        AppendMenu(shell.mysubmenu[m - 1], MF_SEPARATOR, 0u, nullptr);
    if (shell.onbar[m - 1]) DrawMenuBar(graphics.savehWnd);
}

void rtmenuitem(int op) {
    int16_t code = readintarg(op);
    if (!shell.mymainmenu) return;
    EnableMenuItem(shell.mymainmenu, UINT(uint16_t(code)), MF_BYCOMMAND | (op == opmenugray ? MF_GRAYED : MF_ENABLED));
    DrawMenuBar(graphics.savehWnd);
}
