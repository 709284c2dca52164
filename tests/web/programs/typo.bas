' Two mistakes: the browser tests show kvbasic's messages in the page.
PRINT "This never runs"
X = (1 +
GOTO 900
