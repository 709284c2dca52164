/* Graphics fill into a 640 x 480 bitmap: 30 rounds of a filled box, a row
   of points, a circle (midpoint algorithm) and a flood fill inside it
   (scan lines with a stack). */
#include <stdio.h>
#include <string.h>
enum { W = 640, H = 480 };
static unsigned char px[W * H];
static int stack[2 * W * H];
static void pset(int x, int y, int c) { if (x >= 0 && x < W && y >= 0 && y < H) px[y * W + x] = (unsigned char)c; }
static void circle(int cx, int cy, int r, int c) {
    int x = r, y = 0, d = 1 - r;
    while (x >= y) {
        pset(cx + x, cy + y, c); pset(cx - x, cy + y, c); pset(cx + x, cy - y, c); pset(cx - x, cy - y, c);
        pset(cx + y, cy + x, c); pset(cx - y, cy + x, c); pset(cx + y, cy - x, c); pset(cx - y, cy - x, c);
        y++;
        /* The sign of d tells whether the midpoint between the two candidate pixels is inside the
           circle; x steps inwards only when it is not. */
        if (d < 0) d += 2 * y + 1; else { x--; d += 2 * (y - x) + 1; }
    }
}
static int open(int o, int fill, int border) { return px[o] != border && px[o] != fill; }
/* Seeds are pushed x first, so y is popped first. A seed may have been filled through another span
   since it was pushed, hence the second test after popping. */
static void paint(int sx, int sy, int fill, int border) {
    int n = 0;
    stack[n++] = sx; stack[n++] = sy;
    while (n > 0) {
        int y = stack[--n], x = stack[--n], o = y * W;
        if (!open(o + x, fill, border)) continue;
        int l = x, r = x;
        while (l > 0 && open(o + l - 1, fill, border)) l--;
        while (r < W - 1 && open(o + r + 1, fill, border)) r++;
        memset(px + o + l, fill, (size_t)(r - l + 1));
        for (int ny = y - 1; ny <= y + 1; ny += 2) {
            if (ny < 0 || ny >= H) continue;
            int inspan = 0;
            for (int i = l; i <= r; i++) {
                int op = open(ny * W + i, fill, border);
                /* Only the first pixel of each open run becomes a seed: open pixels at 3, 4, 5, 8
                   and 9 push 3 and 8. */
                if (op && !inspan) { stack[n++] = i; stack[n++] = ny; }
                inspan = op;
            }
        }
    }
}
int main(void) {
    for (int r = 1; r <= 30; r++) {
        /* The background alternates between 9 and 1, which differ from fill 2 and border 14, so
           every round has a full disc to paint. */
        memset(px, (r % 2) * 8 + 1, sizeof px);
        for (int x = 0; x < W; x += 2) pset(x, r, 15);
        circle(320, 240, 100 + r, 14);
        paint(320, 240, 2, 14);
    }
    printf("%d\n", px[240 * W + 320]);
    return 0;
}
