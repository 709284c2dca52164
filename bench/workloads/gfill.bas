' Graphics fill into the off-screen bitmap of SCREEN 12 (640 x 480):
' 30 rounds of a filled box, a row of points, a circle and a flood fill
' inside it.
DEFINT A-Z
SCREEN 12
FOR R = 1 TO 30
  LINE (0, 0)-(639, 479), (R MOD 2) * 8 + 1, BF
  FOR X = 0 TO 639 STEP 2: PSET (X, R), 15: NEXT X
  CIRCLE (320, 240), 100 + R, 14
  PAINT (320, 240), 2, 14
NEXT R
PRINT POINT(320, 240)
