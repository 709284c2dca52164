' SHARED: DIM SHARED makes a variable or array visible in every procedure,
' SHARED inside one procedure names the main program's variables; other
' names in a procedure are its own locals, whatever the main program has.
DECLARE SUB Deposit (amount)
DECLARE SUB Report ()
DECLARE FUNCTION Total ()
DIM SHARED balance AS LONG, history(10)
DIM count AS INTEGER
count = 0
label$ = "main"
Deposit 100
Deposit 250
Report
PRINT "total:"; Total; " count:"; count; " label$: "; label$
END

SUB Deposit (amount)
    SHARED count AS INTEGER
    count = count + 1
    balance = balance + amount
    history(count) = amount
    label$ = "changed in Deposit"
END SUB

SUB Report
    SHARED count AS INTEGER, label$
    PRINT label$; ":"; count; "deposits, balance"; balance
    FOR i = 1 TO count
        PRINT history(i);
    NEXT i
    PRINT
END SUB

FUNCTION Total
    FOR i = 1 TO 10
        t = t + history(i)
    NEXT i
    Total = t
END FUNCTION
