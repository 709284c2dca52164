10 REM unquoted DATA items lose their blanks; a Ctrl-Z ends the file
20 DATA  ab  ,  cd  , "x y" ,e f	,,"q"  
30 FOR I=1 TO 6: READ A$: PRINT "[";A$;"]": NEXT
40 DATA 3 , -4 ,  5.5  
50 READ X,Y,Z: PRINT X;Y;Z
