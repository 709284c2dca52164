// Files and serial ports: the file control blocks with OPEN and CLOSE,
// sequential files, random-access and binary records, serial ports.
#pragma once

#include <cstdint>

extern int16_t currentfile;  // file number of the next file statement (0xEC)

void initfcbs();       // marks the 10 file control blocks free (first load)
void closeallfiles();  // closes every open block (shut-down)

// PRINT # (0xE8, 0xEA, 0xEB) and WRITE # (0xFA, 0xFB) items.
void rtfprint(int op, int type, float value, const char* text, int32_t len, uint16_t number);
void rtfwrite(int op, int type, float value, const char* text, int32_t len, uint16_t number);
// Assignment into a FIELD buffer variable (0xFC): a string variable (type 2,
// number) or a string array element (type 5, element offset).
void putsbuffer(int type, uint16_t number, int32_t element, const char* text, int32_t len);

void rtopen(int op);
void rtclose(int op);
void rtfield(int op);
void rtget(int op);
void rtput(int op);
void rtfinput(int op);
void rtflineinput(int op);
void rtfilestuff(int op);
void rtsetcom(int op);

double rtfeof(int token);       // tokens 18 and 26
double rtfcomstat(int token);   // token 27
int32_t rtfdir(int token, char* buf);     // tokens 110, 111, 112
int32_t rtfinputd(int token, char* buf);  // tokens 115, 116
