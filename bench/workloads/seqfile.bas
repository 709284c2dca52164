' Sequential file: 100,000 lines written with PRINT # and read back with
' INPUT #.
DEFLNG I, N, T
OPEN "seqbench.txt" FOR OUTPUT AS #1
FOR I = 1 TO 100000
  PRINT #1, I; ",record"
NEXT I
CLOSE #1
OPEN "seqbench.txt" FOR INPUT AS #1
WHILE NOT EOF(1)
  INPUT #1, N, A$
  T = T + 1
WEND
CLOSE #1
KILL "seqbench.txt"
PRINT T; N; A$
