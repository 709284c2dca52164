/* 100,000 printed lines. */
#include <stdio.h>
int main(void) {
    /* A long holds 100000 even where int has 16 bits. */
    for (long n = 1; n <= 100000; n++) printf("LINE %ld\n", n);
    return 0;
}
