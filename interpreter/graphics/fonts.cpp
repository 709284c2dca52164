// The font table: the graphics font of the fixed modes, CREATEFONT,
// SELECTFONT and the functions that report on the selected font.
#include <cstring>

#include "console/console.h"
#include "core/core.h"
#include "graphics/common.h"
#include "core/pump.h"

using namespace plat;

namespace {

// A font replaced by CREATEFONT while still selected into the window: the
// window goes on drawing with it, and it is deleted as soon as another font
// is selected. It belongs to the window context of its run (a later run in
// the same process has another one and forgets it).
HFONT orphan = nullptr;
HDC orphandc = nullptr;

void releaseorphan() {
    if (orphan && orphandc != graphics.DChwnd) orphan = nullptr;
    if (orphan && DeleteObject(orphan)) orphan = nullptr;
}

void releasefont(HFONT f) {
    if (!f || DeleteObject(f)) return;
    releaseorphan();
    if (orphan) return;  // at most one font waits; the older one is still in use
    orphan = f;
    orphandc = graphics.DChwnd;
}

void loadgraphicsfont(int height) {
    HFONT f = CreateFont(height, 8, 0, 0, 400, 0, 0, 0, OEM_CHARSET, 0, 0, DRAFT_QUALITY, FIXED_PITCH,
                         height == 14 ? FACE_8X14 : FACE_8X8);
    graphics.basicfonta[0] = f;
    SelectObject(graphics.DChwnd, f);
}

}  // namespace

void makegraphicsfont(int height) {
    if (graphics.basicfonta[0]) {
        SelectObject(graphics.DChwnd, GetStockFont(SYSTEM_FIXED_FONT));
        releasefont(graphics.basicfonta[0]);
        graphics.basicfonta[0] = nullptr;
    }
    // The graphics fonts are part of the embedded font set, so there is no
    // font file to register.
    loadgraphicsfont(height);
    TEXTMETRIC tm{};
    GetTextMetrics(graphics.DChwnd, tm);
    if (tm.tmAveCharWidth != 8) {
        for (int i = 0; i < 50; ++i) {
            core.messagecheckcount = 100;
            messagecheck();
        }
        SelectObject(graphics.DChwnd, GetStockFont(SYSTEM_FIXED_FONT));
        releasefont(graphics.basicfonta[0]);
        loadgraphicsfont(height);
        GetTextMetrics(graphics.DChwnd, tm);
    }
    console.charysize = int16_t(tm.tmHeight);
    console.charxsize = int16_t(tm.tmAveCharWidth);
}

void rtcreatefont(int op) {
    int v[14];
    for (int& a : v) a = intarg(op);
    evaluate(op);
    static char face[stringbufsize];
    int32_t facelen = 0;
    getstringresult(face, &facelen);
    if (graphics.screenmode != 1000) return displayrterror(errgraphicsmode);
    const int n = v[0];
    if (n < 1 || n > graphics.topfont) return displayrterror(errfontnumber);
    // Face names longer than the platform's limit are cut to it.
    char name[LF_FACESIZE];
    size_t len = std::min<size_t>(size_t(facelen > 0 ? facelen : 0), LF_FACESIZE - 1);
    std::memcpy(name, face, len);
    name[len] = 0;
    HFONT f = CreateFont(v[1], v[2], v[3], v[4], v[5], BYTE(v[6]), BYTE(v[7]), BYTE(v[8]), BYTE(v[9]), BYTE(v[10]),
                         BYTE(v[11]), BYTE(v[12]), BYTE(v[13]), name);
    if (!f) return displayrterror(errcreatefont);
    releasefont(graphics.basicfonta[n]);
    graphics.basicfonta[n] = f;
}

void rtselectfont(int op) {
    int n = intarg(op);
    if (graphics.screenmode != 1000) return;
    if (n < 0 || n > graphics.topfont) return displayrterror(errfontnumber);
    if (!graphics.basicfonta[n]) return displayrterror(errnofont);
    graphics.fontindex = int16_t(n);
    SelectObject(graphics.DChwnd, graphics.basicfonta[n]);
    releaseorphan();
    TEXTMETRIC tm{};
    GetTextMetrics(graphics.DChwnd, tm);
    console.charysize = int16_t(tm.tmHeight);
    console.charxsize = int16_t(tm.tmAveCharWidth);
    CreateCaret(graphics.savehWnd, true, console.charxsize, console.charysize);
}

double rtffont(int token) {
    int n = toint16(readnumber());
    TEXTMETRIC tm{};
    GetTextMetrics(graphics.DChwnd, tm);
    switch (n) {
        case 1: return tm.tmHeight >> graphics.ymult;
        case 2: return tm.tmAscent >> graphics.ymult;
        case 3: return tm.tmDescent;
        case 4: return tm.tmInternalLeading;
        case 5: return tm.tmExternalLeading;
        case 6: return tm.tmAveCharWidth;
        case 7: return tm.tmMaxCharWidth;
        case 8: return tm.tmWeight;
        case 9: return tm.tmItalic;
        case 10: return tm.tmUnderlined;
        case 11: return tm.tmStruckOut;
        case 12: return tm.tmFirstChar;
        case 13: return tm.tmLastChar;
        case 14: return tm.tmDefaultChar;
        case 15: return tm.tmBreakChar;
        case 16: return tm.tmPitchAndFamily;
        case 17: return tm.tmCharSet;
        case 18: return tm.tmOverhang;
        case 19: return tm.tmDigitizedAspectX;
        case 20: return tm.tmDigitizedAspectY;
        default: return 0;
    }
}

int32_t rtffontd(int token, char* buf) {
    readnumber();  // read and not used
    int n = GetTextFace(graphics.DChwnd, 128, buf);
    if (n < 0) n = 0;
    buf[n] = 0;
    return n;
}
