10 REM Twin of static.bas: STATIC variables are globals of their own;
20 REM ordinary locals are cleared at the start of each subroutine.
30 FOR I% = 1 TO 3: GOSUB 1000: NEXT I%
40 FOR I% = 1 TO 3: GOSUB 1100: NEXT I%
50 P$ = "a": GOSUB 1200: A% = R%: P$ = "b": GOSUB 1200: B% = R%: P$ = "c": GOSUB 1200
60 PRINT A%; B%; R%
70 PRINT "main's n:"; N; " main's s$: ["; S$; "]"
80 END
1000 FRESH% = 0
1010 FRESH% = FRESH% + 1: NCALLS% = NCALLS% + 1
1020 PRINT "calls:"; NCALLS%; " fresh:"; FRESH%: RETURN
1100 KN = KN + 10: KS$ = KS$ + "*": PRINT KN; KS$: RETURN
1200 LAST% = LAST% + 1: SEEN$ = SEEN$ + P$: PRINT SEEN$;: R% = LAST%: RETURN
