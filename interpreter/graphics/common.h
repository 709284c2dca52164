// Helpers shared by the graphics statements: operand readers and the
// temporary pen and brush of statements given an explicit colour.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "expr/expr.h"
#include "graphics/graphics.h"
#include "values/values.h"

// An integer statement argument: an expression block and its result reference.
inline int16_t intarg(int op) {
    evaluate(op);
    return getintresult();
}

// A numeric statement argument kept in single precision.
inline float singlearg(int op) {
    evaluate(op);
    return float(getdresult());
}

// The current point that STEP forms draw from: the bitmap's while it
// exists, else the window's.
plat::POINT steppoint();

// Moves the current point of the window and, while it exists, the bitmap's.
void moveboth(int x, int y);

// Temporary solid pen and brush in setrgbcolor(colour), selected into both
// contexts; restoretools() selects mypen and mybrush back and deletes them.
void temptools(int32_t colour);
void restoretools();

// The outer window size for a client area of imybitx x imybity, and the
// move of the main window to (x, y) with that size.
void sizewindow(int x, int y, int w, int h, unsigned flags);
