' The classic forms inside procedures: the random generator's sequence runs
' on through SUBs, an error in a SUB reaches the main program's handler
' and RESUME NEXT goes on inside the SUB.
DECLARE SUB Roll ()
DECLARE SUB Risky ()
RANDOMIZE 5
Roll
Roll
x = RND
PRINT "main"; INT(x * 100)
ON ERROR GOTO handler
Risky
PRINT "after"
END
handler:
PRINT "caught"; ERR
RESUME NEXT

SUB Roll
    PRINT INT(RND * 100)
END SUB

SUB Risky
    OPEN "nofile.xx" FOR INPUT AS #1
    PRINT "in risky"
END SUB
