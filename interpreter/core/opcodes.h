// The instruction set: every statement opcode with its listing mnemonic, the
// layout of its operands and the routine that carries it out. This one table
// feeds the dispatcher's handler table (core/execute.cpp) and the listing
// tools (tools/listing), so an opcode is added or changed here, in one line.
//
// X(code, mnemonic, layout, handler)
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
//   handler   called with the opcode, runpoint just past it; it reads its
//             own operands. A handler taking (int) is a statement routine
//             of its subsystem; one taking (uint8_t, activation&) belongs to
//             the dispatcher. The dispatcher also runs LET, NEXT, GOTO and
//             IF inline, with these handlers as their general form.
//
// Every byte not listed is no opcode: run-time error 999.
#pragma once

#define WKV_OPCODES(X)                                   \
    X(0x00, END, "", procend)                            \
    X(0x02, CHAIN, "E", procchain)                       \
    X(0x03, FIELD, "EE", rtfield)                        \
    X(0x04, FIELDNEXT, "EE", rtfield)                    \
    X(0x05, PUT, "EE", rtput)                            \
    X(0x06, PUT, "EEE", rtput)                           \
    X(0x07, GET, "EE", rtget)                            \
    X(0x08, GET, "EEE", rtget)                           \
    X(0x0A, SETCOM, "EE", rtsetcom)                      \
    X(0x0B, BUTTON, "EEEEEEEEEEE", rtcbutton)            \
    X(0x0C, REMOVEBUTTON, "E", rtbutton)                 \
    X(0x0D, CHECKBUTTON, "E", rtbutton)                  \
    X(0x0E, UNCHECKBUTTON, "E", rtbutton)                \
    X(0x0F, SCROLLAREA, "EEEE", rtscrollarea)            \
    X(0x10, MENU, "EEEEEE", rtmainmenu)                  \
    X(0x11, SUBMENU, "EEE", rtaddsubmenu)                \
    X(0x12, MENUGRAY, "E", rtmenuitem)                   \
    X(0x13, MENUENABLE, "E", rtmenuitem)                 \
    X(0x14, SCREEN, "EEEE", rtscreen)                    \
    X(0x15, LINE, "BEEBEEEBE", rtline)                   \
    X(0x16, COLOR, "E", proccolor)                       \
    X(0x17, CIRCLE, "BEEEEEEE", rtcircle)                \
    X(0x18, PAINT, "BEEEEE", rtpaint)                    \
    X(0x19, PSET, "BEEE", rtpset)                        \
    X(0x1A, PRESET, "BEEE", rtpset)                      \
    X(0x1B, GETG, "BEEBEEE", rtgetg)                     \
    X(0x1C, PUTG, "BEEEB", rtputg)                       \
    X(0x1D, POSITION, "EEEEE", rtposition)               \
    X(0x1E, CREATEFONT, "EEEEEEEEEEEEEEE", rtcreatefont) \
    X(0x1F, ONPAINT, "A", proconpaint)                   \
    X(0x20, PALETTE, "EE", rtpalette)                    \
    X(0x21, RANDOMIZE, "E", rtrandomize)                 \
    X(0x22, SELECTFONT, "E", rtselectfont)               \
    X(0x3D, LET, "EE", procassign)                       \
    X(0xC8, PRINT, "E", procprint)                       \
    X(0xC9, GOTO, "A", procgoto)                         \
    X(0xCA, IF, "EA", procif)                            \
    X(0xCE, PRINTSEMI, "E", procprint)                   \
    X(0xCF, DIM, "M", makedim)                           \
    X(0xD1, PRINTCOMMA, "E", procprint)                  \
    X(0xD2, INPUT, "E", procinput)                       \
    X(0xD3, PRINT, "", procnewline)                      \
    X(0xD4, GOSUB, "A", procgosub)                       \
    X(0xD5, RETURN, "", procreturn)                      \
    X(0xD6, STOP, "", procstop)                          \
    X(0xD7, LOCATE, "EEE", proclocate)                   \
    X(0xDD, CLS, "", proccls)                            \
    X(0xDE, BEEP, "", procbeep)                          \
    X(0xDF, DATA, "T", procdata)                         \
    X(0xE0, RESTORE, "A", procrestore)                   \
    X(0xE1, READ, "E", rtfread)                          \
    X(0xE2, USING, "E", rtprintu)                        \
    X(0xE3, USINGITEM, "E", rtprintuc)                   \
    X(0xE4, COLOR, "EE", proccolor)                      \
    X(0xE5, OPEN, "EEEBBB", rtopen)                      \
    X(0xE6, USINGEND, "E", rtprintuc)                    \
    X(0xE7, CLOSE, "E", rtclose)                         \
    X(0xE8, FPRINT, "E", procfprint)                     \
    X(0xEA, FPRINTSEMI, "E", procfprint)                 \
    X(0xEB, FPRINTCOMMA, "E", procfprint)                \
    X(0xEC, FILE, "E", procfile)                         \
    X(0xED, INPUTSEMI, "E", procinput)                   \
    X(0xEE, FINPUT, "E", rtfinput)                       \
    X(0xEF, FOR, "EEERA", procfor)                       \
    X(0xF0, NEXT, "", procnext)                          \
    X(0xF1, PRINTERON, "", procprinteron)                \
    X(0xF2, TRAPLEVEL, "E", proctraplevel)               \
    X(0xF3, FLINEINPUT, "E", rtflineinput)               \
    X(0xF4, GET, "E", rtget)                             \
    X(0xF5, PUT, "E", rtput)                             \
    X(0xF6, MKDIR, "E", rtfilestuff)                     \
    X(0xF7, RMDIR, "E", rtfilestuff)                     \
    X(0xF8, KILL, "E", rtfilestuff)                      \
    X(0xF9, PRINTEROFF, "", procprinteroff)              \
    X(0xFA, FWRITE, "E", procfwrite)                     \
    X(0xFB, FWRITECOMMA, "E", procfwrite)                \
    X(0xFC, FLET, "EE", procassign)
