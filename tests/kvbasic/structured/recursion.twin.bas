10 REM Twin of recursion.bas: the same computations with GOSUB, global
20 REM variables and explicit stacks S%() (values) and SP% (its top).
30 DIM S%(2000), USED%(5), PICK%(5)
40 SP% = 0: COUNT% = 0
50 N% = 200: GOSUB 1000: PRINT "sum to 200:"; R%
60 FOR I% = 0 TO 10: N% = I%: GOSUB 2000: PRINT R%;: NEXT I%
70 PRINT
80 N% = 17: GOSUB 3100: A% = R%: N% = 10: GOSUB 3000: B% = R%: N% = 7: GOSUB 3000
90 PRINT "17 odd:"; A%; " 10 even:"; B%; " 7 even:"; R%
100 K% = 1: NN% = 3: GOSUB 4000
110 PRINT "permutations:"; COUNT%
120 N% = 7: GOSUB 2000: A% = R%: N% = 4: GOSUB 1000
130 IF A% = 13 AND R% = 10 THEN PRINT "conditions call too"
140 M% = 0
150 N% = M%: GOSUB 1000: IF R% < 20 THEN M% = M% + 1: GOTO 150
160 PRINT "first n with sum >= 20:"; M%
170 END
1000 REM SUMTO: R% = N% + SUMTO(N% - 1)
1010 IF N% = 0 THEN R% = 0: RETURN
1020 SP% = SP% + 1: S%(SP%) = N%
1030 N% = N% - 1: GOSUB 1100
1040 N% = S%(SP%): SP% = SP% - 1: R% = N% + R%: RETURN
1100 REM the recursion of SUMTO without GOSUB depth: a loop that counts down
1110 T% = 0
1120 IF N% = 0 THEN R% = T%: GOTO 1140
1130 T% = T% + N%: N% = N% - 1: GOTO 1120
1140 RETURN
2000 REM FIB: R% = FIB(N%-1) + FIB(N%-2), the stack holds N% and the first value
2010 IF N% < 2 THEN R% = N%: RETURN
2020 SP% = SP% + 1: S%(SP%) = N%
2030 N% = N% - 1: GOSUB 2000
2040 SP% = SP% + 1: S%(SP%) = R%
2050 N% = S%(SP% - 1) - 2: GOSUB 2000
2060 R% = S%(SP%) + R%: SP% = SP% - 2: RETURN
3000 REM ISEVEN
3010 IF N% = 0 THEN R% = -1: RETURN
3020 N% = N% - 1: GOSUB 3100: RETURN
3100 REM ISODD
3110 IF N% = 0 THEN R% = 0: RETURN
3120 N% = N% - 1: GOSUB 3000: RETURN
4000 REM PERMS K%, NN%: the stack holds K% and the loop value C%
4010 IF K% <= NN% THEN 4060
4020 FOR J% = 1 TO NN%: PRINT PICK%(J%);: NEXT J%
4030 PRINT
4040 COUNT% = COUNT% + 1
4050 RETURN
4060 C% = 1
4070 IF C% > NN% THEN RETURN
4080 IF USED%(C%) <> 0 THEN 4130
4090 USED%(C%) = -1: PICK%(K%) = C%
4100 SP% = SP% + 1: S%(SP%) = K%: SP% = SP% + 1: S%(SP%) = C%
4110 K% = K% + 1: GOSUB 4000
4120 C% = S%(SP%): K% = S%(SP% - 1): SP% = SP% - 2: USED%(C%) = 0
4130 C% = C% + 1: GOTO 4070
