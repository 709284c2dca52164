' Parameters: a variable or array element argument is written back on
' return, an expression or a parenthesized argument is a copy; array
' parameters name the caller's array; a FUNCTION may change its argument.
DECLARE SUB Twice (x%)
DECLARE SUB Swap2 (a$, b$)
DECLARE SUB Fill (t%(), n%)
DECLARE FUNCTION Bump% (v%)
DIM a%(5), b%(3)
x% = 5: Twice x%: PRINT "variable:"; x%
y% = 5: Twice (y%): PRINT "in parentheses:"; y%
z% = 5: Twice z% + 0: PRINT "expression:"; z%
a%(2) = 7: i% = 2: Twice a%(i%): PRINT "element:"; a%(2)
CALL Twice(a%(i% + 1)): PRINT "element 3:"; a%(3)
p$ = "left": q$ = "right": Swap2 p$, q$: PRINT p$; " "; q$
Fill a%(), 5: Fill b%(), 3
FOR i% = 0 TO 5: PRINT a%(i%);: NEXT i%: PRINT
FOR i% = 0 TO 3: PRINT b%(i%);: NEXT i%: PRINT
w% = 1
r% = Bump%(w%) + Bump%(w%)
PRINT "bumped twice:"; w%; " sum:"; r%
PRINT "copy:"; Bump%((w%)); w%
END

SUB Twice (x%)
    x% = x% * 2
END SUB

SUB Swap2 (a$, b$)
    t$ = a$: a$ = b$: b$ = t$
END SUB

SUB Fill (t%(), n%)
    FOR k% = 0 TO n%
        t%(k%) = k% * n%
    NEXT k%
    n% = -1
END SUB

FUNCTION Bump% (v%)
    v% = v% + 1
    Bump% = v% * 10
END FUNCTION
