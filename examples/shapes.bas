' Graphics tour: colour bars, a fan of lines, circles and a pie, PAINT,
' text in a scalable font, a ball moved with GET and PUT, and a palette
' rotation that recolours what is already drawn. Press Enter to end.
'$TITLE: "Shapes"
SCREEN 1000, 1
POSITION 0, 0, 640, 480
' colour bars 1 to 15 along the bottom
FOR I% = 1 TO 15
    LINE (I% * 40, 440)-(I% * 40 + 38, 479), I%, BF
NEXT
' a fan of lines from the top left corner
FOR J% = 0 TO 300 STEP 10
    LINE (0, 60)-(300, J% + 60), (J% AND 7) + 8
NEXT
' circles, a filled one and a pie with both edges
CIRCLE (460, 200), 100, 14
CIRCLE (460, 200), 60, 11, , , .5
PAINT (460, 200), 1, 11
CIRCLE (560, 360), 50, 13, -.5, -2.5
LINE (330, 320)-(400, 400), 12, B
PAINT (360, 360), 4, 12
' a title in a scalable font
CREATEFONT 1, "DejaVu Serif", 40, 0, 700, 1
SELECTFONT 1
COLOR 15
PRINT "Shapes"
CREATEFONT 2, "DejaVu Sans", -16
SELECTFONT 2
COLOR 7
PRINT "lines, circles, PAINT, GET and PUT, PALETTE"
' a ball, taken with GET and moved with PUT in XOR (drawn, then erased)
DIM B%(300)
CIRCLE (30, 400), 10, 10
PAINT (30, 400), 10, 10
GET (20, 390)-(40, 410), B%
PUT (20, 390), B%, XOR
FOR X% = 20 TO 580 STEP 4
    PUT (X%, 390), B%, XOR
    PUT (X%, 390), B%, XOR
NEXT
PUT (580, 390), B%, PSET
' rotate the blue of entry 1 and the red of entry 4 up to full strength
FOR K% = 0 TO 255
    PALETTE 1, K% * 65536
    PALETTE 4, K%
NEXT
LINE INPUT A$
END
