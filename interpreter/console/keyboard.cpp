// The readers of the keyboard ring: INKEY$, the key wait of the line editor,
// and the line editor itself.
#include <algorithm>
#include <cstring>

#include "console/internal.h"
#include "core/core.h"
#include "shell/shell.h"

using namespace consolelocal;

namespace {

constexpr int keyleft = 1075, keyright = 1077, keydelete = 1083;
constexpr int maxinput = 256;

int16_t ringnext(int16_t at) { return int16_t(at + 1 >= kbbufsize ? 0 : at + 1); }

// The index the next entry is read from, brought back into the ring should
// it ever stand outside.
int16_t readindex() {
    if (shell.kboutpos < 0 || shell.kboutpos >= kbbufsize) shell.kboutpos = 0;
    return shell.kboutpos;
}

int takeentry() {
    int16_t at = readindex();
    int v = shell.kbbuf[at];
    shell.kboutpos = ringnext(at);
    --shell.kbcount;
    return v;
}

bool buttonhas(int code) {
    if (shell.buttoncount == 0) return false;
    for (const buttonlayout& b : shell.mybuttons)
        if (b.buttontype != 0 && b.kbchar == code) return true;
    return false;
}

void caretforkey(bool on) {
    if (graphics.screenmode <= 0 || shell.focus != 1) return;
    if (on) {
        if (!plat::GetCaretInfo().owner) plat::CreateCaret(graphics.savehWnd, true, console.charxsize, console.charysize);
        caretmove();
        console.iwantcaretyesno = console.icaretonoff = 1;
        caretshow();
    } else {
        console.iwantcaretyesno = console.icaretonoff = 0;
        carethide();
    }
}

// Left and right in the cell modes: the cursor follows the insertion point
// but never leaves the scroll area's first column.
void cursorleft() {
    if (console.currentcol > console.imincol) --console.currentcol;
    locate();
}

void cursorright() {
    ++console.currentcol;
    locate();
}

}  // namespace

void (*keyfeedhook)() = nullptr;

int32_t rtfinkey(int token, char* buf) {
    buf[0] = 0;
    if (shell.kbcount <= 0) {
        // A program polling INKEY$ is waiting for the user as much as one in
        // the key wait: an event script goes on, and a headless run whose
        // script is used up ends as the close box would end it.
        if (plat::detail::pending == 0) userpoll();
        return 0;
    }
    int v = takeentry();
    if (v != 0) {
        buf[0] = char(v);
        buf[1] = 0;
        return 1;
    }
    buf[0] = 0;
    buf[1] = shell.kbcount > 0 ? char(takeentry()) : 0;
    buf[2] = 0;
    return 2;
}

int getonechar() {
    for (;;) {
        while (shell.kbcount <= 0) {
            if (keyfeedhook) keyfeedhook();
            if (shell.kbcount > 0) break;
            // Waiting for the user: the pump sleeps until a message comes.
            messagewait();
            if (core.done) {
                cleanuphook();
                endprocess(0);
            }
        }
        int16_t at = readindex();
        int v = shell.kbbuf[at];
        if (v == 0) v = shell.kbcount > 1 ? 1000 + shell.kbbuf[ringnext(at)] : -1;
        if (v >= 0 && buttonhas(v)) return 13;  // the code stays for INKEY$
        takeentry();
        if (v < 0) continue;  // half an extended key: nothing to deliver
        if (v >= 1000) takeentry();
        if (v < 1000 || v == keyleft || v == keyright || v == keydelete) return v;
    }
}

int32_t rtinputstring(char* buffer, int stype) {
    int n = 0, i = 0;
    bool cell = !pixelmode();
    int startcol = console.currentcol;
    int rightmost = console.currentcol;  // pixel modes: the rightmost pixel drawn so far
    int key = 0;
    while (i < maxinput && key != 13 && key != 44) {
        caretforkey(true);
        key = getonechar();
        caretforkey(false);
        bool typed = false;
        if (key == keyleft) {
            if (i > 0) {
                --i;
                if (cell) cursorleft();
            }
        } else if (key == keyright) {
            if (i < n) {
                ++i;
                if (cell) cursorright();
            } else {
                key = ' ';
                typed = true;
            }
        } else if (key == keydelete || (key == 8 && i > 0 && i < n)) {
            if (key == 8) {  // in the middle: Left, then Delete
                --i;
                if (cell) cursorleft();
            }
            if (i < n) {
                std::memmove(buffer + i, buffer + i + 1, size_t(n - i - 1));
                --n;
                if (cell) {
                    for (int k = i; k < n; ++k) cprint2(uint8_t(buffer[k]));
                    cprint2(' ');
                    for (int k = i; k <= n; ++k) cprint2(29);
                }
            }
        } else if (key == 8) {
            if (i > 0) {  // at the end of the text
                --i;
                --n;
                if (cell) {
                    cprint2(29);
                    cprint2(' ');
                    cprint2(29);
                }
            }
        } else {
            typed = true;
        }
        if (typed) {
            if (cell && key != 13) cprint2(uint8_t(key));
            if (key != 13 && key != 44 && !(key == 34 && stype == 1)) {
                buffer[i] = char(key);
                if (i == n) ++n;
                ++i;
            }
        }
        if (!cell) {
            // Redraw the whole line: the text, spaces over what was drawn
            // further right before, then the text up to the insertion point
            // again, which leaves the cursor there.
            char line[maxinput + 300];
            std::memcpy(line, buffer, size_t(n));
            int len = n;
            int space = measuretext(" ", 1);
            int width = measuretext(buffer, n);
            while (space > 0 && startcol + width < rightmost && len < int(sizeof line)) {
                line[len++] = ' ';
                width += space;
            }
            console.currentcol = int16_t(startcol);
            printstring(len, line);
            rightmost = console.currentcol;
            console.currentcol = int16_t(startcol);
            printstring(i, buffer);
            if (i == n) rightmost = console.currentcol;
        }
    }
    buffer[n] = 0;
    return n;
}
