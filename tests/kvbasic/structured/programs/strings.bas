' String utilities as FUNCTIONs: trimming, case, reversing (recursively),
' counting words, replacing, palindromes and centring.
DECLARE FUNCTION Trim$ (s$)
DECLARE FUNCTION Lower$ (s$)
DECLARE FUNCTION Reverse$ (s$)
DECLARE FUNCTION Words% (s$)
DECLARE FUNCTION Replace$ (s$, find$, with$)
DECLARE FUNCTION IsPalindrome% (s$)
DECLARE FUNCTION Centre$ (s$, w%)
DECLARE FUNCTION Capitalise$ (s$)
CONST SAMPLE$ = "   The quick brown fox   "
PRINT "["; Trim$(SAMPLE$); "]"
PRINT Lower$("MiXeD Case 123")
PRINT Reverse$("stressed")
PRINT "words:"; Words%(SAMPLE$); Words%(""); Words%("one")
PRINT Replace$("a-b-c-d", "-", " + ")
PRINT Replace$(Replace$("cat and cat", "cat", "dog"), "and", "&")
FOR i% = 1 TO 3
    READ w$
    IF IsPalindrome%(w$) THEN PRINT w$; " is a palindrome" ELSE PRINT w$; " is not"
NEXT i%
DATA "Never odd or even", "kvbasic", "A man a plan a canal Panama"
PRINT "|"; Centre$("title", 11); "|"
PRINT Capitalise$(Lower$("HELLO WORLD FROM basic"))
END

FUNCTION Trim$ (s$)
    a% = 1: b% = LEN(s$)
    WHILE a% <= b% AND MID$(s$, a%, 1) = " ": a% = a% + 1: WEND
    WHILE b% >= a% AND MID$(s$, b%, 1) = " ": b% = b% - 1: WEND
    Trim$ = MID$(s$, a%, b% - a% + 1)
END FUNCTION

FUNCTION Lower$ (s$)
    FOR i% = 1 TO LEN(s$)
        c% = ASC(MID$(s$, i%, 1))
        IF c% >= 65 AND c% <= 90 THEN c% = c% + 32
        r$ = r$ + CHR$(c%)
    NEXT i%
    Lower$ = r$
END FUNCTION

FUNCTION Reverse$ (s$)
    IF LEN(s$) <= 1 THEN
        Reverse$ = s$
    ELSE
        Reverse$ = Reverse$(MID$(s$, 2)) + LEFT$(s$, 1)
    END IF
END FUNCTION

FUNCTION Words% (s$)
    inword% = 0
    FOR i% = 1 TO LEN(s$)
        IF MID$(s$, i%, 1) <> " " THEN
            IF NOT inword% THEN n% = n% + 1
            inword% = -1
        ELSE
            inword% = 0
        END IF
    NEXT i%
    Words% = n%
END FUNCTION

FUNCTION Replace$ (s$, find$, with$)
    r$ = "": i% = 1
    DO
        j% = INSTR(i%, s$, find$)
        IF j% = 0 THEN EXIT DO
        r$ = r$ + MID$(s$, i%, j% - i%) + with$
        i% = j% + LEN(find$)
    LOOP
    Replace$ = r$ + MID$(s$, i%)
END FUNCTION

FUNCTION IsPalindrome% (s$)
    t$ = Replace$(Lower$(s$), " ", "")
    IsPalindrome% = t$ = Reverse$(t$)
END FUNCTION

FUNCTION Centre$ (s$, w%)
    pad% = (w% - LEN(s$)) \ 2
    IF pad% < 0 THEN pad% = 0
    Centre$ = LEFT$(SPACE$(pad%) + s$ + SPACE$(w%), w%)
END FUNCTION

FUNCTION Capitalise$ (s$)
    r$ = s$
    FOR i% = 1 TO LEN(r$)
        IF i% = 1 THEN up% = -1 ELSE up% = MID$(r$, i% - 1, 1) = " "
        IF up% THEN MID$(r$, i%, 1) = UCASE$(MID$(r$, i%, 1))
    NEXT i%
    Capitalise$ = r$
END FUNCTION
