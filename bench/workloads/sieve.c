/* Sieve of Eratosthenes: 20 passes over 8191 flags (the classic byte sieve). */
#include <stdio.h>
static volatile short f[8192];
int main(void) {
    int c = 0;
    for (int p = 1; p <= 20; p++) {
        c = 0;
        for (int i = 0; i <= 8190; i++) f[i] = 1;
        for (int i = 0; i <= 8190; i++)
            if (f[i]) {
                int q = i + i + 3;
                for (int k = i + q; k <= 8190; k += q) f[k] = 0;
                c++;
            }
    }
    printf("%d\n", c);
    return 0;
}
