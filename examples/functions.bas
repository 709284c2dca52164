' Built-in functions and READ: today's date and time, a few random numbers,
' string functions, and the items of two DATA statements.
'$TITLE: "Functions"
PRINT "Today is "; DATE$; " at "; TIME$
PRINT "Seconds since midnight:"; TIMER
RANDOMIZE
FOR I% = 1 TO 3
    PRINT "Die:"; INT(RND * 6 + 1)
NEXT
W$ = "functions"
PRINT UCASE$(W$)
PRINT MID$(W$, 2, 4)
PRINT INSTR(W$, "ion")
PRINT STR$(3.14)
PRINT STRING$(9, "=")
FOR I% = 1 TO 4
    READ A$
    PRINT "Item: "; A$
NEXT
END
DATA apple, banana
DATA "cherry, ripe", damson
