' Guess a number: the browser tests compile this source in the page; the
' unknown metacommand below is a warning, shown while the program runs.
'$NOSUCHOPTION
COLOR 14, 1
CLS
PRINT "Guess my number (1 to 9)"
COLOR 7, 0
DO
  INPUT "Your guess"; G
  IF G = 7 THEN EXIT DO
  PRINT "No,"; G; "is too "; : IF G < 7 THEN PRINT "low" ELSE PRINT "high"
LOOP
PRINT "Right, it is"; G
END
