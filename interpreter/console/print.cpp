// PRINT items with their separators, TAB, CSRLIN, POS, LOCATE, CLS and the
// scroll-area statement.
#include <algorithm>

#include "console/internal.h"
#include "values/bytecode.h"
#include "expr/expr.h"
#include "values/values.h"

using namespace consolelocal;

namespace {

constexpr int omitted = 32001;  // an argument the program left out

void spaces(int n) {
    if (console.cprinterflag) {
        for (int k = 0; k < n; ++k) PPRINT(' ');
        console.pcurrentcol = int16_t(console.pcurrentcol + n);
        return;
    }
    for (int k = 0; k < n; ++k) cprint2(' ');
}

// The rows and columns the screen has in the current mode: 80 x 25 in text
// mode, more rows in the graphics modes that have them; pixels in the pixel
// modes.
int lastcol() { return pixelmode() ? std::max<int>(graphics.imybitx, 0) : std::max<int>(screencols, console.rightcol); }
int lastrow() { return pixelmode() ? std::max<int>(graphics.imybity, 0) : std::max<int>(screenrows, console.bottomrow); }
int firstcell() { return pixelmode() ? 0 : 1; }

}  // namespace

void rtprint(int op, int type, double value, const char* text, int32_t len, uint16_t number) {
    bool screen = console.cprinterflag == 0;
    bool caret = screen && caretpresent();
    if (caret && graphics.screenmode == 0) {
        carethide();
        console.icaretonoff = 0;
    }
    if (isstringkind(type, number)) printstring(len, text);
    else if (type == kintvar || type == kintelem) printinteger(toint16(value), 0);
    else if (type == klongvar || type == klongelem) printinteger(toint32(value), 1);
    else printfloat(float(value));

    if (screen) {
        if (op == opprint) {
            docrlf(console.imaxrow);
            console.currentcol = console.imincol;
        } else if (op == opprintcomma && !pixelmode()) {
            int target = nextzone(console.currentcol);
            // Each space advances the cursor by one; a wrap ends the padding.
            while (target != 0 && console.currentcol < target && console.pendingscroll == 0) cprint2(' ');
        }
    } else {
        if (op == opprint) printernewline();
        else if (op == opprintcomma) {
            int target = nextzone(console.pcurrentcol);
            if (target != 0 && console.pcurrentcol < target) spaces(target - console.pcurrentcol);
        }
    }
    if (caret) {
        caretmove();
        if (graphics.screenmode == 0) {
            caretshow();
            console.icaretonoff = 1;
        }
    }
}

int32_t rtftab(int token, char* buf) {
    double v = readnumber();
    buf[0] = 0;
    if (!(v >= 1)) return 0;
    int n = toint16(v);
    int c = console.cprinterflag ? console.pcurrentcol : pixelmode() ? console.currentcol + 1 : console.currentcol;
    if (c <= n) {
        spaces(n - c);
    } else {
        docrlf(console.bottomrow);
        spaces(n - 1);
    }
    return 0;
}

double rtfcsrlin(int token) { return double(console.currentrow); }

double rtfpos(int token) {
    readnumber();
    return double(console.currentcol);
}

// Omitted row or column arguments keep the cursor's row or column, and an
// omitted cursor argument keeps the caret as it is. Values outside the
// screen are moved to its nearest edge.
void rtlocate(int row, int col, int cursor) {
    if (row != omitted) console.currentrow = int16_t(std::clamp(row, firstcell(), lastrow()));
    if (col != omitted) console.currentcol = int16_t(std::clamp(col, firstcell(), lastcol()));
    if (cursor != omitted) setcursor(cursor);
    locate();
    console.pendingscroll = 0;
}

void proccls(int op) { cls(); }

// The scroll area: first column, first row, last column, last row. An
// omitted first value means the screen's first cell, an omitted last value
// its last; values outside the screen are moved to its edge. An area whose
// first row or column lies after its last is refused and the area stays.
void rtscrollarea(int op) {
    int v[4];
    for (int& x : v) {
        evaluate(op);
        x = getintresult();
    }
    int lo = firstcell();
    int c0 = v[0] == omitted ? lo : std::clamp(v[0], lo, lastcol());
    int r0 = v[1] == omitted ? lo : std::clamp(v[1], lo, lastrow());
    int c1 = v[2] == omitted ? lastcol() : std::clamp(v[2], lo, lastcol());
    int r1 = v[3] == omitted ? lastrow() : std::clamp(v[3], lo, lastrow());
    if (c0 > c1 || r0 > r1) return;
    console.imincol = int16_t(c0);
    console.iminrow = int16_t(r0);
    console.imaxcol = int16_t(c1);
    console.imaxrow = int16_t(r1);
}
