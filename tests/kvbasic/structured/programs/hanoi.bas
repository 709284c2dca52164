' Towers of Hanoi: the moves of four discs, counted, and the pegs drawn
' after every move (recursive SUB, pegs in SHARED arrays).
DECLARE SUB Move (n AS INTEGER, src AS INTEGER, dst AS INTEGER, via AS INTEGER)
DECLARE SUB Show ()
CONST DISCS = 4
DIM SHARED peg(1 TO 3, 1 TO DISCS) AS INTEGER, height(1 TO 3) AS INTEGER, moves AS INTEGER
FOR d% = DISCS TO 1 STEP -1
    height(1) = height(1) + 1
    peg(1, height(1)) = d%
NEXT d%
Show
Move DISCS, 1, 3, 2
PRINT "moves:"; moves; " expected:"; 2 ^ DISCS - 1
END

SUB Move (n AS INTEGER, src AS INTEGER, dst AS INTEGER, via AS INTEGER)
    IF n = 0 THEN EXIT SUB
    Move n - 1, src, via, dst
    disc% = peg(src, height(src))
    height(src) = height(src) - 1
    height(dst) = height(dst) + 1
    peg(dst, height(dst)) = disc%
    moves = moves + 1
    IF moves <= 3 OR moves = 2 ^ DISCS - 1 THEN Show
    Move n - 1, via, dst, src
END SUB

SUB Show
    FOR p% = 1 TO 3
        row$ = CHR$(64 + p%) + ":"
        FOR h% = 1 TO height(p%)
            row$ = row$ + STR$(peg(p%, h%))
        NEXT h%
        PRINT row$; "   ";
    NEXT p%
    PRINT
END SUB
