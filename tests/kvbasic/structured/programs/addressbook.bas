' A menu-driven address book on a random-access file: record 1 holds the
' number of entries, each later record a name and a phone number.
DECLARE SUB AddEntry ()
DECLARE SUB ListEntries ()
DECLARE SUB FindEntry (who$)
DECLARE FUNCTION Count% ()
DECLARE FUNCTION Clean$ (s$)
CONST FILENAME$ = "ADDRESS.DAT", NAMELEN = 20, PHONELEN = 14
DIM SHARED nm$, ph$
fresh% = DIR$(FILENAME$) = ""
OPEN FILENAME$ FOR RANDOM AS #1 LEN = NAMELEN + PHONELEN
FIELD #1, NAMELEN AS nm$, PHONELEN AS ph$
IF fresh% THEN LSET nm$ = "0": LSET ph$ = "": PUT #1, 1
DO
    PRINT "1 add  2 list  3 find  4 quit";
    INPUT choice%
    SELECT CASE choice%
        CASE 1: AddEntry
        CASE 2: ListEntries
        CASE 3
            LINE INPUT "Name to find: "; who$
            FindEntry who$
        CASE 4: EXIT DO
        CASE ELSE: PRINT "no such choice"
    END SELECT
LOOP
kept% = Count%
CLOSE #1
PRINT "bye,"; kept%; "entries were kept"
END

SUB AddEntry
    LINE INPUT "Name: "; n$
    LINE INPUT "Phone: "; p$
    n% = Count% + 1
    LSET nm$ = n$
    LSET ph$ = p$
    PUT #1, n% + 1
    LSET nm$ = STR$(n%)
    LSET ph$ = ""
    PUT #1, 1
    PRINT "entry"; n%; "added"
END SUB

SUB ListEntries
    total% = Count%
    FOR r% = 1 TO total%
        GET #1, r% + 1
        PRINT r%; Clean$(nm$); " - "; Clean$(ph$)
    NEXT r%
END SUB

SUB FindEntry (who$)
    total% = Count%
    FOR r% = 1 TO total%
        GET #1, r% + 1
        IF UCASE$(Clean$(nm$)) = UCASE$(who$) THEN
            PRINT Clean$(nm$); "'s phone is "; Clean$(ph$)
            EXIT SUB
        END IF
    NEXT r%
    PRINT who$; " is not in the book"
END SUB

' The number of entries, kept in record 1.
FUNCTION Count%
    GET #1, 1
    Count% = VAL(nm$)
END FUNCTION

' A field without the blanks that pad it.
FUNCTION Clean$ (s$)
    e% = LEN(s$)
    DO WHILE e% > 0
        IF MID$(s$, e%, 1) <> " " AND MID$(s$, e%, 1) <> CHR$(0) THEN EXIT DO
        e% = e% - 1
    LOOP
    Clean$ = LEFT$(s$, e%)
END FUNCTION
