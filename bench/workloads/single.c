/* FOR I = 1 TO 3000: FOR J = 1 TO 1000: X! = X! + I * 0.5 (X kept in memory). */
int main(void) {
    static volatile float x;
    for (short i = 1; i <= 3000; i++)
        for (short j = 1; j <= 1000; j++) x = (float)(x + i * 0.5);
    return 0;
}
