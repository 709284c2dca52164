' The smallest program: print a greeting, then end.
'$TITLE: "Hello"
PRINT "Hello, world!"
END
