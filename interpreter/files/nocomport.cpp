// Host serial lines where the host has none (the browser build): no device
// opens, so a COM port is never mapped and opening one gives the
// unmapped-port error.
#include "files/comport.h"

namespace comport {

int open(const std::string&) { return -1; }
bool getstate(int, dcb&) { return false; }
bool setstate(int, const dcb&) { return false; }
int read(int, uint8_t*, int) { return -1; }
int write(int, const uint8_t*, int) { return 0; }
int inqueue(int) { return 0; }
uint16_t errors(int) { return 0; }
void close(int) {}

}  // namespace comport
