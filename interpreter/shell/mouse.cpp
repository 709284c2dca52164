// The mouse functions: switching the mouse on, and the pointer position and
// buttons the window procedure last recorded.
#include "console/console.h"
#include "graphics/graphics.h"
#include "shell/shell.h"

// Both backends deliver pointer events to the window (a real pointer, or
// the clicks of an event script), so a mouse is always present.
double rtfmouseon(int) {
    shell.mousestate = 1;
    return -1;
}

// Text mode: the cell under the pointer, counted like the cursor. Graphics
// modes: the pixel, counted from leftcol and toprow less 1 (1 in the cell
// modes, 0 in the pixel mode).
double rtfmousex(int) {
    if (shell.mousestate == 0) return -1;
    if (graphics.screenmode == 0) return shell.mousex / (console.charxsize > 0 ? console.charxsize : 1) + console.leftcol;
    return shell.mousex + console.leftcol - 1;
}

double rtfmousey(int) {
    if (shell.mousestate == 0) return -1;
    if (graphics.screenmode == 0) return shell.mousey / (console.charysize > 0 ? console.charysize : 1) + console.toprow;
    return shell.mousey + console.toprow - 1;
}

double rtfmouseb(int) { return shell.mousestate == 0 ? 0 : shell.mousebstate; }
