// Files and serial ports: the file control blocks with OPEN and CLOSE,
// sequential files, random-access and binary records, serial ports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/state.h"

// ---- output destinations ------------------------------------------------------
// Opens "FILE" with the fopen mode, or starts "|COMMAND" (run by sh -c)
// with its standard input open for writing (piped is then true). A command
// that stops reading does not end the program. nullptr when neither opens.
std::FILE* openoutput(const std::string& destination, const char* mode, bool& piped);
// Closes what openoutput opened (waits for a command to end); false when a
// write, the flush or the close failed, or the command did not end with 0.
bool closeoutput(std::FILE* f, bool piped);

// ---- file control blocks ----------------------------------------------------

void initfcbs();       // marks the 10 file control blocks free (first load)
// True when an open file's last line is unfinished (written since its last
// line feed).
bool recordunfinished();
// Closes every open block (shut-down); safe to call twice. False when a
// file's last writes failed (its flush at the close).
bool closeallfiles();

// The block of an open file: by integer comparison (statements) or by
// comparison as a double (functions). -1 when none matches.
int findfcb(int number);
int findfcbd(double number);

// ---- host names ---------------------------------------------------------------
// Maps drive LETTER to host directory DIR, from "LETTER=DIR" (the --drive
// option). False on a malformed argument or a directory that does not exist.
bool setdrivemapping(const char* arg);
bool setdrive(char letter, const std::string& dir);
void cleardrives();
// Maps COM1..COM4 (port 1..4) to a serial device path (the --comN options).
// An empty path removes the mapping. False for another port number.
bool setcomdevice(int port, const std::string& device);

// The host path of a program's file name: backslashes are separators, a
// drive letter selects its mapped directory (false when the drive is not
// mapped), and a name that does not exist exactly is matched without regard
// to letter case.
bool hostpath(const char* dosname, std::string& out);

// ---- statements ------------------------------------------------------------------
// PRINT # (0xE8, 0xEA, 0xEB) and WRITE # (0xFA, 0xFB) items.
void rtfprint(int op, int type, float value, const char* text, int32_t len, uint16_t number);
void rtfwrite(int op, int type, float value, const char* text, int32_t len, uint16_t number);
// Assignment into a FIELD buffer variable (0xFC): a string variable (type 2,
// number) or a string array element (type 5, array number, element offset).
void putsbuffer(int type, uint16_t number, int32_t element, const char* text, int32_t len);

void rtopen(int op);
void rtclose(int op);
void rtfield(int op);
void rtget(int op);
void rtput(int op);
void rtfinput(int op);
void rtflineinput(int op);
void rtfilestuff(int op);  // MKDIR, RMDIR and KILL: the directory and file statements
void rtsetcom(int op);

double rtfeof(int token);       // tokens 18 and 26
double rtfcomstat(int token);   // token 27
int32_t rtfdir(int token, char* buf);     // tokens 110, 111, 112
int32_t rtfinputd(int token, char* buf);  // tokens 115, 116

// Writes one character to a block (serial port or file; a file turns a line
// feed into carriage return and line feed).
void fputcharblock(fcblayout& f, uint8_t c);
// Writes an append file's pending lines (all of its pending bytes when all
// is set) at the file's end, holding the file's lock, after removing an end
// mark that a CLOSE (this program's or another's) left there. False when
// the write failed (fwritefailed is then set).
bool appendflush(fcblayout& f, bool all);

// ---- serial ports ----------------------------------------------------------------
// Reads an option list (speed, parity, data, stop, DTR, RTS) into the block.
void getcomdata(const char* options, fcblayout& f);
// Phase 0 opens and configures, phase 1 configures an open port; 0 or 1021.
int startcom(fcblayout& f, int phase);
void stopcom(fcblayout& f);
void writecom(uint8_t c, fcblayout& f);
int32_t comloc(fcblayout& f);
// Reads what waits, at most count characters, never waiting; returns the
// number stored (buffer zero-terminated).
int32_t cominput(int32_t count, fcblayout& f, char* buffer);
uint16_t getcomstat(fcblayout& f);
// The status value of line-error bits (receive overflow 1, overrun 2,
// parity 4, framing 8, break 16): overflow or overrun 1, parity 2,
// framing 4, break 8.
uint16_t comstatbits(uint16_t errors);
