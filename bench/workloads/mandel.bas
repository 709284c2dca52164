' Text-mode Mandelbrot in single precision: 79 x 25 cells, at most 200
' iterations a cell, drawn ten times.
DEFINT I-N
FOR P = 1 TO 10
  FOR Y = -12 TO 12
    L$ = ""
    FOR X = -39 TO 39
      CR! = X / 30 - .6: CI! = Y / 12
      ZR! = 0: ZI! = 0: N = 0
      WHILE N < 200 AND ZR! * ZR! + ZI! * ZI! < 4
        T! = ZR! * ZR! - ZI! * ZI! + CR!
        ZI! = 2 * ZR! * ZI! + CI!
        ZR! = T!
        N = N + 1
      WEND
      IF N = 200 THEN L$ = L$ + "@" ELSE L$ = L$ + CHR$(32 + N MOD 16)
    NEXT X
    PRINT L$
  NEXT Y
NEXT P
