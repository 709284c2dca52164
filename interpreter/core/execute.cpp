// The statement dispatcher and the control-flow statements.
#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "console/console.h"
#include "core/core.h"
#include "core/decoded.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "load/load.h"
#include "shell/shell.h"
#include "values/values.h"

void procgosub(int op) {
    uint16_t target = readaddress();
    if (core.runtimegosubp < 0 || core.runtimegosubp >= maxgosubs) {
        displayrterror(errgosubstackfull);
        return;
    }
    core.runtimegosubs[core.runtimegosubp++] = values.runpoint;
    values.runpoint = target;
}

void procstop(int op) { core.done = 1; }

void procbeep(int op) { messagebeep(); }

void procdata(int op) {
    // Skip the item text up to its zero byte, then the zero byte and the
    // link to the next DATA statement.
    for (uint32_t i = 0; i < 65536 && values.runtime[values.runpoint] != 0; ++i) ++values.runpoint;
    values.runpoint = uint16_t(values.runpoint + 5);
}

namespace {

// An expression block whose second byte is the end marker is passed over
// without running the evaluator.
inline void operandblock(int op) {
    if (peekbyte(1) == kexprend) values.runpoint = uint16_t(values.runpoint + 2);
    else runblock(values.runpoint);
}

// A jump from the current position (just past the statement's address
// field) discards every innermost FOR frame whose body it leaves.
inline void jumpto(uint16_t target, forframe* frames, int& forp) {
    uint16_t pos = values.runpoint;
    while (forp > 0) {
        const forframe& f = frames[forp];
        if (f.foryes <= pos && pos < f.forno && (target < f.foryes || target >= f.forno)) --forp;
        else break;
    }
    values.runpoint = target;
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
    case kintvar: isint = true; ival = values.runtimeintvars[sn]; break;
    case kintconst: isint = true; ival = values.runtimeintc[sn]; break;
    case kinttemp: isint = true; ival = values.istatementarea[sn]; break;
    case kintelem:
        isint = true;
        values.runpoint = uint16_t(values.runpoint - 3);
        ival = getintresult();
        break;
    case ksinglevar: dval = values.runtimedvars[sn]; break;
    case ksingleconst: dval = values.runtimefloatc[sn]; break;
    case kfloattemp: dval = values.statementarea[sn]; break;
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
    case kintvar: values.runtimeintvars[tn] = isint ? ival : toint16(dval); return;
    case ksinglevar: values.runtimedvars[tn] = isint ? float(ival) : tosingle(dval); return;
    case kintelem: {
        int32_t off = pointtoarrayelement(kintelem, tn);
        writeelement(kintelem, off, isint ? double(ival) : double(tosingle(dval)));
        return;
    }
    case ksingleelem: case klongvar: case klongelem:
        putdata(tt, tn, isint ? double(ival) : dval);
        return;
    case kstringvar:
        if (op == oplet) putstring(tn, text, slen);
        else putsbuffer(kstringvar, tn, 0, text, slen);
        return;
    case kstringelem: {
        int32_t off = pointtoarrayelement(kstringelem, tn);
        if (op == oplet) putastring(text, slen, off);
        else putsbuffer(kstringelem, tn, off, text, slen);
        return;
    }
    case kfunction:
        if (tn == fnmid) rtsmid(text, slen);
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
        if (op == opinput) cprint2(13);
        if (type == kstringvar) putstring(number, text, len);
        else putastring(text, len, pointtoarrayelement(kstringelem, number));
        return;
    }
    case ksinglevar: case ksingleelem: case kintvar: case kintelem: case klongvar: case klongelem: {
        int32_t len = std::min<int32_t>(std::max<int32_t>(rtinputstring(text, 0), 0), maxstringlen);
        if (op == opinput) cprint2(13);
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
        bberror(errprogramfile);
        endprocess(errprogramfile);
    }
    readrt(text, 1);
    forgetdecoded();  // the byte-code is the new program's
}

void forstatement(forframe* frames, int& forp) {
    if (forp >= maxforframes) {
        displayrterror(errforstackfull);
        return;
    }
    forframe& f = frames[++forp];
    operandblock(opfor);
    float start = tosingle(getdresult());
    operandblock(opfor);
    if (isintegerkind(peekbyte())) {
        f.fortoptype = 1;
        f.fortopi = getintresult();
    } else {
        f.fortoptype = 0;
        f.fortop = tosingle(getdresult());
    }
    operandblock(opfor);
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
    f.forarraypt = values.runpoint;
    putdata(f.fortype, f.fornumber, start);
    f.forno = readaddress();
    f.foryes = values.runpoint;
    f.forquick = f.fortype == kintvar && f.fortoptype && f.forsteptype ? (f.forstepi >= 0 ? 1 : 2) : 0;
    float limit = f.fortoptype ? float(f.fortopi) : f.fortop;
    bool enter = f.forstepi >= 0 ? limit >= start : limit <= start;
    if (enter) {
        values.runpoint = f.foryes;
    } else {
        values.runpoint = f.forno;
        --forp;
    }
}

inline bool simpleloop(const forframe& f) {
    return f.fortype == kintvar || f.fortype == ksinglevar || f.fortype == klongvar;
}

[[gnu::noinline]] bool nextother(forframe& f) {
    // Array elements: read, add in single precision and store back, reading
    // the subscripts again each time.
    values.runpoint = f.forarraypt;
    float v = tosingle(fetchnumber(f.fortype, f.fornumber)) + (f.forsteptype ? float(f.forstepi) : f.forstep);
    values.runpoint = f.forarraypt;
    putdata(f.fortype, f.fornumber, v);
    float limit = f.fortoptype ? float(f.fortopi) : f.fortop;
    return f.forstepi >= 0 ? v <= limit : v >= limit;
}

// The step of a NEXT on an integer, single or long loop variable, and the
// test whether the loop goes on.
[[gnu::always_inline]] inline bool nextsimple(forframe& f) {
    if (f.forquick) {  // an integer loop with integer step and limit: one test
        int16_t& var = values.runtimeintvars[f.fornumber];
        int16_t v = int16_t(uint16_t(var + f.forstepi));
        var = v;
        return f.forquick == 1 ? v <= f.fortopi : v >= f.fortopi;
    }
    if (f.fortype == kintvar) {
        int16_t& var = values.runtimeintvars[f.fornumber];
        int16_t v = f.forsteptype ? int16_t(uint16_t(var + f.forstepi))
                                  : toint16(double(var) + double(f.forstep));
        var = v;
        if (f.fortoptype) return f.forstepi >= 0 ? v <= f.fortopi : v >= f.fortopi;
        return f.forstepi >= 0 ? double(v) <= double(f.fortop) : double(v) >= double(f.fortop);
    }
    float step = f.forsteptype ? float(f.forstepi) : f.forstep;
    float v;
    if (f.fortype == klongvar) {
        // As for every other kind: the value read in single precision.
        int32_t& var = values.runtimelongvars[f.fornumber];
        v = tosingle(double(var)) + step;
        var = toint32(v);
    } else {
        float& var = values.runtimedvars[f.fornumber];
        v = var + step;
        var = v;
    }
    float limit = f.fortoptype ? float(f.fortopi) : f.fortop;
    return f.forstepi >= 0 ? v <= limit : v >= limit;
}

// NEXT on the innermost frame, 'after' the offset just past its opcode:
// the next pass, or the frame's end. Returns the offset to go on from.
// Loops on an integer, single or long variable run here at once; an array
// element (whose subscripts are read again) and NEXT without FOR are
// handed over first (handover, with 'left' the pump's grant still to go),
// since they may report an error.
[[gnu::always_inline]] inline uint16_t nextstatement(forframe* frames, int& forp, uint16_t after, uint32_t& left) {
    forframe& f = frames[forp];
    bool again;
    if (f.forquick || (forp > 0 && simpleloop(f))) [[likely]] {  // slot 0's zero frame is neither
        again = nextsimple(f);
    } else {
        handover(after, left);
        if (forp <= 0) {
            displayrterror(errnextwithoutfor);
            return values.runpoint;
        }
        again = nextother(f);
    }
    if (again) return f.foryes;
    --forp;
    return f.forno;
}

// The activation of execute: its FOR frames (slots 1 to 49; slot 0 never
// holds one), the string buffer of its statements, and whether a RETURN
// took the paint handler's marker, which ends the activation at once.
struct activation {
    forframe frames[maxforframes + 1];
    int forp = 0;
    bool leave = false;
    char text[stringbufsize];
};

// The dispatcher's own statement handlers (the opcode table names them),
// each with runpoint just past its opcode.
void procend(uint8_t, activation&) { core.done = 1; }
void procchain(uint8_t op, activation& a) { chain(op, a.text); }
void procassign(uint8_t op, activation& a) {  // LET, and FLET into a FIELD buffer
    operandblock(op);
    assignrest(op, a.text);
}
void procgoto(uint8_t, activation& a) {
    uint16_t target = readaddress();
    jumpto(target, a.frames, a.forp);
}
void procif(uint8_t op, activation& a) {
    operandblock(op);
    int16_t cond = getintresult();
    uint16_t target = readaddress();
    if (cond != -1) jumpto(target, a.frames, a.forp);
}
void procfor(uint8_t, activation& a) { forstatement(a.frames, a.forp); }
void procnext(uint8_t, activation& a) {
    uint32_t left = 0;  // the dispatcher has handed over
    values.runpoint = nextstatement(a.frames, a.forp, values.runpoint, left);
}
void procreturn(uint8_t, activation& a) {
    if (core.runtimegosubp <= 0) {
        displayrterror(errreturnwithoutgosub);
        return;
    }
    if (core.runtimegosubp > maxgosubs) core.runtimegosubp = maxgosubs;
    uint32_t entry = core.runtimegosubs[--core.runtimegosubp];
    if (entry == paintmarker) a.leave = true;
    else values.runpoint = uint16_t(entry);
}
void proccolor(uint8_t op, activation& a) {
    operandblock(op);
    operandlayout item = readoperand(a.text);
    int background = 0;  // COLOR with one value leaves the background as it is
    if (op == opcolorback) {
        operandblock(op);
        background = getintresult();
    }
    rtcolor(item.value, background, op);
}
void procprint(uint8_t op, activation& a) {
    operandblock(op);
    operandlayout item = readoperand(a.text);
    rtprint(op, item.kind, item.value, a.text, item.len, item.number);
}
void procfprint(uint8_t op, activation& a) {
    operandblock(op);
    operandlayout item = readoperand(a.text);
    rtfprint(op, item.kind, tosingle(item.value), a.text, item.len, item.number);
}
void procfwrite(uint8_t op, activation& a) {
    operandblock(op);
    operandlayout item = readoperand(a.text);
    rtfwrite(op, item.kind, tosingle(item.value), a.text, item.len, item.number);
}
void procinput(uint8_t op, activation& a) { input(op, a.text); }
void procnewline(uint8_t, activation&) {
    docrlf(console.bottomrow);
    console.currentcol = int16_t(console.currentcol + 1);
}
void proclocate(uint8_t op, activation&) {
    operandblock(op);
    int row = getintresult();
    operandblock(op);
    int col = getintresult();
    operandblock(op);
    int cursor = getintresult();
    rtlocate(row, col, cursor);
}
void procrestore(uint8_t, activation&) { values.datapointer = uint32_t(readaddress()) + 1; }
void procfile(uint8_t op, activation&) {
    operandblock(op);
    files.currentfile = getintresult();
}
void procprinteron(uint8_t, activation&) { console.cprinterflag = 1; }
void procprinteroff(uint8_t, activation&) { console.cprinterflag = 0; }
void proctraplevel(uint8_t op, activation&) {
    operandblock(op);
    int16_t v = getintresult();
    core.debuglevel = (v == 5 || v == 7) ? v : 7;
}
void procbad(uint8_t, activation&) { displayrterror(errbadopcode); }

using handlerfn = void (*)(uint8_t op, activation& a);

// A table entry for a handler of either form.
template <auto handler>
void runhandler(uint8_t op, activation& a) {
    if constexpr (std::is_invocable_v<decltype(handler), int>) handler(op);
    else handler(op, a);
}

constexpr std::array<handlerfn, 256> makehandlers() {
    std::array<handlerfn, 256> table{};
    for (handlerfn& h : table) h = procbad;
#define WKV_HANDLER(code, name, mnemonic, layout, handler) table[code] = runhandler<handler>;
    WKV_OPCODES(WKV_HANDLER)
#undef WKV_HANDLER
    return table;
}

constexpr std::array<handlerfn, 256> handlers = makehandlers();

}  // namespace

// The loop keeps the byte-code position in a local between statements and
// in the hot statements (assignment, NEXT, GOTO, IF), and hands it over
// through runpoint to everything else. The message pump leaves runpoint as
// it found it (a paint handler run saves and restores it), so the position
// survives the pump call without being read back. The pump's check runs
// before every statement: statements on the pump's grant (pumpgrantnext)
// count it down in a local, and every path that leaves the loop's own
// fast code goes through handover first.
void execute(int level) {
    if (level == 0) {
        shell.buttoncount = 0;
        shell.mousestate = 0;
        core.debuglevel = 7;
        console.pendingscroll = 0;
        console.currentcol = 1;
        console.pcurrentcol = 1;
        console.cprinterflag = 0;
        values.firstemptyblock = 0;
        values.runpoint = 0;
        forgetdecoded();  // the byte-code may have been loaded since the last run
        core.pumpgrant = 0;    // a run ended by an error report leaves nothing to count
    }
    activation act;
    forframe* const frames = act.frames;
    frames[0] = forframe{};
    int& forp = act.forp;
    char* const text = act.text;
    uint16_t pc = values.runpoint;
    uint32_t left = 0;  // statements still to go on the pump's grant
    core.done = 0;
    while (core.done == 0) {
        // runpoint is set here only for the pump (a paint handler run saves
        // it); every path below that hands over to other code sets it.
        if (left != 0) {
            --left;
        } else {
            handover(pc, left);
            if (statementcheck() > 0) {
                core.done = 1;
                break;
            }
            left = pumpgrantnext();
        }
    statement:
        uint32_t decoded = decodedat[pc];
        if (decoded >= decodedfirst) {
            uint16_t at;
            const microop* m = runmicroops(&decodedops[decoded - decodedfirst], left, at);
            if (m == nullptr) {
                pc = at;
                continue;
            }
            if (m->code == mif) {
                values.runpoint = m->at;  // where a jump out of a loop starts from
                if (*static_cast<const int16_t*>(m->a) != -1) jumpto(m->target, frames, forp);
                pc = values.runpoint;
                continue;
            }
            // The general form of the rest of the statement.
            uint16_t code = m->code;
            handover(m->at, left);
            if (code == mletgeneral || code == mifgeneral) evaluatefrom(values.runpoint);
            if (code == mletrest || code == mletgeneral) {
                assignrest(oplet, text);
            } else {
                int16_t cond = getintresult();  // any kind, with its tail
                uint16_t target = readaddress();
                if (cond != -1) jumpto(target, frames, forp);
            }
            pc = values.runpoint;
            continue;
        }
        if (decoded == 0) [[unlikely]] {
            decodestatement(pc);
            goto statement;
        }
        if (decoded == decodednext) {
            pc = nextstatement(frames, forp, uint16_t(pc + 1), left);
            goto next;  // with no grant left when it has handed over
        }
        {
            const uint8_t* code = values.runtime;
            uint8_t op = code[pc];
            pc = uint16_t(pc + 1);
            if (op == opgoto) {
                uint16_t target = uint16_t(code[uint16_t(pc + 2)] << 8 | code[uint16_t(pc + 3)]);
                values.runpoint = uint16_t(pc + 4);  // where the jump starts from
                jumpto(target, frames, forp);
                pc = values.runpoint;
                continue;
            }
            handover(pc, left);
            handlers[op](op, act);
            if (act.leave) return;
            pc = values.runpoint;
            continue;
        }
    next:
        // After the fast code, which cannot end the run, the next statement
        // starts at once when it is on the pump's grant.
        if (left != 0) {
            --left;
            goto statement;
        }
    }
    pumpsettle(left);
}
