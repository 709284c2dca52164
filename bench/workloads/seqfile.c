/* Sequential file: 100,000 lines written and read back. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(void) {
    FILE* f = fopen("seqbench.txt", "w");
    if (!f) return 1;
    for (long i = 1; i <= 100000; i++) fprintf(f, " %ld ,record\r\n", i);
    fclose(f);
    f = fopen("seqbench.txt", "r");
    if (!f) return 1;
    char line[256], a[256] = "";
    long t = 0, n = 0;
    while (fgets(line, sizeof line, f)) {
        char* end;
        n = strtol(line, &end, 10);
        t++;
        /* For " 7 ,record" strtol stops at the space after 7, and the search for the comma goes on
           from there. The copy then loses its line ending, leaving "record" to be printed at the
           end. */
        char* comma = strchr(end, ',');
        if (comma) {
            strcpy(a, comma + 1);
            a[strcspn(a, "\r\n")] = 0;
        }
    }
    fclose(f);
    remove("seqbench.txt");
    printf("%ld %ld %s\n", t, n, a);
    return 0;
}
