// The state of the files subsystem: the file control blocks, the current
// file, the host's drive and serial-device mappings, the serial ports'
// device control blocks and the directory search of DIR$. One instance,
// `files`; its default member initializers are the start state of a
// process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/comport.h"
#include "files/dosnames.h"

// Open modes (opentype).
enum : int16_t {
    moderandom = 1,
    modeinput = 2,
    modeoutput = 3,
    modebinary = 4,
    modeappend = 5,
    modeserial = 6,
};

// One entry of a random file's field table.
struct fieldlayout {
    int16_t fieldtype = 0;    // 0 unused, 2 string variable, 5 string array element
    int16_t fieldstart = 0;   // first byte of the range in the record
    int16_t fieldend = 0;     // last byte of the range
    int32_t fieldnumber = 0;  // variable number, or element offset from the array's start
    int16_t sarnumber = 0;    // variable number, or array number
    bool operator==(const fieldlayout&) const = default;
};
constexpr int maxfields = 128;

struct fcblayout {
    FILE* filenumber = nullptr;  // the stream of a disk file
    int16_t opentype = 0;
    int16_t usernumber = 0;      // the program's file number; 0 = free block
    int16_t fcurrentcol = 1;     // output column of PRINT #
    int16_t eofstatus = 0;
    uint8_t flastchar = 26;      // look-ahead of sequential input; 26 = none
    int32_t flength = 0;         // record length (or the LEN value of OPEN)
    int16_t fieldcount = 0;
    int32_t fieldpos = 0;
    uint32_t fspeed = 0;
    uint16_t fparity = 'E', fdata = '7', fstop = '0';
    int16_t fcomnumber = 0;
    uint16_t fdtr = '1', frts = '1';
    uint16_t comstat = 0;
    uint16_t fin = 0, fout = 0;
    std::vector<uint8_t> fbuffer;       // the record buffer (random files)
    std::vector<fieldlayout> myfields;  // the field table (random files)
    int16_t fdevicenum = -1;            // serial device handle
    // The stream's last transfer direction (0 none, 1 read, 2 write): a
    // stream open for update needs a seek between reading and writing.
    uint8_t fdirection = 0;
    int64_t fposition = -1;  // the stream's byte position, -1 when not known
    // Append files: what PRINT # and WRITE # wrote that is not in the file
    // yet. It goes out in whole lines, each batch in one write under the
    // file's lock, so that programs appending to one file at once never
    // mix or lose each other's records (see appendflush).
    std::string fpending;
    bool fwritefailed = false;  // an append write failed, not yet raised
    bool flineopen = false;     // the last character written did not end a line
    bool operator==(const fcblayout&) const = default;
};

constexpr int fcbcount = 10;

struct filesstate {
    int16_t currentfile = 0;    // file number of the next file statement (0xEC)
    int16_t maxfcb = fcbcount;  // number of file control blocks
    fcblayout fcbs[fcbcount];   // the file control blocks
    std::string drivedirs[26];  // host directories of the drive letters A to Z ("" = not mapped)
    std::string comdevices[4];  // serial device paths of COM1 to COM4 ("" = not mapped)
    // The device control blocks of COM1 to COM4, filled from the device
    // before each change so that what the program does not set stays as it
    // was.
    comport::dcb mydcb0[4];
    std::vector<direntry> dirlist;  // the names the last DIR$ search found
    size_t dirnext = 0;             // the next of them to deliver
    uint8_t dirselector = 0;        // the attribute the search selects

    bool operator==(const filesstate&) const = default;
};
extern filesstate files;
