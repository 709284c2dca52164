/* Random-access file: 50,000 writes and 50,000 reads of 32-byte records
   spread over 1,000 record numbers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(void) {
    FILE* f = fopen("rndbench.dat", "w+b");
    if (!f) return 1;
    char rec[40];
    for (int j = 1; j <= 50; j++)
        for (long r = 1; r <= 1000; r++) {
            char num[16];
            snprintf(num, sizeof num, " %ld", r);
            /* The padding makes exactly 32 characters, 8 for the number and 24 for the text. */
            snprintf(rec, sizeof rec, "%-8s%-24s", num, "record");
            fseek(f, (r - 1) * 32, SEEK_SET);
            fwrite(rec, 1, 32, f);
        }
    long t = 0, r = 1001;
    for (long j = 1; j <= 50000; j++) {
        r += 7;
        /* From 1001 the first read is record 8, then 15; as 7 and 1000 share no factor, 1000 reads
           visit each record once. */
        if (r > 1000) r -= 1000;
        fseek(f, (r - 1) * 32, SEEK_SET);
        if (fread(rec, 1, 32, f) != 32) return 1;
        /* Ends the text after the number field. */
        rec[8] = 0;
        t += strtol(rec, NULL, 10);
    }
    fclose(f);
    remove("rndbench.dat");
    printf("%ld\n", t);
    return 0;
}
