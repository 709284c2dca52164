// The message pump that runs before every statement and in the waiting
// loops, and the run of the program's paint handler.
#include <iterator>
#include <limits>

#include "console/console.h"
#include "core/core.h"
#include "graphics/graphics.h"
#include "shell/shell.h"

using namespace plat;


void pumpwake() {
    uint64_t next = std::numeric_limits<uint64_t>::max();
    if (shell.paintflag == 1 || tracing) next = core.pumpcalls + 1;
    if (scriptholduntil < next) next = scriptholduntil;
    core.pumpnext = next;
    // A signal that came while next was worked out is not lost.
    if (stopsignal != 0) core.pumpnext = 0;
}

// The paint handler runs as a nested activation at a statement boundary;
// the interrupted program's position, font, cell size, colours and graphics
// position come back afterwards.
static void runpainthandler() {
    if (core.runtimegosubp >= maxgosubs) {
        // No room for the handler's marker: the request is dropped rather
        // than running a handler whose RETURN could not come back here.
        shell.paintflag = 0;
        return;
    }
    HDC dc = graphics.DChwnd;
    int level = SaveDC(dc);
    HBRUSH fill = CreateSolidBrush(console.backrgb);
    FillRect(dc, RECT{0, 0, graphics.imybitx, graphics.imybity}, fill);
    RestoreDC(dc, level);
    DeleteObject(fill);

    uint16_t savedrunpoint = values.runpoint;
    int16_t savedfontindex = graphics.fontindex;
    int16_t savedcharysize = console.charysize, savedcharxsize = console.charxsize;
    COLORREF savedback = GetBkColor(dc), savedtext = GetTextColor(dc);
    POINT savedpos = GetCurrentPosition(dc);

    values.runpoint = uint16_t(shell.paintaddress);
    shell.paintflag = 2;
    core.runtimegosubs[core.runtimegosubp++] = paintmarker;
    execute(1);

    graphics.fontindex = savedfontindex;
    if (graphics.fontindex >= 0 && graphics.fontindex < int(std::size(graphics.basicfonta)) && graphics.basicfonta[graphics.fontindex])
        SelectObject(dc, graphics.basicfonta[graphics.fontindex]);
    console.charysize = savedcharysize;
    console.charxsize = savedcharxsize;
    SetBkColor(dc, savedback);
    SetTextColor(dc, savedtext);
    MoveToEx(dc, savedpos.x, savedpos.y + 1);
    values.runpoint = savedrunpoint;
    shell.paintflag = 0;
    for (auto& b : shell.mybuttons) {
        if (b.buttontype != 0 && b.hwndbutton) {
            SendMessage(b.hwndbutton, BM_SETSTATE, 1, 0);
            SendMessage(b.hwndbutton, BM_SETSTATE, 0, 0);
        }
    }
}

// Set while the dispatcher's check before a statement runs (not a wait's).
static bool atstatement = false;

static int16_t pumpslow() {
    // A stop signal ends the run before the next statement.
    if (takestopsignal(atstatement)) {
        pumpwake();
        return 1;
    }
    feedscript(scriptstate::running);
    // Every few calls the look lets other programs run first: every 22nd
    // call while the caret is shown, every 7th otherwise.
    int threshold = 5 * (3 * console.icaretonoff + 1);
    UINT flags = PM_REMOVE;
    if (core.messagecheckcount > threshold) {
        core.messagecheckcount = 0;
    } else {
        flags |= PM_NOYIELD;
        ++core.messagecheckcount;
    }
    MSG m;
    if (PeekMessage(m, nullptr, 0, 0, flags)) {
        if (m.message == WM_QUIT) {
            core.done = 1;
            shell.quittaken = true;
            shell.quitvalue = int(m.wParam);
            pumpwake();
            return 1;
        }
        TranslateMessage(m);
        DispatchMessage(m);
    }
    // A close command just handled stops the program; the paint handler
    // then does not run (its activation would forget the close).
    if (shell.paintflag == 1 && values.runpoint != 0 && !core.done) runpainthandler();
    pumpwake();
    return takestopsignal(atstatement) ? 1 : 0;
}

static int16_t pumpslowstatement() {
    bool outer = atstatement;
    atstatement = true;
    int16_t r = pumpslow();
    atstatement = outer;
    if (r <= 0 && tracing) tracestatement(values.runpoint);
    return r;
}

namespace {
bool userinput(scriptstate state) {
    feedscript(state);
    if (detail::pending != 0) return true;
    if (activebackend() != Backend::headless) return true;  // the user may still act
    // Headless with nothing left to come: end as the close box would.
    if (scriptusedup() && !core.done) {
        injectclose();
        return true;
    }
    return false;
}
}  // namespace

bool userwait() { return userinput(scriptstate::blocked); }
bool userpoll() { return userinput(scriptstate::polling); }

static int16_t pumpwait() {
    // A stop signal that came before the wait ends it without waiting.
    if (detail::pending == 0 && userwait() && detail::pending == 0 && !core.done && stopsignal == 0) WaitMessage();
    return pumpslow();
}

// The slow path in the core's hooks (core/pump.h), set before any code runs.
int16_t (*messagecheckslow)() = pumpslow;
int16_t (*statementcheckslow)() = pumpslowstatement;
int16_t (*messagewait)() = pumpwait;
