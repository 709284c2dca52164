// PSET, PRESET, LINE, CIRCLE, PAINT and POINT on the window and, while it
// exists, the off-screen bitmap.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "core/core.h"
#include "graphics/common.h"

using namespace plat;

namespace {

// Draws in device coordinates on the window and repeats the drawing on the bitmap while backflag
// is 1. The statements read all their operands before they check the screen mode, then shift rows
// left by ymult, so with ymult 1 program row 50 covers device rows 100 and 101. An operand of
// 32001 stands for an omitted one. An explicit colour brackets the drawing with temptools and
// restoretools, which share these two handles and must be called in pairs.
HPEN temppen = nullptr;
HBRUSH tempbrush = nullptr;

// Radii are bounded so that box corners and radial points stay far inside
// the int range; the drawing layer clips everything to its surfaces.
constexpr int radiuslimit = 1 << 22;

int boundedradius(float r) {
    // The comparison is negated so that NaN, which fails it, enters this branch too; converting
    // NaN to int would be undefined.
    if (!(r > -radiuslimit)) return r != r ? 0 : -radiuslimit;  // NaN gives 0
    if (r > radiuslimit) return radiuslimit;
    return int(r);
}

// trunc(f(angle) x r), the product rounded to single precision first.
int radial(double f, int r) { return int(float(f * double(r))); }

void errormode0() { displayrterror(errgraphicsmode); }

}  // namespace

void temptools(int32_t colour) {
    uint32_t c = setrgbcolor(colour);
    temppen = CreatePen(PS_SOLID, 1, c);
    tempbrush = CreateSolidBrush(c);
    SelectObject(graphics.DChwnd, tempbrush);
    SelectObject(graphics.DChwnd, temppen);
    if (graphics.backflag == 1) {
        SelectObject(graphics.bitmaphandle, temppen);
        SelectObject(graphics.bitmaphandle, tempbrush);
    }
}

void restoretools() {
    SelectObject(graphics.DChwnd, graphics.mybrush);
    SelectObject(graphics.DChwnd, graphics.mypen);
    if (graphics.backflag == 1) {
        SelectObject(graphics.bitmaphandle, graphics.mybrush);
        SelectObject(graphics.bitmaphandle, graphics.mypen);
    }
    // The lasting tools are selected back first because a pen or brush still selected into a
    // context must not be deleted.
    if (temppen) DeleteObject(temppen);
    if (tempbrush) DeleteObject(tempbrush);
    temppen = nullptr;
    tempbrush = nullptr;
}

void rtpset(int op) {
    readbyte();
    int x = intarg(op);
    int y = intarg(op);
    int colour = intarg(op);
    if (graphics.screenmode == 0) return errormode0();
    y <<= graphics.ymult;
    uint32_t c = colour != 32001 ? setrgbcolor(colour) : op == oppreset ? console.backrgb : console.forergb;
    SetPixel(graphics.DChwnd, x, y, c);
    if (graphics.ymult > 0) SetPixel(graphics.DChwnd, x, y + 1, c);
    if (graphics.backflag == 1) {
        SetPixel(graphics.bitmaphandle, x, y, c);
        if (graphics.ymult > 0) SetPixel(graphics.bitmaphandle, x, y + 1, c);
    }
    moveboth(x, y);
}

namespace {

struct lineargs {
    uint8_t step1, step2, box;
    int x1, y1, x2, y2;
};

void onbothlinedraw(const POINT& p, const POINT& q, int box) {
    HDC dcs[2] = {graphics.DChwnd, graphics.bitmaphandle};
    const int count = graphics.backflag == 1 ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        HDC dc = dcs[i];
        if (box == 1) {
            POINT corners[5] = {p, {q.x, p.y}, q, {p.x, q.y}, p};
            Polyline(dc, corners, 5);
            // Polyline leaves the current position alone, so it is set to the second corner for
            // the next STEP form.
            MoveToEx(dc, q.x, q.y);
        } else if (box == 2) {
            Rectangle(dc, p.x, p.y, q.x, q.y + (graphics.ymult > 0 ? 1 : 0));
            MoveToEx(dc, q.x, q.y);
        } else {
            MoveToEx(dc, p.x, p.y);
            LineTo(dc, q.x, q.y);
        }
    }
}

// One pass of LINE with its y offset d (1 for the lower pass of ymult 1).
void dooneline(const lineargs& a, int d) {
    POINT c = steppoint();
    POINT p, q;
    const bool omitted = a.x1 == 32001;
    // d is added only to absolute points. Relative ones start from c, which rtline has already
    // lowered by one row for the lower pass, so adding d there would count it twice.
    if (!a.step1 && !a.step2) {
        p = omitted ? c : POINT{a.x1, a.y1 + d};
        q = POINT{a.x2, a.y2 + d};
    } else if (a.step1 && !a.step2) {
        p = POINT{c.x + a.x1, c.y + a.y1};
        q = POINT{a.x2, a.y2 + d};
    } else if (a.step1) {
        p = POINT{c.x + a.x1, c.y + a.y1};
        q = POINT{p.x + a.x2, p.y + a.y2};
    } else if (omitted) {
        p = c;
        q = POINT{c.x + a.x2, c.y + a.y2};
    } else {
        p = POINT{a.x1, a.y1 + d};
        q = POINT{p.x + a.x2, p.y + a.y2};
    }
    onbothlinedraw(p, q, a.box);
}

}  // namespace

void rtline(int op) {
    lineargs a{};
    a.step1 = readbyte();
    a.x1 = intarg(op);
    a.y1 = intarg(op);
    a.step2 = readbyte();
    a.x2 = intarg(op);
    a.y2 = intarg(op);
    int colour = intarg(op);
    a.box = readbyte();
    intarg(op);  // the line style has no effect
    if (graphics.screenmode == 0) return errormode0();
    a.y1 <<= graphics.ymult;
    a.y2 <<= graphics.ymult;
    const bool temp = colour != 32001;
    if (temp) temptools(colour);
    if (graphics.ymult == 1) {
        // The lower pass runs first and the saved point is put back after it, so the upper pass
        // starts from the original point and its end point is the one that remains. With ymult 1,
        // (10, 20)-(30, 40) is drawn from row 41 to 81, then from row 40 to 80.
        POINT c = steppoint();
        moveboth(c.x, c.y + 1);
        dooneline(a, 1);
        moveboth(c.x, c.y);
    }
    dooneline(a, 0);
    if (temp) restoretools();
}

void rtcircle(int op) {
    uint8_t step = readbyte();
    int x = intarg(op);
    int y = intarg(op);
    float radius = singlearg(op);
    int colour = intarg(op);
    float start = singlearg(op);
    float end = singlearg(op);
    float aspect = singlearg(op);
    if (graphics.screenmode == 0) return errormode0();
    const bool temp = colour != 32001;
    if (temp) temptools(colour);
    if (aspect == 32001.0f) aspect = graphics.faspect;
    if (step) {
        POINT c = steppoint();
        x += c.x;
        // y is still in program rows here, so the current point's device row is shifted back; the
        // sum is scaled further down.
        y += c.y >> graphics.ymult;
    }
    // A negative angle asks for a line from the centre towards that end of the arc; the sign has
    // to be noted before fabs removes it.
    const bool piestart = start < 0, pieend = end < 0;
    start = std::fabs(start);
    end = std::fabs(end);
    if (start == 32001.0f) start = 0;
    if (end == 32001.0f) end = 6.2832f;
    int rx, ry;
    // The radius applies to the longer axis: radius 100 gives rx 100 and ry 50 with aspect 0.5,
    // but rx 50 and ry 100 with aspect 2.
    if (aspect < 1) {
        rx = boundedradius(radius);
        ry = boundedradius(radius * aspect);
    } else {
        rx = boundedradius(radius / aspect);
        ry = boundedradius(radius);
    }
    y <<= graphics.ymult;
    ry <<= graphics.ymult;
    // For Arc these points give just the directions of its two ends. Rows grow downwards, hence
    // the minus for the sine. With both angles omitted and rx 100, both points come out at (x +
    // 102, y), and Arc then draws the whole ellipse.
    const int x3 = x + radial(std::cos(double(start)), rx + 2);
    const int y3 = y - radial(std::sin(double(start)), ry + 2);
    const int x4 = x + radial(std::cos(double(end)), rx + 2);
    const int y4 = y - radial(std::sin(double(end)), ry + 2);
    HDC dcs[2] = {graphics.DChwnd, graphics.bitmaphandle};
    const int count = graphics.backflag == 1 ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        Arc(dcs[i], x - rx, y - ry, x + rx, y + ry, x3, y3, x4, y4);
        if (graphics.ymult > 0) Arc(dcs[i], x - rx, y - ry + 1, x + rx, y + ry + 1, x3, y3 + 1, x4, y4 + 1);
    }
    for (int i = 0; i < count; ++i) {
        if (piestart) {
            MoveToEx(dcs[i], x, y);
            LineTo(dcs[i], x3, y3);
        }
        if (pieend) {
            MoveToEx(dcs[i], x, y);
            LineTo(dcs[i], x4, y4);
        }
    }
    moveboth(x, y);
    if (temp) restoretools();
}

void rtpaint(int op) {
    readbyte();
    int x = intarg(op);
    int y = intarg(op);
    evaluate(op);
    double fill = readnumber(9999.0);
    if (fill == 9999.0) fill = 32001.0;
    int border = intarg(op);
    evaluate(op);
    readnumber();  // the background argument is read and not used
    if (graphics.screenmode == 0) return errormode0();
    const int32_t fillcolour = toint32(fill);
    const bool temp = fillcolour != 32001;
    if (temp) temptools(fillcolour);
    // Without a border colour the fill stops at the fill colour itself, or at the foreground
    // colour when neither is given.
    uint32_t bordercolour = border != 32001 ? setrgbcolor(border) : temp ? setrgbcolor(fillcolour) : console.forergb;
    y <<= graphics.ymult;
    FloodFill(graphics.DChwnd, x, y, bordercolour);
    if (graphics.backflag == 1) FloodFill(graphics.bitmaphandle, x, y, bordercolour);
    if (temp) restoretools();
}

namespace {

// Colour numbers of the default palette's entries (the inverse of the
// drawing-colour table), for POINT without a logical palette.
constexpr int8_t defaultcolournumber[20] = {0, 4, 2, 6, 1, 5, 3, 7, 7, 7, 15, 8, 8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace

double rtfpoint(int token) {
    int x = toint16(readnumber());
    int y = toint16(readnumber());
    y <<= graphics.ymult;
    COLORREF c = GetPixel(graphics.DChwnd, x, y);
    if (c == CLR_INVALID) return -1;
    if (graphics.myhpalette) return GetNearestPaletteIndex(graphics.myhpalette, c);
    // Without a logical palette the pixel is looked up in the default
    // palette and reported as the colour number that draws it.
    UINT i = GetNearestPaletteIndex(GetStockPalette(DEFAULT_PALETTE), c);
    return i < 20 ? defaultcolournumber[i] : 0;
}

// Any selector other than 0 gives the row, shifted back to program rows: device row 101 with ymult
// 1 gives 50.
double rtfpoint1(int token) {
    int n = toint16(readnumber());
    POINT c = GetCurrentPosition(graphics.DChwnd);
    return n == 0 ? c.x : c.y >> graphics.ymult;
}
