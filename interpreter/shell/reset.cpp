// The start state of a fresh process, for running several programs in one
// process: every subsystem's state struct is made anew from its default
// member initializers, so a member added to one is reset with it.
#include "console/console.h"
#include "core/core.h"
#include "core/decoded.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "load/load.h"
#include "shell/shell.h"
#include "values/values.h"

void resetprocess() {
    renewstate(values);
    renewstate(core);
    renewstate(expression);
    renewstate(load);
    renewstate(console);
    renewstate(graphics);
    renewstate(files);
    renewstate(shell);
    forgetdecoded();  // derived from the byte-code block
    clearscript();    // the event script's own records
}
