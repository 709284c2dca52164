10 REM HEX$ AND OCT$: A TABLE OF CODES
20 PRINT HEX$(255); " "; HEX$(0); " "; HEX$(-1); " "; HEX$(4096.6); " "; OCT$(8); " "; OCT$(-2); " "; HEX$(40000)
30 FOR I = 0 TO 20 STEP 5: PRINT HEX$(I * 7); "/"; OCT$(I * 7); " ";: NEXT: PRINT
40 FOR C = 65 TO 70: PRINT CHR$(C); "="; HEX$(C); " ";: NEXT: PRINT
