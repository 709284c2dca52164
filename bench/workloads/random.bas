' Random-access file: 50,000 PUTs and 50,000 GETs of 32-byte records spread
' over 1,000 record numbers.
DEFINT R
DEFLNG J
DEFLNG T
OPEN "rndbench.dat" FOR RANDOM AS #1 LEN = 32
FIELD #1, 8 AS N$, 24 AS D$
FOR J = 1 TO 50
  FOR R = 1 TO 1000
    LSET N$ = STR$(R)
    LSET D$ = "record"
    PUT #1, R
  NEXT R
NEXT J
FOR J = 1 TO 50000
  R = R + 7: IF R > 1000 THEN R = R - 1000
  GET #1, R
  T = T + VAL(N$)
NEXT J
CLOSE #1
KILL "rndbench.dat"
PRINT T
