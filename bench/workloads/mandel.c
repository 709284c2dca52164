/* Text-mode Mandelbrot in single precision: 79 x 25 cells, at most 200
   iterations a cell, drawn ten times. */
#include <stdio.h>
int main(void) {
    for (int p = 1; p <= 10; p++)
        for (int y = -12; y <= 12; y++) {
            char l[80];
            int o = 0;
            for (int x = -39; x <= 39; x++) {
                float cr = x / 30.0f - 0.6f, ci = y / 12.0f, zr = 0, zi = 0;
                int n = 0;
                while (n < 200 && zr * zr + zi * zi < 4) {
                    float t = zr * zr - zi * zi + cr;
                    zi = 2 * zr * zi + ci;
                    zr = t;
                    n++;
                }
                l[o++] = n == 200 ? '@' : (char)(32 + n % 16);
            }
            l[o] = 0;
            puts(l);
        }
    return 0;
}
