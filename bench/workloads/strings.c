/* S$ = LEFT$(CHR$(65 + I - (I \ 26) * 26) + S$, 40), 200,000 times. */
#include <stdio.h>
#include <string.h>
int main(void) {
    char s[64] = "", t[64];
    for (long i = 1; i <= 200000; i++) {
        t[0] = (char)(65 + i - (i / 26) * 26);
        size_t n = strlen(s);
        /* Keeping 39 old characters behind the new one caps the string at 40; n + 2 below includes
           the terminator. */
        if (n > 39) n = 39;
        memcpy(t + 1, s, n);
        t[n + 1] = 0;
        memcpy(s, t, n + 2);
    }
    return s[0] == 0;
}
