' The fixed graphics modes one after another: the same drawing in mode 2
' (two colours, rows doubled on tall displays), mode 9 (EGA colours) and
' mode 12 (VGA), each with its aspect ratio, then back to the text screen.
' Press Enter for the next mode.
'$TITLE: "Modes"
SCREEN 2, 1
GOSUB Picture
PRINT "SCREEN 2: 640 x 200 in two colours. Enter: next mode"
LINE INPUT A$
SCREEN 9, 1
GOSUB Picture
PRINT "SCREEN 9: 640 x 350, 16 of 64 colours. Enter: next mode"
LINE INPUT A$
SCREEN 12, 1
GOSUB Picture
PRINT "SCREEN 12: 640 x 480, 16 colours. Enter: text mode"
LINE INPUT A$
SCREEN 0, 0
CLS
PRINT "Back in text mode. Enter ends the program."
LINE INPUT A$
END

' A circle (round in every mode thanks to its aspect), a box, a fan of
' lines and a filled area.
Picture:
CIRCLE (320, 100), 80, 14
PAINT (320, 100), 1, 14
LINE (40, 40)-(200, 160), 12, B
FOR I% = 0 TO 160 STEP 8
    LINE (440, 40)-(600, I% + 40), 10
NEXT
RETURN
