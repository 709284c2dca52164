// The state of the text console: the cursor, the visible window, the scroll
// area, the screen buffers, the colours, and the printer and PRINT USING
// state. One instance, `console`; its default member initializers (and the
// buffers' fill) are the start state of a process.
#pragma once

#include <cstdint>

// The screen buffers, [row][column]: rows 1-25 and columns 1-80 are used;
// row 0 and column 0 stay 0.
constexpr int screenrows = 25, screencols = 80;

struct consolestate {
    // In text mode and the graphics modes below 1000 the cursor and the
    // areas count character cells from 1; in the pixel modes (1000 and up)
    // they hold device pixels from 0.
    int16_t currentcol = 1;     // the cursor's column
    int16_t currentrow = 1;     // the cursor's row
    int16_t leftcol = 1;        // first column of the 80 x 25 screen shown in the window
    int16_t toprow = 1;         // first row shown
    int16_t rightcol = 80;      // last column shown
    int16_t bottomrow = 25;     // last row shown
    int16_t imincol = 1;        // the scroll area's first column
    int16_t iminrow = 1;        // its first row
    int16_t imaxcol = 80;       // its last column
    int16_t imaxrow = 25;       // its last row
    int16_t pendingscroll = 0;  // 2 after a wrap, else 0
    int16_t charxsize = 8;      // character cell width in pixels
    int16_t charysize = 16;     // character cell height in pixels
    uint8_t windowname[30] = {};  // window title from the image
    int16_t attribute = 7;        // text attribute
    uint8_t backdisplay[26][81] = {};  // the characters on the screen
    // The colours on the screen: a cell holds the background's palette
    // index in its high byte and the foreground's in its low byte.
    uint16_t backcolor[26][81] = {};
    int16_t iwantcaretyesno = 0;  // the program wants a caret
    int16_t icaretonoff = 0;      // a caret exists in the window

    // COLOR 7, 0 without a logical palette: light grey on black.
    uint32_t forergb = 0x01000007u;  // colour reference of text, pen and brush
    uint32_t backrgb = 0x01000000u;  // colour reference of the background

    int16_t cprinterflag = 0;  // 1 while PRINT goes to the printer
    int16_t pcurrentcol = 1;   // the printer's column

    int16_t usingp = 0;               // index of the next PRINT USING field or of the end mark
    char usingformat[258] = "\n";     // the active PRINT USING format, then LF (10), then 0

    // The buffers start as spaces in light grey on black, like the screen
    // after start-up.
    consolestate() {
        for (int r = 1; r <= screenrows; ++r)
            for (int c = 1; c <= screencols; ++c) {
                backdisplay[r][c] = ' ';
                backcolor[r][c] = 0x0007;
            }
    }
    bool operator==(const consolestate&) const = default;
};
extern consolestate console;
