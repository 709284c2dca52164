' String builder: 100,000 passes of a concatenation, an INSTR search and
' a MID$ cut.
DEFLNG I, N
DEFINT C, P
FOR I = 1 TO 100000
  C = C + 1: IF C = 26 THEN C = 0
  S$ = S$ + CHR$(65 + C)
  P = INSTR(S$, "XYZ")
  IF P > 0 THEN S$ = MID$(S$, P + 3, 20)
  N = N + P
NEXT I
PRINT LEN(S$); N
