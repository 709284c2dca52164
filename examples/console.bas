' The text console: colours, zones, PRINT USING, LOCATE and INPUT.
'$TITLE: "Console"
CLS
COLOR 14, 1
PRINT " Price list "
COLOR 7, 0
PRINT
PRINT "Item", "Count", "Price"
PRINT "Apples", 12,
PRINT USING "##,###.## EUR"; 1234.5
PRINT "Pears", 3,
PRINT USING "##,###.## EUR"; .5
COLOR 10
LOCATE 10, 5, 1
PRINT "Your name? ";
COLOR 15
LINE INPUT N$
COLOR 11
LOCATE 12, 5, 1
PRINT "Hello, "; N$; "!"
COLOR 7
LOCATE 14, 5, 1
PRINT "Press a key to end ";
DO: LOOP WHILE INKEY$ = ""
END
