' Asks for a name in its window and greets; ends after one more Enter.
' Headless it ends at the first question (no one is there to answer).
'$TITLE: "Welcome"
COLOR 14, 1
CLS
PRINT "Welcome to wkvlib12."
COLOR 7, 1
PRINT
LINE INPUT "Your name: "; N$
PRINT "Hello, "; N$; "!"
PRINT
PRINT "Press Enter to close the window."
LINE INPUT A$
END
