// The state of the program loader. One instance, `load`; its default member
// initializers are the start state of a process.
#pragma once

#include <cstdint>

struct loadstate {
    bool loadedbefore = false;  // a program was loaded in this process (the tables may hold values)
    uint32_t loadedspan = 0;    // bytes of the byte-code block the last load wrote (the rest is zero)

    bool operator==(const loadstate&) const = default;
};
extern loadstate load;
