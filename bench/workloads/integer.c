/* FOR I = 1 TO 3000: FOR J = 1 TO 1000: K = (I + J) AND 255 (K kept in memory). */
int main(void) {
    static volatile short k;
    for (short i = 1; i <= 3000; i++)
        for (short j = 1; j <= 1000; j++) k = (short)((i + j) & 255);
    return 0;
}
