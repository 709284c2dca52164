// The pixel rules of the line and shape operations, independent of device
// contexts: which pixels a one-pixel line, a rectangle, an ellipse or an arc
// covers, and the border flood fill. The callers plot through functors that
// apply the pen, brush and raster operation; every functor call is already
// clipped to the w x h surface.
//
// Coordinates are longs bounded by the callers (see coordlimit), so no walk
// runs longer than a few million steps whatever a program passes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace plat::raster {

// Coordinates beyond this are clamped by the layer before drawing.
inline constexpr long coordlimit = 1L << 20;
inline long bound(long v) { return std::clamp(v, -coordlimit, coordlimit); }

// A one-pixel line from (x0, y0) up to, not including, (x1, y1): a
// Bresenham walk from the start point along the major axis, stepping the
// minor axis when the error term is positive. A tie (the ideal line passing
// exactly between two pixels) keeps the minor coordinate, so a line and its
// reverse can differ by one pixel.
template <class Plot>
void line(long x0, long y0, long x1, long y1, int w, int h, Plot&& plot) {
    const long dx = std::labs(x1 - x0), dy = std::labs(y1 - y0);
    const long sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    // Wholly on one side of the surface: nothing to plot.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h)) return;
    long x = x0, y = y0;
    auto inside = [&](long px, long py) { return px >= 0 && py >= 0 && px < w && py < h; };
    if (dx >= dy) {
        long e = 2 * dy - dx;
        for (long i = 0; i < dx; ++i) {
            if (inside(x, y)) plot(int(x), int(y));
            if (e > 0) {
                y += sy;
                e -= 2 * dx;
            }
            e += 2 * dy;
            x += sx;
            if ((sx > 0 && x >= w) || (sx < 0 && x < 0)) break;  // leaving the surface for good
        }
    } else {
        long e = 2 * dx - dy;
        for (long i = 0; i < dy; ++i) {
            if (inside(x, y)) plot(int(x), int(y));
            if (e > 0) {
                x += sx;
                e -= 2 * dy;
            }
            e += 2 * dx;
            y += sy;
            if ((sy > 0 && y >= h) || (sy < 0 && y < 0)) break;
        }
    }
}

// A rectangle covering [l, r) x [t, b): the outermost ring of pixels with the
// pen, the rest with the brush. Without a pen the brush covers
// [l, r - 1) x [t, b - 1), one pixel less on the right and bottom.
// fill(y, xa, xe) paints [xa, xe) of row y.
template <class Plot, class Fill>
void rectangle(long l, long t, long r, long b, int w, int h, bool pen, bool brush, Plot&& plot, Fill&& fill) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    auto fillrect = [&](long fl, long ft, long fr, long fb) {
        fl = std::max(fl, 0L);
        ft = std::max(ft, 0L);
        fr = std::min(fr, long(w));
        fb = std::min(fb, long(h));
        if (fl >= fr) return;
        for (long y = ft; y < fb; ++y) fill(int(y), int(fl), int(fr));
    };
    if (!pen) {
        if (brush) fillrect(l, t, r - 1, b - 1);
        return;
    }
    if (r - l < 1 || b - t < 1) return;
    if (brush) fillrect(l + 1, t + 1, r - 1, b - 1);
    auto dot = [&](long x, long y) {
        if (x >= 0 && y >= 0 && x < w && y < h) plot(int(x), int(y));
    };
    const long xa = std::max(l, -1L), xe = std::min(r, long(w) + 1);
    for (long x = xa; x < xe; ++x) {
        dot(x, t);
        if (b - 1 > t) dot(x, b - 1);
    }
    const long ya = std::max(t + 1, -1L), ye = std::min(b - 1, long(h) + 1);
    for (long y = ya; y < ye; ++y) {
        dot(l, y);
        if (r - 1 > l) dot(r - 1, y);
    }
}

// The ellipse inscribed in the box [l, r) x [t, b): a pixel belongs to it
// when its centre lies inside the ellipse through the box's edges.
struct ellipseshape {
    double cx = 0, cy = 0, a = 0, b = 0;
    long top = 0, bottom = 0;
    ellipseshape(long l, long t, long r, long bt);
    bool empty() const { return a <= 0 || b <= 0; }
    // Pixels [xa, xe) of row y; xa >= xe when the row is outside.
    void span(long y, long& xa, long& xe) const;
};

// The outline of the shape (pixels of it with a 4-neighbour outside it),
// row by row: outline(y, xa, xe) gets each run [xa, xe) of outline pixels in
// the surface; interior(y, xa, xe) each run of the rest.
template <class Outline, class Interior>
void ellipserows(const ellipseshape& s, int w, int h, Outline&& outline, Interior&& interior) {
    if (s.empty()) return;
    const long y0 = std::max(s.top, 0L), y1 = std::min(s.bottom, long(h));
    for (long y = y0; y < y1; ++y) {
        long a, e, ua, ue, da, de;
        s.span(y, a, e);
        if (a >= e) continue;
        s.span(y - 1, ua, ue);
        s.span(y + 1, da, de);
        // Interior pixels have all four neighbours in the shape.
        long ia = a + 1, ie = e - 1;
        if (ua >= ue || da >= de) {
            ia = ie = a;  // the top and bottom rows are all outline
        } else {
            ia = std::max({ia, ua, da});
            ie = std::min({ie, ue, de});
        }
        auto emit = [&](auto& f, long from, long to) {
            from = std::max(from, 0L);
            to = std::min(to, long(w));
            if (from < to) f(int(y), int(from), int(to));
        };
        if (ia >= ie) {
            emit(outline, a, e);
        } else {
            emit(outline, a, ia);
            emit(interior, ia, ie);
            emit(outline, ie, e);
        }
    }
}

// The arc of the ellipse in the box, counter-clockwise on the screen from the
// ray through (xs, ys) to the ray through (xe, ye); two rays in the same
// direction give the whole ellipse.
template <class Plot>
void arc(long l, long t, long r, long b, long xs, long ys, long xe, long ye, int w, int h, Plot&& plot) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    ellipseshape s(l, t, r, b);
    const double sx = double(xs) - s.cx, sy = s.cy - double(ys);
    const double ex = double(xe) - s.cx, ey = s.cy - double(ye);
    const bool whole = sx * ey - sy * ex == 0 && sx * ex + sy * ey >= 0;
    const double twopi = 6.283185307179586;
    const double a0 = std::atan2(sy, sx);
    double sweep = std::atan2(ey, ex) - a0;
    while (sweep < 0) sweep += twopi;
    auto onarc = [&](int x, int y) {
        if (whole) return true;
        double off = std::atan2(s.cy - (y + 0.5), (x + 0.5) - s.cx) - a0;
        while (off < 0) off += twopi;
        return off <= sweep;
    };
    ellipserows(
        s, w, h,
        [&](int y, int xa, int xe2) {
            for (int x = xa; x < xe2; ++x)
                if (onarc(x, y)) plot(x, y);
        },
        [](int, int, int) {});
}

// Fills the four-connected area around (x, y) whose pixels are not of the
// border index with the fill index, by runs from an explicit work list.
// False when (x, y) is outside the surface or a border pixel.
bool floodfill(uint8_t* px, int w, int h, int x, int y, uint8_t border, uint8_t fill);

}  // namespace plat::raster
