// The statement dispatcher and the control-flow statements.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "expr/fastpath.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "load/load.h"
#include "shell/shell.h"
#include "values/values.h"

// The byte-code block: always runtimespan bytes, zero beyond the code.
static uint8_t runtimeblock[runtimespan];
uint8_t* runtime = runtimeblock;
uint16_t runpoint = 0;
uint32_t runpointmax = 10;

int16_t done = 0;
int16_t debuglevel = 0;
uint32_t runtimegosubs[maxgosubs];
int16_t runtimegosubp = 0;

void procgosub(int op) {
    uint16_t target = readaddress();
    if (runtimegosubp < 0 || runtimegosubp >= maxgosubs) {
        displayrterror(errgosubstackfull);
        return;
    }
    runtimegosubs[runtimegosubp++] = runpoint;
    runpoint = target;
}

void procstop(int op) { done = 1; }

void procbeep(int op) { messagebeep(); }

void procdata(int op) {
    // Skip the item text up to its zero byte, then the zero byte and the
    // link to the next DATA statement.
    for (uint32_t i = 0; i < 65536 && runtime[runpoint] != 0; ++i) ++runpoint;
    runpoint = uint16_t(runpoint + 5);
}

namespace {

// An expression block whose second byte is the end marker is passed over
// without running the evaluator.
inline void operandblock(int op) {
    if (peekbyte(1) == kexprend) runpoint = uint16_t(runpoint + 2);
    else runpoint = evaluatefast(runpoint);
}

// A jump from the current position (just past the statement's address
// field) discards every innermost FOR frame whose body it leaves.
inline void jumpto(uint16_t target, forframe* frames, int& forp) {
    uint16_t pos = runpoint;
    while (forp > 0) {
        const forframe& f = frames[forp];
        if (f.foryes <= pos && pos < f.forno && (target < f.foryes || target >= f.forno)) --forp;
        else break;
    }
    runpoint = target;
}

// The assignment after its source block has run: the source reference,
// the target block and the target reference.
[[gnu::noinline]] void assignrest(uint8_t op, char* text) {
    uint8_t st = readbyte();
    uint16_t sn = readword();
    bool isint = false;
    int16_t ival = 0;
    double dval = 0;
    int32_t slen = 0;
    switch (st) {
    case kintvar: isint = true; ival = runtimeintvars[sn]; break;
    case kintconst: isint = true; ival = runtimeintc[sn]; break;
    case kinttemp: isint = true; ival = istatementarea[sn]; break;
    case kintelem:
        isint = true;
        runpoint = uint16_t(runpoint - 3);
        ival = getintresult();
        break;
    case ksinglevar: dval = runtimedvars[sn]; break;
    case ksingleconst: dval = runtimefloatc[sn]; break;
    case kfloattemp: dval = statementarea[sn]; break;
    default: {
        operandlayout source;
        source.kind = st;
        source.number = sn;
        fetchoperand(source, text);
        dval = source.value;
        slen = source.len;
        break;
    }
    }
    operandblock(op);
    uint8_t tt = readbyte();
    uint16_t tn = readword();
    switch (tt) {
    case kintvar: runtimeintvars[tn] = isint ? ival : toint16(dval); return;
    case ksinglevar: runtimedvars[tn] = isint ? float(ival) : tosingle(dval); return;
    case kintelem: {
        int32_t off = pointtoarrayelement(kintelem, tn);
        writeelement(kintelem, off, isint ? double(ival) : double(tosingle(dval)));
        return;
    }
    case ksingleelem: case klongvar: case klongelem:
        putdata(tt, tn, isint ? double(ival) : dval);
        return;
    case kstringvar:
        if (op == 0x3D) putstring(tn, text, slen);
        else putsbuffer(kstringvar, tn, 0, text, slen);
        return;
    case kstringelem: {
        int32_t off = pointtoarrayelement(kstringelem, tn);
        if (op == 0x3D) putastring(text, slen, off);
        else putsbuffer(kstringelem, tn, off, text, slen);
        return;
    }
    case kfunction:
        if (tn == 104) rtsmid(text, slen);
        return;
    default: return;
    }
}

void input(uint8_t op, char* text) {
    operandblock(op);
    uint8_t type = readbyte();
    uint16_t number = readword();
    switch (type) {
    case kstringvar: case kstringelem: {
        int32_t len = std::min<int32_t>(std::max<int32_t>(rtinputstring(text, 1), 0), maxstringlen);
        if (op == 0xD2) cprint2(13);
        if (type == kstringvar) putstring(number, text, len);
        else putastring(text, len, pointtoarrayelement(kstringelem, number));
        return;
    }
    case ksinglevar: case ksingleelem: case kintvar: case kintelem: case klongvar: case klongelem: {
        int32_t len = std::min<int32_t>(std::max<int32_t>(rtinputstring(text, 0), 0), maxstringlen);
        if (op == 0xD2) cprint2(13);
        // The reply converts as VAL converts: rounded to single precision
        // before the store gives it the target's own kind.
        putdata(type, number, tosingle(decimalvalue(text, len)));
        return;
    }
    default: return;
    }
}

void chain(uint8_t op, char* text) {
    operandblock(op);
    int32_t len = 0;
    getstringresult(text, &len);
    // A name with a zero byte inside cannot name the file it spells.
    if (std::memchr(text, 0, std::size_t(len))) {
        bberror(235);
        endprocess(235);
    }
    readrt(text, 1);
}

void forstatement(forframe* frames, int& forp) {
    if (forp >= maxforframes) {
        displayrterror(errforstackfull);
        return;
    }
    forframe& f = frames[++forp];
    operandblock(0xEF);
    float start = tosingle(getdresult());
    operandblock(0xEF);
    if (isintegerkind(peekbyte())) {
        f.fortoptype = 1;
        f.fortopi = getintresult();
    } else {
        f.fortoptype = 0;
        f.fortop = tosingle(getdresult());
    }
    operandblock(0xEF);
    if (isintegerkind(peekbyte())) {
        f.forsteptype = 1;
        f.forstepi = getintresult();
    } else {
        f.forsteptype = 0;
        f.forstep = tosingle(getdresult());
        f.forstepi = f.forstep < 0 ? -1 : 1;
    }
    f.fortype = readbyte();
    f.fornumber = readword();
    f.forarraypt = runpoint;
    putdata(f.fortype, f.fornumber, start);
    f.forno = readaddress();
    f.foryes = runpoint;
    f.forquick = f.fortype == kintvar && f.fortoptype && f.forsteptype ? (f.forstepi >= 0 ? 1 : 2) : 0;
    float limit = f.fortoptype ? float(f.fortopi) : f.fortop;
    bool enter = f.forstepi >= 0 ? limit >= start : limit <= start;
    if (enter) {
        runpoint = f.foryes;
    } else {
        runpoint = f.forno;
        --forp;
    }
}

[[gnu::noinline]] bool nextother(forframe& f) {
    // Long variables and array elements: read, add in single precision and
    // store back, reading the subscripts again each time.
    runpoint = f.forarraypt;
    float v = tosingle(fetchnumber(f.fortype, f.fornumber)) + (f.forsteptype ? float(f.forstepi) : f.forstep);
    runpoint = f.forarraypt;
    putdata(f.fortype, f.fornumber, v);
    float limit = f.fortoptype ? float(f.fortopi) : f.fortop;
    return f.forstepi >= 0 ? v <= limit : v >= limit;
}

// The step of a NEXT on an integer or single loop variable, and the test
// whether the loop goes on.
[[gnu::always_inline]] inline bool nextsimple(forframe& f) {
    if (f.fortype == kintvar) {
        int16_t& var = runtimeintvars[f.fornumber];
        int16_t v = f.forsteptype ? int16_t(uint16_t(var + f.forstepi))
                                  : toint16(double(var) + double(f.forstep));
        var = v;
        if (f.fortoptype) return f.forstepi >= 0 ? v <= f.fortopi : v >= f.fortopi;
        return f.forstepi >= 0 ? double(v) <= double(f.fortop) : double(v) >= double(f.fortop);
    }
    float& var = runtimedvars[f.fornumber];
    float v = f.forsteptype ? var + float(f.forstepi) : var + f.forstep;
    var = v;
    float limit = f.fortoptype ? float(f.fortopi) : f.fortop;
    return f.forstepi >= 0 ? v <= limit : v >= limit;
}

// NEXT on the innermost frame: the next pass, or the frame's end.
void nextstatement(forframe* frames, int& forp) {
    if (forp <= 0) {
        displayrterror(errnextwithoutfor);
        return;
    }
    forframe& f = frames[forp];
    bool again = f.fortype == kintvar || f.fortype == ksinglevar ? nextsimple(f) : nextother(f);
    if (again) {
        runpoint = f.foryes;
    } else {
        runpoint = f.forno;
        --forp;
    }
}

// Every statement but the hot ones, with runpoint just past its opcode.
// Returns true when the activation ends at once (RETURN to the paint
// handler's marker).
[[gnu::noinline]] bool statement(uint8_t op, forframe* frames, int& forp, char* text) {
    operandlayout item;  // the item of PRINT, PRINT #, WRITE # and COLOR
    switch (op) {
    case 0x00: done = 1; break;
    case 0x02: chain(op, text); break;
    case 0x03: case 0x04: rtfield(op); break;
    case 0x05: case 0x06: case 0xF5: rtput(op); break;
    case 0x07: case 0x08: case 0xF4: rtget(op); break;
    case 0x0A: rtsetcom(op); break;
    case 0x0B: rtcbutton(op); break;
    case 0x0C: case 0x0D: case 0x0E: rtbutton(op); break;
    case 0x0F: rtscrollarea(op); break;
    case 0x10: rtmainmenu(op); break;
    case 0x11: rtaddsubmenu(op); break;
    case 0x12: case 0x13: rtmenuitem(op); break;
    case 0x14: rtscreen(op); break;
    case 0x15: rtline(op); break;
    case 0x16:
        operandblock(op);
        item = readoperand(text);
        rtcolor(item.value, 0, op);
        break;
    case 0x17: rtcircle(op); break;
    case 0x18: rtpaint(op); break;
    case 0x19: case 0x1A: rtpset(op); break;
    case 0x1B: rtgetg(op); break;
    case 0x1C: rtputg(op); break;
    case 0x1D: rtposition(op); break;
    case 0x1E: rtcreatefont(op); break;
    case 0x1F: proconpaint(op); break;
    case 0x20: rtpalette(op); break;
    case 0x21: rtrandomize(op); break;
    case 0x22: rtselectfont(op); break;
    case 0xFC:
        operandblock(op);
        assignrest(op, text);
        break;
    case 0xC8: case 0xCE: case 0xD1:
        operandblock(op);
        item = readoperand(text);
        rtprint(op, item.kind, item.value, text, item.len, item.number);
        break;
    case 0xCF: makedim(op); break;
    case 0xD2: case 0xED: input(op, text); break;
    case 0xD3:
        docrlf(bottomrow);
        currentcol = int16_t(currentcol + 1);
        break;
    case 0xD4: procgosub(op); break;
    case 0xD5: {
        if (runtimegosubp <= 0) {
            displayrterror(526);
            break;
        }
        if (runtimegosubp > maxgosubs) runtimegosubp = maxgosubs;
        uint32_t entry = runtimegosubs[--runtimegosubp];
        if (entry == paintmarker) return true;
        runpoint = uint16_t(entry);
        break;
    }
    case 0xD6: procstop(op); break;
    case 0xD7: {
        operandblock(op);
        int row = getintresult();
        operandblock(op);
        int col = getintresult();
        operandblock(op);
        int cursor = getintresult();
        rtlocate(row, col, cursor);
        break;
    }
    case 0xDD: proccls(op); break;
    case 0xDE: procbeep(op); break;
    case 0xDF: procdata(op); break;
    case 0xE0: datapointer = uint32_t(readaddress()) + 1; break;
    case 0xE1: rtfread(op); break;
    case 0xE2: rtprintu(op); break;
    case 0xE3: case 0xE6: rtprintuc(op); break;
    case 0xE4: {
        operandblock(op);
        item = readoperand(text);
        operandblock(op);
        int background = getintresult();
        rtcolor(item.value, background, op);
        break;
    }
    case 0xE5: rtopen(op); break;
    case 0xE7: rtclose(op); break;
    case 0xE8: case 0xEA: case 0xEB:
        operandblock(op);
        item = readoperand(text);
        rtfprint(op, item.kind, tosingle(item.value), text, item.len, item.number);
        break;
    case 0xEC:
        operandblock(op);
        currentfile = getintresult();
        break;
    case 0xEE: rtfinput(op); break;
    case 0xEF: forstatement(frames, forp); break;
    case 0xF1: cprinterflag = 1; break;
    case 0xF2: {
        operandblock(op);
        int16_t v = getintresult();
        debuglevel = (v == 5 || v == 7) ? v : 7;
        break;
    }
    case 0xF3: rtflineinput(op); break;
    case 0xF6: case 0xF7: case 0xF8: rtfilestuff(op); break;
    case 0xF9: cprinterflag = 0; break;
    case 0xFA: case 0xFB:
        operandblock(op);
        item = readoperand(text);
        rtfwrite(op, item.kind, tosingle(item.value), text, item.len, item.number);
        break;
    default:
        displayrterror(999);
        break;
    }
    return false;
}

}  // namespace

// The loop keeps the byte-code position in a local between statements and
// in the hot statements (assignment, NEXT, GOTO, IF), and hands it over
// through runpoint to everything else. The message pump leaves runpoint as
// it found it (a paint handler run saves and restores it), so the position
// survives the pump call without being read back.
void execute(int level) {
    if (level == 0) {
        buttoncount = 0;
        mousestate = 0;
        debuglevel = 7;
        pendingscroll = 0;
        currentcol = 1;
        pcurrentcol = 1;
        cprinterflag = 0;
        firstemptyblock = 0;
        runpoint = 0;
    }
    forframe frames[maxforframes + 1];  // slots 1 to 49 hold frames
    frames[0] = forframe{};
    int forp = 0;
    char text[stringbufsize];
    uint16_t pc = runpoint;
    done = 0;
    while (done == 0) {
        runpoint = pc;
        if (messagecheck() > 0) {
            done = 1;
            break;
        }
        const uint8_t* code = runtime;
        uint8_t op = code[pc];
        pc = uint16_t(pc + 1);
        if (op == 0xF0 && frames[forp].forquick) {  // slot 0 never holds a frame
            // NEXT of an integer loop with integer step and limit.
            forframe& f = frames[forp];
            int16_t& var = runtimeintvars[f.fornumber];
            int16_t v = int16_t(uint16_t(var + f.forstepi));
            var = v;
            if (f.forquick == 1 ? v <= f.fortopi : v >= f.fortopi) {
                pc = f.foryes;
            } else {
                pc = f.forno;
                --forp;
            }
            continue;
        }
        if (op == 0x3D) {
            if (code[uint16_t(pc + 1)] == kexprend) pc = uint16_t(pc + 2);
            else pc = evaluatefast(pc);
            // The common cases inline: an integer source into an integer
            // variable, a single or floating source into a single
            // variable, each through an empty target block.
            uint8_t st = code[pc];
            if (code[uint16_t(pc + 4)] == kexprend) {
                uint8_t tt = code[uint16_t(pc + 5)];
                uint16_t sn = be16(code + pc + 1);
                uint16_t tn = be16(code + pc + 6);
                if (tt == kintvar && (st == kinttemp || st == kintvar || st == kintconst)) {
                    runtimeintvars[tn] = st == kinttemp ? istatementarea[sn]
                                       : st == kintvar ? runtimeintvars[sn] : runtimeintc[sn];
                    pc = uint16_t(pc + 8);
                    continue;
                }
                double d;
                if (tt == ksinglevar && fastdouble(st, sn, d)) {
                    runtimedvars[tn] = tosingle(d);
                    pc = uint16_t(pc + 8);
                    continue;
                }
            }
            runpoint = pc;
            assignrest(op, text);
            pc = runpoint;
            continue;
        }
        switch (op) {
        case 0xF0: {
            // Loops on a single variable, or on an integer one with a
            // single step or limit; any other loop variable goes through
            // getdata and putdata.
            forframe& f = frames[forp];
            if (forp > 0 && (f.fortype == ksinglevar || f.fortype == kintvar)) {
                if (nextsimple(f)) {
                    pc = f.foryes;
                } else {
                    pc = f.forno;
                    --forp;
                }
                break;
            }
            runpoint = pc;
            nextstatement(frames, forp);
            pc = runpoint;
            break;
        }
        case 0xC9: {
            uint16_t target = uint16_t(code[uint16_t(pc + 2)] << 8 | code[uint16_t(pc + 3)]);
            runpoint = uint16_t(pc + 4);
            jumpto(target, frames, forp);
            pc = runpoint;
            break;
        }
        case 0xCA: {
            if (code[uint16_t(pc + 1)] == kexprend) pc = uint16_t(pc + 2);
            else pc = evaluatefast(pc);
            int16_t cond;
            uint8_t k = code[pc];
            uint16_t n = be16(code + pc + 1);
            if (k == kinttemp) cond = istatementarea[n];
            else if (k == kintvar) cond = runtimeintvars[n];
            else if (k == kintconst) cond = runtimeintc[n];
            else {
                runpoint = pc;
                cond = getintresult();  // any other kind, with its tail
                uint16_t target = readaddress();
                if (cond != -1) jumpto(target, frames, forp);
                pc = runpoint;
                break;
            }
            uint16_t target = be16(code + pc + 5);
            runpoint = uint16_t(pc + 7);
            if (cond != -1) jumpto(target, frames, forp);
            pc = runpoint;
            break;
        }
        default:
            runpoint = pc;
            if (statement(op, frames, forp, text)) return;
            pc = runpoint;
            break;
        }
    }
}
