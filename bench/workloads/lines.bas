' 100,000 printed lines, scrolling the screen.
FOR N& = 1 TO 100000
  PRINT "LINE "; N&
NEXT N&
