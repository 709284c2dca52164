// The classic error numbers and messages, and the classic number of each
// trappable run-time error of this runtime, for programs that trap errors
// (ON ERROR GOTO) and print or test ERR.
#pragma once

namespace kvbasic {

struct ClassicError {
    int number;
    const char* message;
};

// The messages the classic interpreters print for their error numbers.
inline constexpr ClassicError classicerrors[] = {
    {1, "NEXT without FOR"}, {2, "Syntax error"}, {3, "RETURN without GOSUB"}, {4, "Out of DATA"},
    {5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"}, {8, "Undefined line number"},
    {9, "Subscript out of range"}, {10, "Duplicate Definition"}, {11, "Division by zero"},
    {12, "Illegal direct"}, {13, "Type mismatch"}, {14, "Out of string space"}, {15, "String too long"},
    {16, "String formula too complex"}, {17, "Can't continue"}, {18, "Undefined user function"},
    {19, "No RESUME"}, {20, "RESUME without error"}, {22, "Missing operand"}, {23, "Line buffer overflow"},
    {24, "Device Timeout"}, {25, "Device Fault"}, {26, "FOR without NEXT"}, {27, "Out of paper"},
    {29, "WHILE without WEND"}, {30, "WEND without WHILE"}, {33, "Internal error"}, {50, "FIELD overflow"},
    {51, "Internal error"}, {52, "Bad file number"}, {53, "File not found"}, {54, "Bad file mode"},
    {55, "File already open"}, {57, "Device I/O error"}, {58, "File already exists"}, {61, "Disk full"},
    {62, "Input past end"}, {63, "Bad record number"}, {64, "Bad file name"}, {66, "Direct statement in file"},
    {67, "Too many files"}, {68, "Device Unavailable"}, {69, "Communication buffer overflow"},
    {70, "Permission Denied"}, {71, "Disk not Ready"}, {72, "Disk media error"}, {73, "Advanced Feature"},
    {74, "Rename across disks"}, {75, "Path/File access error"}, {76, "Path not found"},
};

struct ErrorMapping {
    int runtime;  // the runtime's number (1000 and above are trappable)
    int classic;
};

// Each trappable run-time error as the classic number of the same failure.
inline constexpr ErrorMapping classicnumbers[] = {
    {1000, 53}, {1001, 62}, {1002, 52}, {1003, 57}, {1004, 5},  {1005, 11}, {1006, 4},  {1007, 55},
    {1008, 67}, {1009, 75}, {1010, 54}, {1011, 54}, {1012, 52}, {1014, 75}, {1015, 75}, {1016, 53},
    {1017, 7},  {1018, 13}, {1019, 50}, {1020, 63}, {1021, 68}, {1022, 5},  {1023, 5},  {1025, 5},
    {1026, 5},  {1027, 5},  {1028, 5},  {1029, 5},  {1030, 5},  {1031, 5},  {1032, 5},  {2001, 5},
    {2002, 5},  {2003, 6},  {2004, 6},  {2005, 5},  {2006, 5},
};

}  // namespace kvbasic
