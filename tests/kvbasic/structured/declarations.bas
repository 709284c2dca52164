' CONST, DIM AS, lower bounds, LBOUND/UBOUND, REDIM, and FUNCTION calls in
' the conditions of IF, ELSEIF, WHILE, DO and SELECT CASE.
DECLARE FUNCTION Sq% (n%)
DECLARE FUNCTION Grade$ (score AS INTEGER)
CONST LOW = -3, HIGH = 3, TITLE$ = "squares", SIZE% = HIGH - LOW + 1
DIM squares(LOW TO HIGH) AS INTEGER, name AS STRING, total AS LONG, i AS INTEGER
name = TITLE$
FOR i = LOW TO HIGH
    squares(i) = Sq%(i)
    total = total + squares(i)
NEXT i
PRINT name; SIZE%; "values from"; LBOUND(squares); "to"; UBOUND(squares); "total"; total
FOR i = LBOUND(squares) TO UBOUND(squares)
    PRINT squares(i);
NEXT i
PRINT
n% = 5
REDIM tbl%(1 TO n%, 0 TO 2)
PRINT "redim:"; LBOUND(tbl%, 1); UBOUND(tbl%, 1); LBOUND(tbl%, 2); UBOUND(tbl%, 2)
tbl%(n%, 2) = 42
PRINT tbl%(5, 2)
REDIM tbl%(1 TO 2, 0 TO 1)
PRINT "again:"; UBOUND(tbl%, 1); UBOUND(tbl%, 2); tbl%(2, 1)
FOR s% = 40 TO 100 STEP 30
    SELECT CASE Grade$(s%)
        CASE "A": PRINT s%; "excellent"
        CASE "B", "C": PRINT s%; "fair"
        CASE ELSE: PRINT s%; "poor"
    END SELECT
NEXT s%
k% = 0
DO WHILE Sq%(k%) < 30
    k% = k% + 1
LOOP
PRINT "first square of 30 or more:"; k%
k% = 10
DO
    k% = k% - 1
LOOP UNTIL Sq%(k%) < 50
PRINT "last square below 50:"; k%
IF Sq%(2) > 5 THEN
    PRINT "no"
ELSEIF Sq%(2) = 4 THEN
    PRINT "two squared is four"
END IF
END

FUNCTION Sq% (n%)
    Sq% = n% * n%
END FUNCTION

FUNCTION Grade$ (score AS INTEGER)
    IF score >= 90 THEN
        Grade$ = "A"
    ELSEIF score >= 60 THEN
        Grade$ = "C"
    ELSE
        Grade$ = "F"
    END IF
END FUNCTION
