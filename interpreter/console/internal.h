// Helpers shared by the console's own files.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "graphics/graphics.h"

namespace consolelocal {

inline bool pixelmode() { return graphics.screenmode >= 1000; }

// A cell the buffers hold: rows 1-25, columns 1-80.
inline bool inbuffer(int row, int col) { return row >= 1 && row <= screenrows && col >= 1 && col <= screencols; }

// The colour-buffer cell of the current colours.
inline uint16_t colourpair() { return uint16_t((console.backrgb & 0xFF) << 8 | (console.forergb & 0xFF)); }

// A pixel coordinate computed from cells, kept in a range every drawing
// call takes, whatever the geometry globals hold.
inline int pixelclamp(int64_t v) { return int(v < -(1 << 28) ? -(1 << 28) : v > (1 << 28) ? (1 << 28) : v); }
inline int cellx(int col) { return pixelclamp((int64_t(col) - console.leftcol) * console.charxsize); }
inline int celly(int row) { return pixelclamp((int64_t(row) - console.toprow) * console.charysize); }

inline bool caretpresent() { return console.icaretonoff == 1; }

// The current screen font (none when the slot is empty or out of range).
inline plat::HFONT screenfont() {
    return graphics.fontindex >= 0 && graphics.fontindex < maxfontslots ? graphics.basicfonta[graphics.fontindex] : nullptr;
}

// The new line of the screen side: cursor to the area's first column of the
// next line, scrolling the area when the cursor leaves it.
void screennewline(int bottom);

// The printer's new line: CR LF, column 1.
void printernewline();
// Bytes to the printer, counted into pcurrentcol.
void printerbytes(const char* s, int32_t len);

// Moves the caret to the cursor; shows or hides it.
void caretmove();
void carethide();
void caretshow();

}  // namespace consolelocal
