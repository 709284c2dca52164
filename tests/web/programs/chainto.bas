' Started by chainfrom.exe: shows the COMMON string, then waits for a line.
COMMON WHO$
PRINT "Chained to from "; WHO$; "."
INPUT "Your name"; N$
