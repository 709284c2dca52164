// The decoded form of LET and IF: the decoder, and the micro-operation loop.
#include "core/decoded.h"

#include <cstring>

#include "core/core.h"

uint32_t decodedat[65536];

// Room for every statement and block of any image: each takes at most
// three micro-operations per 13 bytes of instructions (an instruction with
// an element operand; one per 9 bytes without) plus one final one; the
// smallest LET or IF is 8 bytes long, the smallest block with instructions
// 11.
constexpr uint32_t maxdecodedops = 65536 / 8 + 65536 / 11 + 65536 * 3 / 13 + 16;
microop decodedops[maxdecodedops];

namespace {

uint32_t decodedcount = 0;  // micro-operations in use
bool anydecoded = false;    // whether decodedat holds any entry

// Instructions and references that end beyond this are left to the general
// path, which wraps its reads inside the byte-code block.
constexpr uint32_t decodelimit = 65519;

// The cell of a plain numeric operand (no tail), and how it is read.
bool cellof(uint8_t kind, uint16_t n, const void*& cell, uint8_t& tag) {
    switch (kind) {
    case kintvar: cell = &values.runtimeintvars[n]; tag = tagint; return true;
    case kintconst: cell = &values.runtimeintc[n]; tag = tagint; return true;
    case kinttemp: cell = &values.istatementarea[n]; tag = tagint; return true;
    case ksinglevar: cell = &values.runtimedvars[n]; tag = tagfloat; return true;
    case ksingleconst: cell = &values.runtimefloatc[n]; tag = tagfloat; return true;
    case kfloattemp: cell = &values.statementarea[n]; tag = tagdouble; return true;
    case klongvar: cell = &values.runtimelongvars[n]; tag = taglong; return true;
    case klongconst: cell = &values.runtimelongc[n]; tag = taglong; return true;
    default: return false;
    }
}

bool isintkind(uint8_t k) { return k == kintvar || k == kintconst || k == kinttemp; }

// The cell the previous micro-operation of a statement always writes, and
// whether it holds an integer; none after one that may leave it unwritten
// (division and power report errors, an unknown operator writes nothing).
struct written {
    const void* cell = nullptr;
    bool integer = false;
    // An operand read from that cell takes the value from the register.
    uint8_t tag(const void* c, uint8_t t) const {
        if (c != cell) return t;
        if (integer && t == tagint) return tagaccint;
        if (!integer && t == tagdouble) return tagaccdouble;
        return t;
    }
};

uint16_t intcode(uint8_t op) {
    switch (op) {
    case binadd: return miadd;
    case binsub: return misub;
    case binmul: return mimul;
    case bindiv: case binidiv: return midiv;
    case binpow: return mipow;
    case bineq: return mieq;
    case binlt: return milt;
    case bingt: return migt;
    case binle: return mile;
    case binge: return mige;
    case binne: return mine;
    case binand: return miand;
    case binor: return mior;
    default: return mnop;
    }
}

// Floating mode: the integer rules single out operands of integer kinds (+)
// and integer variables (-, *, /).
uint16_t floatcode(uint8_t op, uint8_t k1, uint8_t k2) {
    bool bothint = isintkind(k1) && isintkind(k2);
    bool bothvar = k1 == kintvar && k2 == kintvar;
    switch (op) {
    case binadd: return bothint ? mfaddi : mfadd;
    case binsub: return bothvar ? mfsubi : mfsub;
    case binmul: return bothvar ? mfmuli : mfmul;
    case bindiv: return bothvar ? mfdivi : mfdiv;
    case binidiv: return mfidiv;
    case binpow: return mfpow;
    case bineq: return mfeq;
    case binlt: return mflt;
    case bingt: return mfgt;
    case binle: return mfle;
    case binge: return mfge;
    case binne: return mfne;
    case binand: return mfand;
    case binor: return mfior;
    default: return mnop;
    }
}

bool writesalways(uint16_t base) {
    return base != midiv && base != mipow && base != mnop && base != mfdiv && base != mfdivi &&
           base != mfidiv && base != mfpow;
}

// The element cells of an instruction's two operands (read at once by the
// instruction that follows their element micro-operations).
int16_t elementcells[2];

// An integer element with one plain integer subscript at p (its kind
// byte): the array number and the subscript's cell.
bool plainelementref(const uint8_t* code, uint32_t p, uint16_t& array, const void*& subscript) {
    uint8_t tag;
    array = be16(code + p + 1);
    return code[p] == kintelem && array < maxarrays && code[p + 3] == 1 &&
           cellof(code[p + 4], be16(code + p + 5), subscript, tag) && tag == tagint;
}

// Decodes the instruction at p into ops[n...] (an element operand of an
// integer-mode instruction first takes a micro-operation of its own), after
// the micro-operation that wrote 'last' (updated). Returns the instruction's
// length, or 0 when the general evaluator must take it; 'general' is the
// statement's general form (generallet...), room the entries free from n.
uint32_t decodeinstruction(const uint8_t* code, uint32_t p, microop* ops, uint32_t& n, uint32_t room,
                           written& last, uint8_t general) {
    uint8_t op = code[p], mode = code[p + 1], slot = code[p + 2];
    uint8_t kinds[2];
    const void* cells[2];
    uint8_t opertags[2];
    microop elements[2];
    uint32_t nelements = 0;
    uint32_t q = p + 3;
    for (int k = 0; k < 2; ++k) {
        kinds[k] = code[q];
        uint16_t array;
        const void* subscript;
        if (mode == intmode && q + elementrefsize <= decodelimit && plainelementref(code, q, array, subscript)) {
            microop& e = elements[nelements++];
            e = microop{};
            e.code = melemint;
            e.t1 = general;
            e.at = uint16_t(p);
            e.target = array;
            e.a = subscript;
            e.r = &elementcells[k];
            cells[k] = &elementcells[k];
            opertags[k] = tagint;
            q += elementrefsize;
            continue;
        }
        if (!cellof(code[q], be16(code + q + 1), cells[k], opertags[k])) return 0;
        q += 3;
    }
    if (q > decodelimit || n + nelements + 1 >= room) return 0;
    if (mode == intmode && (opertags[0] != tagint || opertags[1] != tagint)) return 0;  // never emitted; the general path decides
    for (uint32_t k = 0; k < nelements; ++k) {
        ops[n++] = elements[k];
        last = written{elements[k].r, true};
    }
    microop& m = ops[n];
    m.a = cells[0];
    m.b = cells[1];
    uint16_t base = mode == intmode ? intcode(op) : floatcode(op, kinds[0], kinds[1]);
    uint8_t t1 = last.tag(m.a, opertags[0]);
    uint8_t t2 = last.tag(m.b, opertags[1]);
    m.t1 = 0;
    m.slot = slot;
    m.at = uint16_t(q);
    m.target = 0;
    bool floating = base == mfadd || base == mfsub || base == mfmul || base == mfdiv || base == mfpow;
    m.r = floating ? static_cast<void*>(&values.statementarea[slot]) : &values.istatementarea[slot];
    if (base == mnop) m.code = mnop;
    else if (mode == intmode) m.code = uint16_t(base + 2 * (t1 == tagaccint) + (t2 == tagaccint));
    else m.code = uint16_t(base + tags * t1 + t2);
    if (writesalways(base)) last = written{m.r, !floating};
    else last = written{};
    ++n;
    return q - p;
}

// Decodes the instructions of a block from q (just past its lead byte) into
// ops, at most room - 1 of them. Returns the offset of the result reference
// after the end marker, or 0 with q on the first instruction the general
// evaluator must take.
uint32_t decodeblockat(const uint8_t* code, uint32_t& q, microop* ops, uint32_t room, uint32_t& n,
                       written& last, uint8_t general) {
    for (;;) {
        // The general evaluator ends a block that runs past the code; leave
        // it to that.
        if (q > values.runpointmax || q + instructionsize > decodelimit || n + 1 >= room) return 0;
        if (code[q] == kexprend) return q + 1;
        uint32_t len = decodeinstruction(code, q, ops, n, room, last, general);
        if (len == 0) return 0;
        q += len;
    }
}

// Appends the n micro-operations already in place and the final one.
uint32_t keep(uint32_t n, const microop& final) {
    uint32_t first = decodedcount;
    decodedops[first + n] = final;
    decodedcount += n + 1;
    return first + decodedfirst;
}

}  // namespace

uint32_t decodedblock[65536];

void forgetdecoded() {
    if (anydecoded) {
        std::memset(decodedat, 0, sizeof decodedat);
        std::memset(decodedblock, 0, sizeof decodedblock);
    }
    anydecoded = false;
    decodedcount = 0;
}

uint32_t decodestatement(uint16_t pc) {
    anydecoded = true;
    const uint8_t op = values.runtime[pc];
    if (op == opnext) return decodedat[pc] = decodednext;
    if (op != oplet && op != opif) return decodedat[pc] = decodedbytes;
    const uint8_t* code = values.runtime;
    // The instructions go straight into the store; the final operation
    // needs one more entry.
    microop* ops = &decodedops[decodedcount];
    uint32_t room = maxdecodedops - decodedcount;
    if (room < 1) return decodedat[pc] = decodedbytes;
    uint32_t n = 0;
    microop final{};
    final.code = op == oplet ? mletgeneral : mifgeneral;
    uint32_t lead = uint32_t(pc) + 1;
    uint32_t s = 0;  // the result reference, once the block is decoded
    written last;
    if (lead + 1 < decodelimit && code[lead + 1] == kexprend) {
        s = lead + 2;  // an empty block: the evaluator does not run
    } else {
        uint32_t q = lead + 1;
        s = decodeblockat(code, q, ops, room, n, last, op == oplet ? generallet : generalif);
        if (s == 0) final.at = uint16_t(q);
    }
    if (s != 0) {
        final.code = op == oplet ? mletrest : mifrest;
        final.at = uint16_t(s);
        const void* cell;
        uint8_t tag;
        bool plain = s + 8 < decodelimit && cellof(code[s], be16(code + s + 1), cell, tag);
        if (plain && op == opif && tag == tagint) {
            final.code = mif;
            final.a = cell;
            final.target = be16(code + s + 5);
            final.at = uint16_t(s + 7);
        } else if (plain && op == oplet && code[s + 4] == kexprend) {
            uint16_t tn = be16(code + s + 6);
            uint8_t t = last.tag(cell, tag);
            final.a = cell;
            final.t1 = t;
            final.at = uint16_t(s + 8);
            switch (code[s + 5]) {
            case kintvar:
                final.code = uint16_t((tag == tagint ? mletint : mletintf) + t);
                final.r = &values.runtimeintvars[tn];
                break;
            case ksinglevar: final.code = uint16_t(mletsingle + t); final.r = &values.runtimedvars[tn]; break;
            case klongvar: final.code = uint16_t(mletlong + t); final.r = &values.runtimelongvars[tn]; break;
            case kintelem: {
                uint16_t array;
                const void* subscript;
                if (s + elementstoresize <= decodelimit && plainelementref(code, s + 5, array, subscript)) {
                    final.code = uint16_t(mletintelem + t);
                    final.target = array;
                    final.b = subscript;
                    final.at = uint16_t(s + elementstoresize);
                } else {
                    final.at = uint16_t(s);  // the general store
                }
                break;
            }
            default: final.at = uint16_t(s); break;  // the general store
            }
        }
    }
    // The store into a variable of the last instruction's result cell goes
    // with that instruction.
    constexpr int intstore = mletint, singlestore = mletsingle + int(tagaccdouble);
    if (n > 0 && (final.code == intstore + int(tagaccint) || final.code == intstore + int(tagint) ||
                  final.code == singlestore)) {
        microop fused = ops[n - 1];
        uint16_t c = fused.code;
        uint16_t code = 0;
        if (final.code != singlestore) {
            if (c >= miadd && c <= miorlast) code = uint16_t(c - miadd + miadds);
        } else if (c >= mfadd && c <= mfaddlast) {
            code = uint16_t(c - mfadd + mfadds);
        } else if (c >= mfsub && c <= mfsublast) {
            code = uint16_t(c - mfsub + mfsubs);
        } else if (c >= mfmul && c <= mfmullast) {
            code = uint16_t(c - mfmul + mfmuls);
        }
        if (code != 0 && final.a == fused.r) {
            fused.code = code;
            fused.store = final.r;
            fused.target = final.at;
            return decodedat[pc] = keep(n - 1, fused);
        }
    }
    return decodedat[pc] = keep(n, final);
}

uint32_t decodeblock(uint16_t lead) {
    anydecoded = true;
    microop* ops = &decodedops[decodedcount];
    uint32_t room = maxdecodedops - decodedcount;
    if (room < 1) return decodedblock[lead] = decodedbytes;
    uint32_t n = 0;
    written last;
    uint32_t q = uint32_t(lead) + 1;
    microop final{};
    uint32_t s = decodeblockat(values.runtime, q, ops, room, n, last, generalblock);
    final.code = s ? mblockend : mblockgeneral;
    final.at = uint16_t(s ? s : q);
    return decodedblock[lead] = keep(n, final);
}

void runblock(uint16_t lead) {
    uint32_t d = decodedblock[lead];
    if (d == 0) [[unlikely]] d = decodeblock(lead);
    if (d < decodedfirst) [[unlikely]] {
        evaluatefrom(uint16_t(lead + 1));
        return;
    }
    uint32_t left = 0;  // the evaluator runs with the pump's grant settled
    uint16_t at = 0;    // (a block ends in mblockend or mblockgeneral)
    const microop* m = runmicroops(&decodedops[d - decodedfirst], left, at);
    at = m->at;
    if (m->code == mblockend) values.runpoint = at;
    else evaluatefrom(at);
}

