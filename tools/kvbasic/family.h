// Words of the Microsoft BASIC family that this runtime has no counterpart
// for and that kvbasic does not derive: they are never taken as variables
// or arrays (where a classic interpreter would run them, a silent array
// would give wrong answers), but reported as not available.
#pragma once

namespace kvbasic {

// Functions (and function-like variables) of the family.
inline constexpr const char* unavailablefunctions[] = {
    "COMMAND$", "ENVIRON$", "VARPTR", "VARPTR$", "VARSEG", "SADD", "LPOS", "STICK",
    "STRIG", "PEN", "USR", "INP", "PMAP", "ERDEV", "ERDEV$", "IOCTL$", "FREEFILE", "FILEATTR", "CVD", "MKD$",
    "CVSMBF", "CVDMBF", "MKSMBF$", "MKDMBF$", "SETMEM", "EXTERR",
};

// Statements of the family.
inline constexpr const char* unavailablestatements[] = {
    "CALLS", "OUT", "WAIT",
    "BLOAD", "BSAVE", "NAME", "FILES", "RESET", "LOCK", "UNLOCK", "ENVIRON", "IOCTL", "MOTOR", "LLIST", "LIST",
    "LOAD", "SAVE", "MERGE", "NEW", "CONT", "AUTO", "DELETE", "EDIT", "RENUM", "PCOPY", "UEVENT", "STRIG",
    "PEN", "COM", "TIMER",
};

}  // namespace kvbasic
