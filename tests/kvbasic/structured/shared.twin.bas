10 REM Twin of shared.bas: shared names are plain globals, locals are
20 REM globals of their own names.
30 DIM HISTORY(10)
40 COUNT% = 0: LABEL$ = "main"
50 AMOUNT = 100: GOSUB 1000
60 AMOUNT = 250: GOSUB 1000
70 GOSUB 1100
80 GOSUB 1200
90 PRINT "total:"; R; " count:"; COUNT%; " label$: "; LABEL$
100 END
1000 COUNT% = COUNT% + 1: BALANCE = BALANCE + AMOUNT: HISTORY(COUNT%) = AMOUNT
1010 DLABEL$ = "changed in Deposit": RETURN
1100 PRINT LABEL$; ":"; COUNT%; "deposits, balance"; BALANCE
1110 FOR I = 1 TO COUNT%: PRINT HISTORY(I);: NEXT I: PRINT : RETURN
1200 T = 0: FOR I = 1 TO 10: T = T + HISTORY(I): NEXT I: R = T: RETURN
