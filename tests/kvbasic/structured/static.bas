' STATIC: a STATIC variable keeps its value from call to call, an ordinary
' local starts at 0 or "" at every call; SUB ... STATIC keeps all locals.
DECLARE SUB Counter ()
DECLARE SUB Keeper ()
DECLARE FUNCTION NextId% (prefix$)
FOR i% = 1 TO 3
    Counter
NEXT i%
FOR i% = 1 TO 3
    Keeper
NEXT i%
PRINT NextId%("a"); NextId%("b"); NextId%("c")
PRINT "main's n:"; n; " main's s$: ["; s$; "]"
END

SUB Counter
    STATIC calls%
    fresh% = fresh% + 1
    calls% = calls% + 1
    PRINT "calls:"; calls%; " fresh:"; fresh%
END SUB

SUB Keeper STATIC
    n = n + 10
    s$ = s$ + "*"
    PRINT n; s$
END SUB

FUNCTION NextId% (prefix$)
    STATIC last%, seen$
    last% = last% + 1
    seen$ = seen$ + prefix$
    PRINT seen$;
    NextId% = last%
END FUNCTION
