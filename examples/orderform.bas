' A small order form: a menu bar, push buttons, check buttons and a hot
' area, all read with INKEY$. Every control delivers its code as a key:
' codes below 1000 as that character, 1000 and above as the extended key
' (code - 1000), so F1 (1059) and the Help button do the same.
'$TITLE: "Order Form"
MOUSE ON
MENU "&File", "&Order", "", "", "", "&Help"
MENU ITEM 1, "&New order", 110
MENU ITEM 1, "", 0
MENU ITEM 1, "E&xit", 120
MENU ITEM 2, "&Coffee", 99
MENU ITEM 2, "&Tea", 116
MENU ITEM 2, "&Send", 115
MENU ITEM 6, "&About   F1", 1059
MENU GRAY 115
LOCATE 2, 3
PRINT "Tick what you want, then press Send."
' BUTTON code, label, type (1 push, 2 check, 3 hot area), x, y, width, height
BUTTON 99, "Coffee", 2, 3, 5, 12, 1
BUTTON 116, "Tea", 2, 3, 6, 12, 1
BUTTON 115, "Send", 1, 3, 9, 8, 1
BUTTON 1059, "Help", 1, 13, 9, 8, 1
BUTTON 120, "", 3, 70, 1, 10, 1
LOCATE 1, 70
PRINT "[  Exit  ]"
C% = 0: T% = 0
DO
    K$ = INKEY$
    SELECT CASE K$
    CASE "c"
        C% = NOT C%
        IF C% THEN BUTTON CHECK 99 ELSE BUTTON UNCHECK 99
        GOSUB Ticked
    CASE "t"
        T% = NOT T%
        IF T% THEN BUTTON CHECK 116 ELSE BUTTON UNCHECK 116
        GOSUB Ticked
    CASE "s"
        LOCATE 12, 3: PRINT "Order sent.                      "
    CASE "n"
        C% = 0: T% = 0
        BUTTON UNCHECK 99: BUTTON UNCHECK 116
        MENU GRAY 115
        LOCATE 12, 3: PRINT "New order.                       "
    CASE CHR$(0) + ";"
        LOCATE 12, 3: PRINT "Choose drinks with the mouse or C and T."
    CASE "x"
        END
    END SELECT
LOOP

' Send can be chosen once something is ticked.
Ticked:
IF C% OR T% THEN MENU ENABLE 115 ELSE MENU GRAY 115
RETURN
