// Statements and functions whose subsystems are not built yet.
//
// This file is the one list of what is still absent. Each stub stops the run
// with an internal message naming the statement or function (not error 999,
// which means "not an opcode"). A subsystem that lands deletes its section.

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "load/load.h"
#include "shell/shell.h"
#include "values/values.h"

// ==== built-in functions (numeric and string) =================================
double rtfint(int) { absent("INT"); }
double rtffix(int) { absent("FIX"); }
double rtfabs(int) { absent("ABS"); }
double rtfsin(int) { absent("SIN"); }
double rtfcos(int) { absent("COS"); }
double rtftan(int) { absent("TAN"); }
double rtfatn(int) { absent("ATN"); }
double rtfrnd(int) { absent("RND"); }
double rtftimer(int) { absent("TIMER"); }
double rtfostype(int) { absent("the operating-system type function"); }
double rtfasc(int) { absent("ASC"); }
double rtflen(int) { absent("LEN"); }
double rtfval(int) { absent("VAL"); }
double rtfinstr(int) { absent("INSTR"); }
int32_t rtfchr(int, char*) { absent("CHR$"); }
int32_t rtfright(int, char*) { absent("RIGHT$"); }
int32_t rtfleft(int, char*) { absent("LEFT$"); }
int32_t rtfmid(int, char*) { absent("MID$"); }
int32_t rtfstr(int, char*) { absent("STR$"); }
int32_t rtfstring(int, char*) { absent("STRING$"); }
int32_t rtfspace(int, char*) { absent("SPACE$"); }
int32_t rtftime(int, char*) { absent("TIME$"); }
int32_t rtfdate(int, char*) { absent("DATE$"); }
int32_t rtfucase(int, char*) { absent("UCASE$"); }
void rtsmid(const char*, int32_t) { absent("the MID$ statement"); }
void rtrandomize(int) { absent("RANDOMIZE"); }

// ==== DATA / READ ===============================================================
void rtfread(int) { absent("READ"); }

// ==== files and serial ports ========================================================
void initfcbs() {}       // nothing to mark while no file can be opened
void closeallfiles() {}  // likewise
void rtfprint(int, int, float, const char*, int32_t, uint16_t) { absent("PRINT #"); }
void rtfwrite(int, int, float, const char*, int32_t, uint16_t) { absent("WRITE #"); }
void putsbuffer(int, uint16_t, int32_t, const char*, int32_t) { absent("the FIELD assignment"); }
void rtopen(int) { absent("OPEN"); }
void rtclose(int) { absent("CLOSE"); }
void rtfield(int) { absent("FIELD"); }
void rtget(int) { absent("GET #"); }
void rtput(int) { absent("PUT #"); }
void rtfinput(int) { absent("INPUT #"); }
void rtflineinput(int) { absent("LINE INPUT #"); }
void rtfilestuff(int) { absent("MKDIR, RMDIR and KILL"); }
void rtsetcom(int) { absent("the serial port settings statement"); }
double rtfeof(int) { absent("EOF and LOC"); }
double rtfcomstat(int) { absent("the serial port status function"); }
int32_t rtfdir(int, char*) { absent("DIR$"); }
int32_t rtfinputd(int, char*) { absent("INPUT$"); }

// ==== graphics ========================================================================
void rtscreen(int) { absent("SCREEN"); }
void rtline(int) { absent("LINE"); }
void rtcircle(int) { absent("CIRCLE"); }
void rtpaint(int) { absent("PAINT"); }
void rtpset(int) { absent("PSET and PRESET"); }
void rtgetg(int) { absent("graphics GET"); }
void rtputg(int) { absent("graphics PUT"); }
void rtposition(int) { absent("POSITION"); }
void rtcreatefont(int) { absent("CREATEFONT"); }
void rtselectfont(int) { absent("SELECTFONT"); }
void rtpalette(int) { absent("PALETTE"); }
double rtfpoint(int) { absent("POINT"); }
double rtfpoint1(int) { absent("POINT"); }
double rtffont(int) { absent("FONT"); }
double rtfsystem(int) { absent("SYSTEM"); }
int32_t rtffontd(int, char*) { absent("the font-name function"); }

// ==== graphics state not defined by the graphics subsystem yet ======================================
float faspect = 1.0f;
