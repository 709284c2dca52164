// The mouse functions: switching the mouse on, and the pointer position and
// buttons the window procedure last recorded.
#include "console/console.h"
#include "graphics/graphics.h"
#include "shell/shell.h"

// Both backends deliver pointer events to the window (a real pointer, or
// the clicks of an event script), so a mouse is always present.
double rtfmouseon(int) {
    mousestate = 1;
    return -1;
}

// Text mode: the cell under the pointer, counted like the cursor. Graphics
// modes: the pixel, counted from leftcol and toprow less 1 (1 in the cell
// modes, 0 in the pixel mode).
double rtfmousex(int) {
    if (mousestate == 0) return -1;
    if (graphics.screenmode == 0) return mousex / (console.charxsize > 0 ? console.charxsize : 1) + console.leftcol;
    return mousex + console.leftcol - 1;
}

double rtfmousey(int) {
    if (mousestate == 0) return -1;
    if (graphics.screenmode == 0) return mousey / (console.charysize > 0 ? console.charysize : 1) + console.toprow;
    return mousey + console.toprow - 1;
}

double rtfmouseb(int) { return mousestate == 0 ? 0 : mousebstate; }
