10 REM NUMBER FORMATS THAT DIFFER
20 PRINT 1 / 4; -0.5; 1E+10; 123456; 1 / 8
30 PRINT 3.9 AND 2; 7 \ 2; -7 \ 2
40 PRINT USING "###"; 2.7
50 A% = 2.7: B% = -2.5: C% = 3.5: PRINT A%; B%; C%; 7.9 \ 2.9; 7.5 MOD 2; NOT 1.6
60 PRINT CINT(2.5); CINT(-2.5); CINT(3.5); CINT(0.5); 7.5 \ 2; 2.5 AND 7
70 PRINT USING "### ### ### ### ##.#"; 2.5; 3.5; -2.5; 2.7; 2.25
80 F$ = "###": PRINT USING F$; 12.7
