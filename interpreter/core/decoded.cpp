// The decoded form of LET and IF: the decoder, and the micro-operation loop.
#include "core/decoded.h"

#include <cstring>

#include "core/core.h"
#include "expr/fastpath.h"

uint32_t decodedat[65536];

// Room for every statement of any image: a LET or IF takes at most one
// micro-operation per 9 bytes of instructions plus one final one, and the
// smallest such statement is 8 bytes long.
constexpr uint32_t maxdecodedops = 65536 / 8 + 65536 / 9 + 16;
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
    case kintvar: cell = &runtimeintvars[n]; tag = tagint; return true;
    case kintconst: cell = &runtimeintc[n]; tag = tagint; return true;
    case kinttemp: cell = &istatementarea[n]; tag = tagint; return true;
    case ksinglevar: cell = &runtimedvars[n]; tag = tagfloat; return true;
    case ksingleconst: cell = &runtimefloatc[n]; tag = tagfloat; return true;
    case kfloattemp: cell = &statementarea[n]; tag = tagdouble; return true;
    case klongvar: cell = &runtimelongvars[n]; tag = taglong; return true;
    case klongconst: cell = &runtimelongc[n]; tag = taglong; return true;
    default: return false;
    }
}

bool isintkind(uint8_t k) { return k == kintvar || k == kintconst || k == kinttemp; }

// Decodes the instruction at p into m; false when the general evaluator
// must take it.
bool decodeinstruction(const uint8_t* code, uint32_t p, microop& m) {
    uint8_t op = code[p], mode = code[p + 1], slot = code[p + 2];
    uint8_t k1 = code[p + 3], k2 = code[p + 6];
    uint8_t t1, t2;
    if (!cellof(k1, be16(code + p + 4), m.a, t1) || !cellof(k2, be16(code + p + 7), m.b, t2)) return false;
    m.t1 = 0;
    m.slot = slot;
    m.at = uint16_t(p + 9);
    m.target = 0;
    m.r = &istatementarea[slot];
    if (mode == 1) {
        if (t1 != tagint || t2 != tagint) return false;  // never emitted; the general path decides
        switch (op) {
        case 43: m.code = miadd; break;
        case 45: m.code = misub; break;
        case 42: m.code = mimul; break;
        case 47: case 92: m.code = midiv; break;
        case 94: m.code = mipow; break;
        case 61: m.code = mieq; break;
        case 60: m.code = milt; break;
        case 62: m.code = migt; break;
        case 219: m.code = mile; break;
        case 217: m.code = mige; break;
        case 220: m.code = mine; break;
        case 218: m.code = miand; break;
        case 216: m.code = mior; break;
        default: m.code = mnop; break;
        }
        return true;
    }
    // Floating mode: the integer rules single out operands of integer
    // kinds (+) and integer variables (-, *, /).
    bool bothint = isintkind(k1) && isintkind(k2);
    bool bothvar = k1 == kintvar && k2 == kintvar;
    uint16_t base;
    switch (op) {
    case 43: base = bothint ? mfaddi : mfadd; break;
    case 45: base = bothvar ? mfsubi : mfsub; break;
    case 42: base = bothvar ? mfmuli : mfmul; break;
    case 47: base = bothvar ? mfdivi : mfdiv; break;
    case 92: base = mfidiv; break;
    case 94: base = mfpow; break;
    case 61: base = mfeq; break;
    case 60: base = mflt; break;
    case 62: base = mfgt; break;
    case 219: base = mfle; break;
    case 217: base = mfge; break;
    case 220: base = mfne; break;
    case 218: base = mfand; break;
    case 216: base = mfior; break;
    default: m.code = mnop; return true;
    }
    m.code = uint16_t(base + 4 * t1 + t2);
    if (base == mfadd || base == mfsub || base == mfmul || base == mfdiv || base == mfpow)
        m.r = &statementarea[slot];
    return true;
}

}  // namespace

void forgetdecoded() {
    if (anydecoded) std::memset(decodedat, 0, sizeof decodedat);
    anydecoded = false;
    decodedcount = 0;
}

uint32_t decodestatement(uint16_t pc) {
    anydecoded = true;
    const uint8_t op = runtime[pc];
    if (op != 0x3D && op != 0xCA) return decodedat[pc] = 1;
    const uint8_t* code = runtime;
    // The instructions go straight into the store; the final operation
    // needs one more entry.
    microop* ops = &decodedops[decodedcount];
    uint32_t room = maxdecodedops - decodedcount;
    if (room < 1) return decodedat[pc] = 1;
    uint32_t n = 0;
    microop final{};
    final.code = op == 0x3D ? mletgeneral : mifgeneral;
    uint32_t lead = uint32_t(pc) + 1;
    uint32_t s = 0;  // the result reference, once the block is decoded
    if (lead + 1 < decodelimit && code[lead + 1] == kexprend) {
        s = lead + 2;  // an empty block: the evaluator does not run
    } else {
        uint32_t q = lead + 1;
        for (;;) {
            // The general evaluator ends a block that runs past the code;
            // leave it to that.
            if (q > runpointmax || q + 9 > decodelimit || n + 1 >= room) break;
            if (code[q] == kexprend) {
                s = q + 1;
                break;
            }
            if (!decodeinstruction(code, q, ops[n])) break;
            ++n;
            q += 9;
        }
        if (s == 0) final.at = uint16_t(q);
    }
    if (s != 0) {
        final.code = op == 0x3D ? mletrest : mifrest;
        final.at = uint16_t(s);
        const void* cell;
        uint8_t tag;
        bool plain = s + 8 < decodelimit && cellof(code[s], be16(code + s + 1), cell, tag);
        if (plain && op == 0xCA && tag == tagint) {
            final.code = mif;
            final.a = cell;
            final.target = be16(code + s + 5);
            final.at = uint16_t(s + 7);
        } else if (plain && op == 0x3D && code[s + 4] == kexprend) {
            uint16_t tn = be16(code + s + 6);
            final.a = cell;
            final.t1 = tag;
            final.at = uint16_t(s + 8);
            switch (code[s + 5]) {
            case kintvar: final.code = tag == tagint ? mletint : mletintf; final.r = &runtimeintvars[tn]; break;
            case ksinglevar: final.code = mletsingle; final.r = &runtimedvars[tn]; break;
            case klongvar: final.code = mletlong; final.r = &runtimelongvars[tn]; break;
            default: final.at = uint16_t(s); break;  // the general store
            }
        }
    }
    uint32_t first = decodedcount;
    ops[n] = final;
    decodedcount += n + 1;
    return decodedat[pc] = first + 2;
}

