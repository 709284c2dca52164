// The line map of the loaded program (see linemap/linemap.h), read at every
// load and looked up only where a run point is shown to a person: the
// run-time error message and the trace, never while statements run.
#include "core/core.h"
#include "linemap/linemap.h"
#include "load/load.h"

namespace {
wkvimage::LineMap loaded;
}

void loadlinemap(const char* programpath, uint32_t codelength) {
    loaded = wkvimage::LineMap{};
    if (programpath) wkvimage::readlinemap(programpath, codelength, loaded);
}

std::string linemapat(uint32_t point) { return loaded.at(point); }
