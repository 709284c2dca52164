// The statement opcodes: every opcode with its name, listing mnemonic, the
// layout of its operands and the routine that carries it out. The
// dispatcher's handler table (interpreter/core/execute.cpp), the listing
// tools, the fuzzers' dictionaries and the tests' emitters all come from
// this one table, so an opcode is added or changed here, in one line.
//
// X(code, name, mnemonic, layout, handler)
//   name      the opcode's own name, unique: isa::op<name> is its code
//   mnemonic  the listing keyword; the same keyword may name several
//             opcodes only when their layouts hold different numbers of E
//             elements (the argument count then selects the opcode)
//   layout    one character per operand element, in byte-code order:
//               E  an argument: expression block and its result reference
//               R  a bare operand reference (the FOR loop variable)
//               A  an address field
//               B  one raw byte
//               M  the DIM layout (kind byte, array number, bound count,
//                  bounds)
//               T  the DATA layout (item text, zero byte, link address)
//   handler   the interpreter's routine, called with the opcode, runpoint
//             just past it; it reads its own operands. A handler taking
//             (int) is a statement routine of its subsystem; one taking
//             (uint8_t, activation&) belongs to the dispatcher. The
//             dispatcher also runs LET, NEXT, GOTO and IF inline, with
//             these handlers as their general form. Only the interpreter
//             expands this column.
//
// Every byte not listed is no opcode: run-time error 999.
#pragma once

#include <cstdint>

#define WKV_OPCODES(X)                                                \
    X(0x00, end, END, "", procend)                                    \
    X(0x02, chain, CHAIN, "E", procchain)                             \
    X(0x03, field, FIELD, "EE", rtfield)                              \
    X(0x04, fieldnext, FIELDNEXT, "EE", rtfield)                      \
    X(0x05, putrecord, PUT, "EE", rtput)                              \
    X(0x06, putrecordtext, PUT, "EEE", rtput)                         \
    X(0x07, getrecord, GET, "EE", rtget)                              \
    X(0x08, getrecordvar, GET, "EEE", rtget)                          \
    X(0x0A, setcom, SETCOM, "EE", rtsetcom)                           \
    X(0x0B, button, BUTTON, "EEEEEEEEEEE", rtcbutton)                 \
    X(0x0C, removebutton, REMOVEBUTTON, "E", rtbutton)                \
    X(0x0D, checkbutton, CHECKBUTTON, "E", rtbutton)                  \
    X(0x0E, uncheckbutton, UNCHECKBUTTON, "E", rtbutton)              \
    X(0x0F, scrollarea, SCROLLAREA, "EEEE", rtscrollarea)             \
    X(0x10, menu, MENU, "EEEEEE", rtmainmenu)                         \
    X(0x11, submenu, SUBMENU, "EEE", rtaddsubmenu)                    \
    X(0x12, menugray, MENUGRAY, "E", rtmenuitem)                      \
    X(0x13, menuenable, MENUENABLE, "E", rtmenuitem)                  \
    X(0x14, screen, SCREEN, "EEEE", rtscreen)                         \
    X(0x15, line, LINE, "BEEBEEEBE", rtline)                          \
    X(0x16, color, COLOR, "E", proccolor)                             \
    X(0x17, circle, CIRCLE, "BEEEEEEE", rtcircle)                     \
    X(0x18, paint, PAINT, "BEEEEE", rtpaint)                          \
    X(0x19, pset, PSET, "BEEE", rtpset)                               \
    X(0x1A, preset, PRESET, "BEEE", rtpset)                           \
    X(0x1B, getg, GETG, "BEEBEEE", rtgetg)                            \
    X(0x1C, putg, PUTG, "BEEEB", rtputg)                              \
    X(0x1D, position, POSITION, "EEEEE", rtposition)                  \
    X(0x1E, createfont, CREATEFONT, "EEEEEEEEEEEEEEE", rtcreatefont)  \
    X(0x1F, onpaint, ONPAINT, "A", proconpaint)                       \
    X(0x20, palette, PALETTE, "EE", rtpalette)                        \
    X(0x21, randomize, RANDOMIZE, "E", rtrandomize)                   \
    X(0x22, selectfont, SELECTFONT, "E", rtselectfont)                \
    X(0x3D, let, LET, "EE", procassign)                               \
    X(0xC8, print, PRINT, "E", procprint)                             \
    X(0xC9, goto, GOTO, "A", procgoto)                                \
    X(0xCA, if, IF, "EA", procif)                                     \
    X(0xCE, printsemi, PRINTSEMI, "E", procprint)                     \
    X(0xCF, dim, DIM, "M", makedim)                                   \
    X(0xD1, printcomma, PRINTCOMMA, "E", procprint)                   \
    X(0xD2, input, INPUT, "E", procinput)                             \
    X(0xD3, printnewline, PRINT, "", procnewline)                     \
    X(0xD4, gosub, GOSUB, "A", procgosub)                             \
    X(0xD5, return, RETURN, "", procreturn)                           \
    X(0xD6, stop, STOP, "", procstop)                                 \
    X(0xD7, locate, LOCATE, "EEE", proclocate)                        \
    X(0xDD, cls, CLS, "", proccls)                                    \
    X(0xDE, beep, BEEP, "", procbeep)                                 \
    X(0xDF, data, DATA, "T", procdata)                                \
    X(0xE0, restore, RESTORE, "A", procrestore)                       \
    X(0xE1, read, READ, "E", rtfread)                                 \
    X(0xE2, using, USING, "E", rtprintu)                              \
    X(0xE3, usingitem, USINGITEM, "E", rtprintuc)                     \
    X(0xE4, colorback, COLOR, "EE", proccolor)                        \
    X(0xE5, open, OPEN, "EEEBBB", rtopen)                             \
    X(0xE6, usingend, USINGEND, "E", rtprintuc)                       \
    X(0xE7, close, CLOSE, "E", rtclose)                               \
    X(0xE8, fprint, FPRINT, "E", procfprint)                          \
    X(0xEA, fprintsemi, FPRINTSEMI, "E", procfprint)                  \
    X(0xEB, fprintcomma, FPRINTCOMMA, "E", procfprint)                \
    X(0xEC, file, FILE, "E", procfile)                                \
    X(0xED, inputsemi, INPUTSEMI, "E", procinput)                     \
    X(0xEE, finput, FINPUT, "E", rtfinput)                            \
    X(0xEF, for, FOR, "EEERA", procfor)                               \
    X(0xF0, next, NEXT, "", procnext)                                 \
    X(0xF1, printeron, PRINTERON, "", procprinteron)                  \
    X(0xF2, traplevel, TRAPLEVEL, "E", proctraplevel)                 \
    X(0xF3, flineinput, FLINEINPUT, "E", rtflineinput)                \
    X(0xF4, getnext, GET, "E", rtget)                                 \
    X(0xF5, putnext, PUT, "E", rtput)                                 \
    X(0xF6, mkdir, MKDIR, "E", rtfilestuff)                           \
    X(0xF7, rmdir, RMDIR, "E", rtfilestuff)                           \
    X(0xF8, kill, KILL, "E", rtfilestuff)                             \
    X(0xF9, printeroff, PRINTEROFF, "", procprinteroff)               \
    X(0xFA, fwrite, FWRITE, "E", procfwrite)                          \
    X(0xFB, fwritecomma, FWRITECOMMA, "E", procfwrite)                \
    X(0xFC, flet, FLET, "EE", procassign)

namespace isa {

// The opcodes by name: isa::opprint, isa::oplet, ...
enum opcodebyte : uint8_t {
#define WKV_OPCODE_NAME(code, name, mnemonic, layout, handler) op##name = code,
    WKV_OPCODES(WKV_OPCODE_NAME)
#undef WKV_OPCODE_NAME
};

// The fields of an address field: two bytes that are not interpreted, then
// the big-endian offset.
constexpr int addresssize = 4;

}  // namespace isa
