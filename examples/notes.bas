' Files: writes a small text file, appends a line, reads the file back line
' by line and prints it, then deletes it.
'$TITLE: "Notes"
OPEN "NOTES.TXT" FOR OUTPUT AS #1
PRINT #1, "first line"
WRITE #1, "quoted", 42
CLOSE #1
OPEN "NOTES.TXT" FOR APPEND AS #1
PRINT #1, "appended"
CLOSE #1
OPEN "NOTES.TXT" FOR INPUT AS #1
WHILE NOT EOF(1)
    LINE INPUT #1, L$
    PRINT L$
WEND
CLOSE
KILL "NOTES.TXT"
END
