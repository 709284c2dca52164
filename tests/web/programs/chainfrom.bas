' Chains to chainto.exe, the program kvbasic makes of chainto.bas beside it,
' with a COMMON string.
COMMON WHO$
WHO$ = "the first program"
PRINT "This is the first program."
CHAIN "chainto.exe"
