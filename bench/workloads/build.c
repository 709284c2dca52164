/* String builder: 100,000 passes of a concatenation, a search and a cut. */
#include <stdio.h>
#include <string.h>
int main(void) {
    static char s[4096];
    size_t len = 0;
    long n = 0;
    int c = 0;
    for (long i = 1; i <= 100000; i++) {
        if (++c == 26) c = 0;
        s[len++] = (char)(65 + c);
        s[len] = 0;
        char* f = strstr(s, "XYZ");
        long p = f ? f - s + 1 : 0;
        if (p > 0) {
            /* p counts from 1, so p + 2 is the offset just past the match. The first hit comes
               with B to Z, 25 characters: p = 23, from = 25, and nothing is kept. */
            size_t from = (size_t)p + 2, keep = len > from ? len - from : 0;
            if (keep > 20) keep = 20;
            memmove(s, s + from, keep);
            len = keep;
            s[len] = 0;
        }
        n += p;
    }
    printf("%zu %ld\n", len, n);
    return 0;
}
