// READ: the next item of the DATA chain into one target.
//
// A DATA statement is the opcode, the item text, a zero byte and a 4-byte
// link whose last two bytes (big-endian) are the offset of the next DATA
// statement's opcode, 0 in the last one. datapointer is the offset of the
// next item, 0 when none is left.
//
// Every read of the item text is bounded by the byte-code block: bytes past
// its end read as 0, which ends an item and a statement. An item keeps its
// first maxstringlen characters; the rest of a longer one is skipped.
#include <cstring>

#include "values/bytecode.h"
#include "core/core.h"
#include "expr/expr.h"
#include "values/values.h"

namespace {

inline uint8_t databyte(uint32_t at) { return at < runtimespan ? values.runtime[at] : 0; }

// Copies the item at datapointer into item and moves datapointer to the next
// one; returns the item's length.
int32_t nextitem(char* item) {
    uint32_t p = values.datapointer;
    while (databyte(p) == ' ') ++p;
    bool quoted = databyte(p) == '"';
    if (quoted) ++p;
    int32_t len = 0;
    for (;; ++p) {
        uint8_t c = databyte(p);
        if (c == 0 || c == '"' || (c == ',' && !quoted)) break;
        if (len < maxstringlen) item[len++] = char(c);
    }
    item[len] = 0;
    if (databyte(p) == '"') ++p;
    if (databyte(p) == ',') {
        values.datapointer = p + 1;
        return len;
    }
    // The end of the statement: spaces up to its zero byte (anything else
    // there is skipped too), then the link.
    while (databyte(p) != 0) ++p;
    uint32_t link = uint32_t(databyte(p + 3)) << 8 | databyte(p + 4);
    if (link == 0)
        values.datapointer = 0;
    else
        values.datapointer = link >= values.firstdatapointer ? link + 1 : link;
    return len;
}

}  // namespace

void rtfread(int op) {
    evaluate(op);
    int kind = readbyte();
    uint16_t number = readword();
    char item[stringbufsize];
    if (values.datapointer == 0) {
        // Read the target anyway so that its subscripts are consumed.
        (void)fetchnumber(kind, number);
        displayrterror(erroutofdata);
        return;
    }
    int32_t len = nextitem(item);
    switch (kind) {
        case ksinglevar:
        case ksingleelem:
        case kintvar:
        case kintelem:
            putdata(kind, number, decimalvalue(item, len));
            break;
        case klongvar:
        case klongelem:
            putdata(kind, number, decimallong(item, len));
            break;
        case kstringvar:
            putstring(number, item, len);
            break;
        case kstringelem:
            putastring(item, len, pointtoarrayelement(kind, number));
            break;
        default:
            break;  // not a target: nothing is stored
    }
}
