' Quicksort of numbers and of names: recursive SUBs over array parameters,
' one copy of the code for each array passed.
DECLARE SUB QSort (a() AS INTEGER, lo AS INTEGER, hi AS INTEGER)
DECLARE SUB QSortNames (a$(), lo%, hi%)
DIM nums(1 TO 12) AS INTEGER, more(0 TO 40) AS INTEGER, names$(5)
FOR i% = 1 TO 12
    READ nums(i%)
NEXT i%
DATA 33, 7, 91, -4, 12, 7, 0, 58, 21, -30, 5, 64
QSort nums(), 1, 12
FOR i% = 1 TO 12: PRINT nums(i%);: NEXT i%: PRINT
seed% = 7
FOR i% = 0 TO 40
    seed% = (seed% * 17 + 11) MOD 101
    more(i%) = seed%
NEXT i%
QSort more(), LBOUND(more), UBOUND(more)
ok% = -1
FOR i% = 1 TO 40
    IF more(i% - 1) > more(i%) THEN ok% = 0
NEXT i%
PRINT "41 numbers sorted:"; ok%; " smallest"; more(0); " largest"; more(40)
FOR i% = 0 TO 5: READ names$(i%): NEXT i%
DATA pear, apple, fig, banana, cherry, date
QSortNames names$(), 0, 5
FOR i% = 0 TO 5: PRINT names$(i%); " ";: NEXT i%: PRINT
END

SUB QSort (a() AS INTEGER, lo AS INTEGER, hi AS INTEGER)
    IF lo >= hi THEN EXIT SUB
    pivot = a((lo + hi) \ 2)
    i = lo: j = hi
    DO WHILE i <= j
        DO WHILE a(i) < pivot: i = i + 1: LOOP
        DO WHILE a(j) > pivot: j = j - 1: LOOP
        IF i <= j THEN
            SWAP a(i), a(j)
            i = i + 1: j = j - 1
        END IF
    LOOP
    QSort a(), lo, (j)
    QSort a(), (i), hi
END SUB

SUB QSortNames (a$(), lo%, hi%)
    IF lo% >= hi% THEN EXIT SUB
    p$ = a$(lo%): last% = lo%
    FOR k% = lo% + 1 TO hi%
        IF a$(k%) < p$ THEN
            last% = last% + 1
            SWAP a$(last%), a$(k%)
        END IF
    NEXT k%
    SWAP a$(lo%), a$(last%)
    QSortNames a$(), lo%, last% - 1
    QSortNames a$(), last% + 1, hi%
END SUB
