// Serial ports COM1 to COM4: option lists, configuration, reading, writing,
// queue count and line status.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "expr/expr.h"
#include "files/blocks.h"
#include "files/comport.h"
#include "files/dosnames.h"
#include "files/files.h"
#include "core/pump.h"
#include "values/values.h"


// Settings go from an option string such as "9600,N,8,1" into character fields of a file control
// block, and from there into the port's device control block, which is read from the device,
// altered and written back. startcom with phase 0 opens the handle that the transfer functions
// need; rtsetcom configures the open port again with phase 1. Line errors are reported as status
// bits through getcomstat.
void getcomdata(const char* options, fcblayout& f) {
    if (!options) return;
    const char* p = options;
    for (int field = 0; field < 6; field++) {
        std::string v;
        while (*p && *p != ',') {
            if (*p != ' ') v += *p;
            p++;
        }
        // An empty field leaves the block's value as it is, so ",,8" changes only the data bits.
        if (!v.empty()) {
            switch (field) {
                case 0: f.fspeed = uint32_t(std::atol(v.c_str())); break;
                case 1: f.fparity = uint8_t(v[0]); break;
                case 2: f.fdata = uint8_t(v[0]); break;
                case 3:
                    // The stored code is one less than the digit: "1" becomes '0' and "2" becomes
                    // '1'. "1.5" would give '0' as well, so the test for the point replaces it
                    // with '2', which startcom maps to one and a half.
                    f.fstop = uint8_t(v[0] - 1);
                    if (v.size() > 1 && v[1] == '.') f.fstop = '2';
                    break;
                case 4: f.fdtr = v[0] == '1' ? '1' : '0'; break;
                case 5: f.frts = v[0] == '1' ? '1' : '0'; break;
            }
        }
        if (*p != ',') break;
        p++;
    }
}

int startcom(fcblayout& f, int phase) {
    // Only COM1 to COM4 have a device control block and a device mapping.
    if (f.fcomnumber < 0 || f.fcomnumber > 3) return 1021;
    if (phase == 0) {
        // A port is opened once at a time, as the driver allows.
        for (const fcblayout& o : files.fcbs)
            if (&o != &f && o.usernumber != 0 && o.opentype == modeserial && o.fcomnumber == f.fcomnumber) return 1021;
        int h = comport::open(files.comdevices[f.fcomnumber]);
        if (h < 0) return 1021;
        f.fdevicenum = int16_t(h);
    }
    // A failure in phase 0 gives back the handle opened above; in phase 1 the port was open before
    // the call and stays open.
    auto fail = [&f, phase]() {
        if (phase == 0) {
            comport::close(f.fdevicenum);
            f.fdevicenum = -1;
        }
        return 1021;
    };
    comport::dcb& d = files.mydcb0[f.fcomnumber];
    if (!comport::getstate(f.fdevicenum, d)) return fail();
    d.baudrate = f.fspeed;
    d.bytesize = uint8_t(f.fdata - '0');
    switch (f.fparity) {
        case 'E': d.parity = comport::evenparity; break;
        case 'O': d.parity = comport::oddparity; break;
        case 'N': d.parity = comport::noparity; break;
        case 'S': d.parity = comport::spaceparity; break;
        default: d.parity = comport::markparity; break;
    }
    d.stopbits = f.fstop == '0' ? comport::onestopbit : f.fstop == '1' ? comport::twostopbits : comport::one5stopbits;
    d.dtrdisable = f.fdtr != '1';
    d.rtsdisable = f.frts != '1';
    if (!comport::setstate(f.fdevicenum, d)) return fail();
    return 0;
}

void stopcom(fcblayout& f) {
    comport::close(f.fdevicenum);
    f.fdevicenum = -1;
}

void writecom(uint8_t c, fcblayout& f) { (void)comport::write(f.fdevicenum, &c, 1); }

int32_t comloc(fcblayout& f) { return comport::inqueue(f.fdevicenum); }

int32_t cominput(int32_t count, fcblayout& f, char* buffer) {
    int32_t n = 0;
    while (n < count) {
        // Keep the window alive; a close request ends the program here.
        if (messagecheck() > 0 || core.done) {
            cleanuphook();
            endprocess(0);
        }
        uint8_t b;
        // The first read that yields no byte ends the loop, so fewer than count bytes can come
        // back.
        if (comport::read(f.fdevicenum, &b, 1) == 1) {
            buffer[n++] = char(b);
            continue;
        }
        // getcomstat clears a saved status as it returns it, so storing the result keeps it for
        // the next status query.
        f.comstat = getcomstat(f);
        break;
    }
    // The terminator follows the last byte, so buffer must hold count + 1 bytes.
    buffer[n] = 0;
    return n;
}

uint16_t getcomstat(fcblayout& f) {
    if (f.comstat != 0) {
        uint16_t s = f.comstat;
        f.comstat = 0;
        return s;
    }
    return comstatbits(comport::errors(f.fdevicenum));
}

// Several errors combine: a parity and a framing error together give 2 | 4 = 6.
uint16_t comstatbits(uint16_t errors) {
    uint16_t s = 0;
    if (errors & comport::errparity) s |= 2;
    if (errors & (comport::errrxover | comport::erroverrun)) s |= 1;
    if (errors & comport::errbreak) s |= 8;
    if (errors & comport::errframe) s |= 4;
    return s;
}

void rtsetcom(int op) {
    evaluate(op);
    int16_t number = getintresult();
    char options[stringbufsize];
    int32_t len = 0;
    evaluate(op);
    getstringresult(options, &len);
    int i = findfcb(number);
    if (i < 0) {
        displayrterror(errfunctionfile);
        return;
    }
    fcblayout& f = files.fcbs[i];
    if (f.opentype != modeserial) return;
    getcomdata(options, f);
    (void)startcom(f, 1);
}

double rtfcomstat(int token) {
    fcblayout* f = functionfileblock(readnumber());
    if (!f) return 0;
    return f->opentype == modeserial ? getcomstat(*f) : 0;
}
