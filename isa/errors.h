// The error numbers of the whole system with what each means. A run-time
// error below 1000 always stops the run; from 1000 on it is trapped while
// the trap level is 5. The initialization errors are shown as "Error #N".
//
// X(number, name, text)
//   name  the error's constant (isa::errreturnwithoutgosub, ...)
//   text  what the error reports, for readers and tools (the run-time box
//         shows the number only)
#pragma once

// Each row is handed to whatever macro is passed as X, so one edit here changes both the constants
// and the text table below. Every line but the last must end in its backslash, and a // comment
// inside a row would swallow the rows after it, because lines are joined before comments are
// removed. Commas within the quoted text do no harm, as a string literal stays one macro argument.
// A name used twice fails to compile, but a number used twice does not: both constants would get
// it, and errortext would give only the earlier row's text.
#define WKV_ERRORS(X)                                                                              \
    X(220, errcodealloc, "byte-code block cannot be allocated")                                    \
    X(223, errliteraldiralloc, "literal directory cannot be allocated")                            \
    X(224, errfreespacealloc, "initial free-space block cannot be allocated")                      \
    X(226, errstringindexalloc, "string variable index cannot be allocated")                       \
    X(227, errtempindexalloc, "temporary string index cannot be allocated")                        \
    X(229, errstringdataalloc, "initial string data block cannot be allocated")                    \
    X(235, errprogramfile, "program file cannot be opened or read")                                \
    X(236, errtablealloc, "a table or the off-screen bitmap cannot be allocated")                  \
    X(265, errcolormode, "COLOR in a screen mode that does not accept it")                         \
    X(501, errstringdatafull, "the string data block cannot grow any further")                     \
    X(511, errstorestringvar, "string variable number outside the index when a string is stored")  \
    X(513, errbuildstringtemp, "temporary string number outside the index when a string is built") \
    X(514, errbuildstringvar, "string variable number outside the index when a string is built")   \
    X(515, errreadstringtemp, "temporary string number outside the index when a string is read")   \
    X(516, errreadstringvar, "string variable number outside the index when a string is read")     \
    X(517, errcomparetemp1, "string comparison: first operand a temporary outside the index")      \
    X(518, errcomparevar1, "string comparison: first operand a variable outside the index")        \
    X(519, errcomparetemp2, "string comparison: second operand a temporary outside the index")     \
    X(520, errcomparevar2, "string comparison: second operand a variable outside the index")       \
    X(522, errliteralnumber, "string literal number outside the literal directory")                \
    X(523, errsubscriptcount, "subscript count differs from the array's dimensions")               \
    X(524, errfreespacefull, "the free-space block cannot grow any further")                       \
    X(526, errreturnwithoutgosub, "RETURN with an empty GOSUB stack")                              \
    X(527, errforstackfull, "FOR would open a 50th frame")                                         \
    X(528, errgosubstackfull, "GOSUB would push a 51st entry")                                     \
    X(529, errnextwithoutfor, "NEXT with no open FOR frame")                                       \
    X(600, errsingleasstring, "single constant where a string was expected")                       \
    X(999, errbadopcode, "unknown statement opcode")                                               \
    X(1000, errinputopen, "OPEN for input: the file cannot be opened")                             \
    X(1001, errpastend, "input past the end of a file, or a short random record")                  \
    X(1002, errnotopen, "file number not open")                                                    \
    X(1003, errreadfailed, "a read from an input file fails")                                      \
    X(1004, errascempty, "ASC of an empty string")                                                 \
    X(1005, errdivisionbyzero, "division by zero")                                                 \
    X(1006, erroutofdata, "READ with no DATA left")                                                \
    X(1007, erralreadyopen, "OPEN of a file number that is already open")                          \
    X(1008, errtoomanyfiles, "OPEN when all 10 file control blocks are in use")                    \
    X(1009, errwritefailed, "OPEN for output or append fails, or a write is refused")              \
    X(1010, errwrongmode, "the file is not open in the mode the statement needs")                  \
    X(1011, errnotoutput, "PRINT # or WRITE # to a file not open for output")                      \
    X(1012, errfunctionfile, "file number not open for EOF, LOC, INPUT$ or a serial port")         \
    X(1014, errrmdir, "RMDIR fails")                                                               \
    X(1015, errmkdir, "MKDIR fails")                                                               \
    X(1016, errkill, "KILL fails")                                                                 \
    X(1017, errbufferalloc, "OPEN: the buffers of a random or serial file cannot be allocated")    \
    X(1018, errfieldnotstring, "FIELD: a field variable is not a string")                          \
    X(1019, errfieldtoolong, "FIELD: the fields exceed the record length")                         \
    X(1020, errrecordzero, "GET or PUT with record number 0")                                      \
    X(1021, errserialport, "a serial port cannot be opened or configured")                         \
    X(1022, errtoomanybuttons, "creating a button when all 20 slots are in use")                   \
    X(1023, errscreenmode, "SCREEN with an unsupported mode")                                      \
    X(1025, errgetgarray, "graphics GET into an array that is not integer or single")              \
    X(1026, errputgarray, "graphics PUT from an array that is not integer or single")              \
    X(1027, errcreatefont, "CREATEFONT: the font cannot be created")                               \
    X(1028, errgraphicsmode, "a graphics statement in a mode that does not allow it")              \
    X(1029, errcolornumber, "COLOR with a colour number above the mode's highest")                 \
    X(1030, errfontnumber, "font number out of range")                                             \
    X(1031, errnofont, "SELECTFONT of a font number that holds no font")                           \
    X(1032, errnopalette, "PALETTE when no logical palette is in use")                             \
    X(2001, errmathdomain, "floating-point domain error")                                          \
    X(2002, errmathsingularity, "floating-point singularity")                                      \
    X(2003, errmathoverflow, "floating-point overflow")                                            \
    X(2004, errmathunderflow, "floating-point underflow")                                          \
    X(2005, errmathtotalloss, "floating-point total loss of significance")                         \
    X(2006, errmathpartialloss, "floating-point partial loss of significance")

namespace isa {

// Unscoped, so the constants sit directly in isa and convert to int without a cast, as a call such
// as errortext(errdivisionbyzero) needs. The numbers carry meaning by range: errdivisionbyzero is
// 1005 and so not below firsttrappable, while errbadopcode at 999 falls just short of it. The
// floating-point rows must stay at matherrorbase plus the library's kind: kind 3 gives 2000 + 3 =
// 2003, errmathoverflow.
enum errornumber : int {
// Turns a row into one enumerator and drops its text: the row for 1005 becomes errdivisionbyzero =
// 1005. The comma has to come from here, since the rows have no separator of their own, and C++
// accepts the one left over after the last enumerator.
#define WKV_ERROR_NUMBER(number, name, text) name = number,
    // The macro is passed by its bare name and expands only once the list applies it to a row, so
    // it must be defined before this line and can be dropped right after.
    WKV_ERRORS(WKV_ERROR_NUMBER)
#undef WKV_ERROR_NUMBER
};

// The first error number that trapping can turn into a recorded number.
constexpr int firsttrappable = 1000;
// Floating-point library errors: this base plus the library's kind (1-6).
constexpr int matherrorbase = 2000;

// The text points at a string literal, which lives as long as the program, so an entry can be
// copied freely and its pointer must not be freed.
struct errorinfo {
    int number;
    const char* text;
};

// Built from the same rows in the same order as the enumerators, leaving out the constant's name.
// Being inline constexpr, it is one object shared by the sources that include this header, and
// errortext can read it at compile time.
inline constexpr errorinfo errortable[] = {
#define WKV_ERROR_INFO(number, name, text) {number, text},
    WKV_ERRORS(WKV_ERROR_INFO)
#undef WKV_ERROR_INFO
};

// What error n reports, nullptr for a number not in the table.
constexpr const char* errortext(int n) {
    // A linear scan from the first row, so the lookup does not depend on the rows being sorted or
    // the numbers being dense. For n = 1005 it passes 220, 223 and the rest until the numbers
    // match, then gives "division by zero".
    for (const errorinfo& e : errortable)
        if (e.number == n) return e.text;
    // Gaps in the numbering end here too: 1013 and 1024 lie between used numbers but have no row.
    // A caller must test for nullptr before it uses the text as a string.
    return nullptr;
}

}  // namespace isa
