10 REM Twin of byref.bas: each parameter is a global that the caller
20 REM sets before GOSUB and copies back after it where it passed a variable.
30 DIM A%(5), B%(3), T%(5)
40 X% = 5: PX% = X%: GOSUB 1000: X% = PX%: PRINT "variable:"; X%
50 Y% = 5: PX% = Y%: GOSUB 1000: PRINT "in parentheses:"; Y%
60 Z% = 5: PX% = Z% + 0: GOSUB 1000: PRINT "expression:"; Z%
70 A%(2) = 7: I% = 2: PX% = A%(I%): GOSUB 1000: A%(I%) = PX%: PRINT "element:"; A%(2)
80 S% = I% + 1: PX% = A%(S%): GOSUB 1000: A%(S%) = PX%: PRINT "element 3:"; A%(3)
90 P$ = "left": Q$ = "right": PA$ = P$: PB$ = Q$: GOSUB 1100: P$ = PA$: Q$ = PB$: PRINT P$; " "; Q$
100 N% = 5: GOSUB 1200: FOR K% = 0 TO 5: A%(K%) = T%(K%): NEXT K%
110 N% = 3: GOSUB 1200: FOR K% = 0 TO 3: B%(K%) = T%(K%): NEXT K%
120 FOR I% = 0 TO 5: PRINT A%(I%);: NEXT I%: PRINT
130 FOR I% = 0 TO 3: PRINT B%(I%);: NEXT I%: PRINT
140 W% = 1
150 V% = W%: GOSUB 1300: W% = V%: R1% = R%
160 V% = W%: GOSUB 1300: W% = V%: R% = R1% + R%
170 PRINT "bumped twice:"; W%; " sum:"; R%
180 V% = W%: GOSUB 1300: PRINT "copy:"; R%; W%
190 END
1000 PX% = PX% * 2: RETURN
1100 T$ = PA$: PA$ = PB$: PB$ = T$: RETURN
1200 FOR K% = 0 TO N%: T%(K%) = K% * N%: NEXT K%: N% = -1: RETURN
1300 V% = V% + 1: R% = V% * 10: RETURN
