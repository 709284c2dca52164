// Statements and functions whose subsystems are not built yet.
//
// This file is the one list of what is still absent. Each stub stops the run
// with an internal message naming the statement or function (not error 999,
// which means "not an opcode"). A subsystem that lands deletes its section.

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "load/load.h"
#include "shell/shell.h"
#include "values/values.h"


// ==== buttons, menus, mouse ===============================================================
void rtcbutton(int) { absent("the button statement"); }
void rtbutton(int) { absent("the button statements"); }
void rtmainmenu(int) { absent("the menu-bar statement"); }
void rtaddsubmenu(int) { absent("the menu-item statement"); }
void rtmenuitem(int) { absent("the menu-item statements"); }
double rtfmouseon(int) { absent("the mouse functions"); }
double rtfmousex(int) { absent("the mouse functions"); }
double rtfmousey(int) { absent("the mouse functions"); }
double rtfmouseb(int) { absent("the mouse functions"); }


// ==== buttons (the button statements fill these) ================================================
void buttonoff() {}
void buttonsize() {}
void buttonstuff(int, int) { absent("the button statements"); }
