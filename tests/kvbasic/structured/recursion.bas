' Recursion: depth beyond the GOSUB stack, a FUNCTION that calls itself
' twice in one expression, mutual recursion and a FOR loop around the
' recursive call.
DECLARE FUNCTION SumTo% (n%)
DECLARE FUNCTION Fib% (n%)
DECLARE FUNCTION IsEven% (n%)
DECLARE FUNCTION IsOdd% (n%)
DECLARE SUB Perms (k%, n%)
DIM SHARED used%(5), pick%(5), count%
PRINT "sum to 200:"; SumTo%(200)
FOR i% = 0 TO 10
    PRINT Fib%(i%);
NEXT i%
PRINT
PRINT "17 odd:"; IsOdd%(17); " 10 even:"; IsEven%(10); " 7 even:"; IsEven%(7)
Perms 1, 3
PRINT "permutations:"; count%
IF Fib%(7) = 13 AND SumTo%(4) = 10 THEN PRINT "conditions call too"
n% = 0
WHILE SumTo%(n%) < 20
    n% = n% + 1
WEND
PRINT "first n with sum >= 20:"; n%
END

FUNCTION SumTo% (n%)
    IF n% = 0 THEN SumTo% = 0 ELSE SumTo% = n% + SumTo%(n% - 1)
END FUNCTION

FUNCTION Fib% (n%)
    IF n% < 2 THEN
        Fib% = n%
    ELSE
        Fib% = Fib%(n% - 1) + Fib%(n% - 2)
    END IF
END FUNCTION

FUNCTION IsEven% (n%)
    IF n% = 0 THEN IsEven% = -1 ELSE IsEven% = IsOdd%(n% - 1)
END FUNCTION

FUNCTION IsOdd% (n%)
    IF n% = 0 THEN IsOdd% = 0 ELSE IsOdd% = IsEven%(n% - 1)
END FUNCTION

SUB Perms (k%, n%)
    IF k% > n% THEN
        FOR j% = 1 TO n%
            PRINT pick%(j%);
        NEXT j%
        PRINT
        count% = count% + 1
        EXIT SUB
    END IF
    FOR c% = 1 TO n%
        IF used%(c%) = 0 THEN
            used%(c%) = -1
            pick%(k%) = c%
            Perms k% + 1, n%
            used%(c%) = 0
        END IF
    NEXT c%
END SUB
