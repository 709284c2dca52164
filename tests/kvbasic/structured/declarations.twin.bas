10 REM Twin of declarations.bas: constants written out, offsets of the
20 REM lower bound taken off by hand, the bounds kept in variables.
30 DIM SQ%(6)
40 NAM$ = "squares": TOTAL = 0
50 FOR I = -3 TO 3: N% = I: GOSUB 1000: SQ%(I + 3) = R%: TOTAL = TOTAL + SQ%(I + 3): NEXT I
60 PRINT NAM$; 7; "values from"; -3; "to"; 3; "total"; TOTAL
70 FOR I = -3 TO 3: PRINT SQ%(I + 3);: NEXT I
80 PRINT
90 N5% = 5
100 DIM TBL%(5, 2): UB1% = N5%: UB2% = 2
110 PRINT "redim:"; 1; UB1%; 0; UB2%
120 TBL%(N5%, 2) = 42
130 PRINT TBL%(5, 2)
140 DIM TBL2%(2, 1)
150 PRINT "again:"; 2; 1; TBL2%(2, 1)
160 FOR S% = 40 TO 100 STEP 30
170 SC% = S%: GOSUB 1100
180 IF G$ = "A" THEN PRINT S%; "excellent": GOTO 210
190 IF G$ = "B" OR G$ = "C" THEN PRINT S%; "fair": GOTO 210
200 PRINT S%; "poor"
210 NEXT S%
220 K% = 0
230 N% = K%: GOSUB 1000: IF R% < 30 THEN K% = K% + 1: GOTO 230
240 PRINT "first square of 30 or more:"; K%
250 K% = 10
260 K% = K% - 1: N% = K%: GOSUB 1000: IF R% >= 50 THEN 260
270 PRINT "last square below 50:"; K%
280 N% = 2: GOSUB 1000: IF R% > 5 THEN PRINT "no": GOTO 300
290 IF R% = 4 THEN PRINT "two squared is four"
300 END
1000 R% = N% * N%: RETURN
1100 IF SC% >= 90 THEN G$ = "A": RETURN
1110 IF SC% >= 60 THEN G$ = "C": RETURN
1120 G$ = "F": RETURN
