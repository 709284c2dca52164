10 REM DEF FN used before its line, and redefined as the program runs
20 DEF FNA(X) = FNB(X) + 1
30 DEF FNB(X) = 2 * X
40 PRINT FNA(3)
50 DEF FNC(X) = X * 10
60 FOR I = 1 TO 2: PRINT FNC(I);: GOSUB 200: NEXT
70 PRINT FNC(5); FNA(FNC(1))
80 DEF FNS$(A$) = A$ + "!"
90 DEF FNT$(N) = STRING$(N, "*")
100 PRINT FNS$("HI"); FNT$(2); FNA(FNA(1))
110 END
200 DEF FNC(X) = X + 100
210 RETURN
