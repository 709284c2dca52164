// The console's globals: the cursor, the visible window, the scroll area,
// the screen buffers, the colours and the printer and PRINT USING state.
#include <cstring>

#include "console/console.h"

int16_t currentcol = 1, currentrow = 1;
int16_t leftcol = 1, toprow = 1, rightcol = 80, bottomrow = 25;
int16_t imincol = 1, iminrow = 1, imaxcol = 80, imaxrow = 25;
int16_t pendingscroll = 0;
int16_t charxsize = 8, charysize = 16;
uint8_t windowname[30];
int16_t attribute = 7;
uint8_t backdisplay[26][81];
uint16_t backcolor[26][81];
int16_t iwantcaretyesno = 0, icaretonoff = 0;
// COLOR 7, 0 without a logical palette: light grey on black.
uint32_t forergb = 0x01000007u, backrgb = 0x01000000u;
int16_t cprinterflag = 0;
int16_t pcurrentcol = 1;
int16_t usingp = 0;
char usingformat[258] = "\n";

namespace {

// The buffers start as spaces in light grey on black, like the screen after
// start-up.
void fillbuffers() {
    for (int r = 1; r <= screenrows; ++r) {
        std::memset(&backdisplay[r][1], ' ', screencols);
        for (int c = 1; c <= screencols; ++c) backcolor[r][c] = 0x0007;
    }
}

const bool buffersready = (fillbuffers(), true);

}  // namespace

void resetconsole() {
    currentcol = currentrow = 1;
    leftcol = toprow = 1;
    rightcol = 80;
    bottomrow = 25;
    imincol = iminrow = 1;
    imaxcol = 80;
    imaxrow = 25;
    pendingscroll = 0;
    charxsize = 8;
    charysize = 16;
    attribute = 7;
    std::memset(backdisplay, 0, sizeof backdisplay);
    std::memset(backcolor, 0, sizeof backcolor);
    fillbuffers();
    iwantcaretyesno = icaretonoff = 0;
    forergb = 0x01000007u;
    backrgb = 0x01000000u;
    cprinterflag = 0;
    pcurrentcol = 1;
    usingp = 0;
    std::memset(usingformat, 0, sizeof usingformat);
    usingformat[0] = '\n';
    (void)buffersready;
}
