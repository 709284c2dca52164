' Sieve of Eratosthenes: 20 passes over 8191 flags (the classic byte sieve).
DEFINT A-Z
DIM F(8191)
FOR P = 1 TO 20
  C = 0
  FOR I = 0 TO 8190: F(I) = 1: NEXT I
  FOR I = 0 TO 8190
    IF F(I) THEN
      Q = I + I + 3
      K = I + Q
      WHILE K <= 8190
        F(K) = 0
        K = K + Q
      WEND
      C = C + 1
    END IF
  NEXT I
NEXT P
PRINT C
