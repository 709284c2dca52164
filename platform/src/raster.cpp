// Ellipse spans and the border flood fill of the raster rules.
#include "raster.h"

#include <utility>
#include <vector>

namespace plat::raster {

ellipseshape::ellipseshape(long l, long t, long r, long bt)
    : cx((double(l) + double(r)) / 2), cy((double(t) + double(bt)) / 2), a((double(r) - double(l)) / 2),
      b((double(bt) - double(t)) / 2), top(t), bottom(bt) {}

void ellipseshape::span(long y, long& xa, long& xe) const {
    xa = xe = 0;
    if (y < top || y >= bottom || empty()) return;
    const double dy = (double(y) + 0.5 - cy) / b;
    const double q = 1.0 - dy * dy;
    if (q < 0) return;
    const double half = a * std::sqrt(q);
    // Pixel centres x + 0.5 within [cx - half, cx + half]; a tiny tolerance
    // keeps centres exactly on the curve inside.
    const double eps = 1e-9;
    xa = long(std::ceil(cx - half - 0.5 - eps));
    xe = long(std::floor(cx + half - 0.5 + eps)) + 1;
}

bool floodfill(uint8_t* px, int w, int h, int x, int y, uint8_t border, uint8_t fill) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const size_t width = size_t(w);
    if (px[size_t(y) * width + size_t(x)] == border) return false;
    // A pixel is visited once: seen marks it, so a fill colour equal to the
    // area's own colour cannot make the walk go round.
    std::vector<uint8_t> seen(width * size_t(h), 0);
    std::vector<std::pair<int, int>> work;
    work.emplace_back(x, y);
    while (!work.empty()) {
        auto [sx, sy] = work.back();
        work.pop_back();
        uint8_t* row = px + size_t(sy) * width;
        uint8_t* mark = seen.data() + size_t(sy) * width;
        if (mark[sx] || row[sx] == border) continue;
        int a = sx, e = sx;
        while (a > 0 && !mark[a - 1] && row[a - 1] != border) --a;
        while (e + 1 < w && !mark[e + 1] && row[e + 1] != border) ++e;
        for (int i = a; i <= e; ++i) {
            row[i] = fill;
            mark[i] = 1;
        }
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            const uint8_t* nrow = px + size_t(ny) * width;
            const uint8_t* nmark = seen.data() + size_t(ny) * width;
            bool inrun = false;
            for (int i = a; i <= e; ++i) {
                bool open = !nmark[i] && nrow[i] != border;
                if (open && !inrun) work.emplace_back(i, ny);
                inrun = open;
            }
        }
    }
    return true;
}

}  // namespace plat::raster
