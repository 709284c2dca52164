// The state of the window shell: the main window, the message pump's
// counters, the keyboard ring, the mouse and window records, the buttons and
// menus, the run's options and its end. One instance, `shell`; its default
// member initializers are the start state of a process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A button of the program (BUTTON statement), or a free slot.
struct buttonlayout {
    int16_t kbchar = 0;
    uint16_t leftx = 0, topy = 0, sizex = 0, sizey = 0;
    uint16_t buttontype = 0;   // 0 free, 1 push button, 2 check button, 3 hot area
    uint16_t type = 0;
    uint16_t buttonstatus = 0;
    int16_t forecolor = 0, backcolor = 0;
    int16_t ownerdrawflag = 0;
    plat::HWND hwndbutton = nullptr;
    plat::HBRUSH buttonbrush = nullptr;
    char name[40] = {};
    bool operator==(const buttonlayout&) const = default;
};
constexpr int maxbuttons = 20;
constexpr int maxsubmenus = 6;
constexpr int kbbufsize = 20;
constexpr int kbmaxheld = kbbufsize - 1;  // bytes the keyboard ring holds at most

// The command line's and the settings files' options of a run.
struct runoptions {
    plat::Backend backend = plat::Backend::automatic;  // --backend, --terminal, --headless
    bool clearatend = false;        // --clear-at-end: the terminal keeps no last screen
    std::string events, dumpscreen, screenshot, printer, clock;
    std::string com[4];
    std::vector<std::string> drives;
    int displayw = 1024, displayh = 768;
    std::string trace;              // --trace destination, "" for none
    long tracefrom = -1;            // --trace-from run point, -1 for none
    uint64_t tracelimit = uint64_t(64) << 20;
    bool operator==(const runoptions&) const = default;
};

struct shellstate {
    plat::HMENU mysystemmenu = nullptr;  // its system menu while the font items are in it
    char estring[4096] = {};             // the program file's path
    int16_t systemysize = 16;            // height of the system fixed font
    int16_t systemxsize = 8;             // its average width
    int16_t bitready = 0;                // 1 once window, font and caret are ready

    int16_t paintflag = 0;            // 0 none, 1 repaint requested, 2 paint handler running
    uint32_t paintaddress = 0;        // ON PAINT handler offset

    // The keyboard ring: a character is one entry, an extended key two (0,
    // then its code).
    uint8_t kbbuf[kbbufsize] = {};  // the ring's bytes
    int16_t kbinpos = 0;            // next byte written (0-19, wraps)
    int16_t kboutpos = 0;           // next byte read (advanced by the readers)
    int16_t kbcount = 0;            // bytes held

    // Mouse and window state recorded by the window procedure.
    int16_t mousex = 0;         // client pixels
    int16_t mousey = 0;         // client pixels, shifted right by ymult
    int16_t mousebstate = 0;    // bit 0 left, bit 1 right, bit 2 middle
    int16_t mousestate = 0;     // non-zero once the program switched the mouse on
    int16_t focus = 0;          // 1 while the main window has the keyboard focus
    uint16_t totalxbits = 0;    // client width from the last size message
    uint16_t totalybits = 0;    // client height from the last size message
    int16_t windowleft = 0;     // client position from the last move message
    int16_t windowtop = 0;

    buttonlayout mybuttons[maxbuttons] = {};       // the program's buttons
    int16_t buttoncount = 0;                       // buttons created
    plat::HMENU mymainmenu = nullptr;              // the program's menu bar, or none
    plat::HMENU mysubmenu[maxsubmenus] = {};       // its drop-down menus 1 to 6
    bool onbar[maxsubmenus] = {};                  // which of them hang on the bar (an empty title keeps one off it)

    runoptions options;  // the run's options

    bool quittaken = false;     // the pump took the quit message during the run (the window is gone)
    int quitvalue = 0;          // that message's value
    bool cleanedup = false;     // cleanup has released the run's resources
    bool dumpswritten = false;  // the dumps the command line asked for are written

    bool operator==(const shellstate&) const = default;
};
extern shellstate shell;
