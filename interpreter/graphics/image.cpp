// Graphics GET and PUT: a rectangle of the window into a numeric array as a
// 6-byte header and the device bitmap's bytes, and back with a raster
// operation.
//
// The array bounds the record: GET writes the header and as many pixel bytes
// as fit between the element and the end of its array; PUT draws only a
// record that lies wholly inside the array, and draws nothing otherwise.
#include <algorithm>

#include "core/core.h"
#include "graphics/common.h"

using namespace plat;

namespace {

char elembuf[stringbufsize];

// Reads the subscript block and the element reference; returns its kind and
// sets the element's byte position and the bytes from there to the end of
// its array (0 when the reference names no array).
int readelement(int op, int32_t& at, int32_t& room) {
    evaluate(op);
    operandlayout o = readoperand(elembuf);
    const int type = o.kind;
    const uint16_t number = o.number;
    at = isarraykind(type) ? o.element : -1;
    room = 0;
    if ((type == ksingleelem || type == kintelem) && number < maxarrays && at >= 0) {
        int64_t end = std::min<int64_t>(values.arrayindex[number].aend, int64_t(values.freespace.size()));
        room = int32_t(std::max<int64_t>(0, end - at));
    }
    return type;
}

// Bytes of a w x h device bitmap: 8 bits per pixel, rows padded to an even
// number of bytes, one plane.
int64_t imagebytes(int w, int h) { return (int64_t(w) + 1) / 2 * 2 * h; }

HDC imagecontext(HBITMAP bm) {
    HDC dc = CreateCompatibleDC(graphics.DChwnd);
    if (graphics.myhpalette) SelectPalette(dc, graphics.myhpalette, false);
    SelectObject(dc, bm);
    SelectObject(dc, graphics.mybrush);
    SetTextColor(dc, console.backrgb);
    SetMapMode(dc, GetMapMode(graphics.DChwnd));
    if (graphics.myhpalette) RealizePalette(dc);
    return dc;
}

}  // namespace

void rtgetg(int op) {
    uint8_t step1 = readbyte();
    int x1 = intarg(op);
    int y1 = intarg(op);
    uint8_t step2 = readbyte();
    int x2 = intarg(op);
    int y2 = intarg(op);
    int32_t at = 0, room = 0;
    int type = readelement(op, at, room);
    y1 <<= graphics.ymult;
    y2 <<= graphics.ymult;
    if (graphics.screenmode == 0) return displayrterror(errgraphicsmode);
    if (type != ksingleelem && type != kintelem) return displayrterror(errgetgarray);
    if (step1) moveboth(x1, y1);
    if (step2) {
        x2 += x1;
        y2 += y1;
    }
    // With doubled rows the last program row covers two device rows, so a
    // rectangle of n program rows is 2n device rows high.
    y2 += graphics.ymult;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    uint8_t* dest = values.freespace.data() + (room > 0 ? at : 0);
    if (room < 6) return;  // no room even for the header
    dest[0] = 0;
    dest[1] = 0;
    dest[2] = uint8_t(uint16_t(w) >> 8);
    dest[3] = uint8_t(w);
    dest[4] = uint8_t(uint16_t(h) >> 8);
    dest[5] = uint8_t(h);
    if (w <= 0 || h <= 0) return;
    // Only the rows that fit in the array are taken: the bytes are the same
    // as the first rows of the whole image, and a rectangle far larger than
    // its array costs no more than the array holds.
    const int64_t rowbytes = imagebytes(w, 1);
    const int rows = int(std::min<int64_t>(h, (room - 6 + rowbytes - 1) / rowbytes));
    if (rows <= 0) return;
    HBITMAP bm = CreateCompatibleBitmap(graphics.DChwnd, w, rows);
    if (!bm) return;
    HDC dc = imagecontext(bm);
    BitBlt(dc, 0, 0, w, rows, graphics.DChwnd, x1, y1, SRCCOPY);
    BITMAP info{};
    GetObject(bm, info);
    int64_t size = int64_t(info.bmWidthBytes) * info.bmHeight * std::max<int>(1, info.bmPlanes);
    GetBitmapBits(bm, long(std::min<int64_t>(size, room - 6)), dest + 6);
    DeleteDC(dc);
    DeleteObject(bm);
}

void rtputg(int op) {
    uint8_t step = readbyte();
    int x = intarg(op);
    int y = intarg(op);
    int32_t at = 0, room = 0;
    int type = readelement(op, at, room);
    uint8_t action = readbyte();
    y <<= graphics.ymult;
    if (graphics.screenmode == 0) return displayrterror(errgraphicsmode);
    if (type != ksingleelem && type != kintelem) return displayrterror(errputgarray);
    if (step) moveboth(x, y);
    if (room < 6) return;
    const uint8_t* src = values.freespace.data() + at;
    const int w = src[2] << 8 | src[3];
    const int h = src[4] << 8 | src[5];
    if (w == 0 || h == 0 || 6 + imagebytes(w, h) > room) return;
    HBITMAP bm = CreateCompatibleBitmap(graphics.DChwnd, w, h);
    if (!bm) return;
    BITMAP info{};
    GetObject(bm, info);
    int64_t size = int64_t(info.bmWidthBytes) * info.bmHeight * std::max<int>(1, info.bmPlanes);
    SetBitmapBits(bm, long(std::min<int64_t>(size, room - 6)), src + 6);
    HDC dc = imagecontext(bm);
    DWORD rop = action == 0 ? SRCCOPY : action == 1 ? NOTSRCCOPY : action == 2 ? SRCAND : action == 3 ? SRCPAINT : SRCINVERT;
    BitBlt(graphics.DChwnd, x, y, w, h, dc, 0, 0, rop);
    if (graphics.backflag == 1) BitBlt(graphics.bitmaphandle, x, y, w, h, dc, 0, 0, rop);
    DeleteDC(dc);
    DeleteObject(bm);
}
