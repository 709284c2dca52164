// The window shell (module wrun): start-up and shut-down, the main window,
// the window procedure, the message pump, buttons, menus and the mouse.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The message pump, called before every statement and by the waiting loops:
// handles at most one pending message; returns 1 (and sets done) on quit.
int16_t messagecheck();
extern int16_t messagecheckcount;
extern int16_t paintflag;       // 0 none, 1 repaint requested, 2 handler running
extern uint32_t paintaddress;   // ON PAINT handler offset

extern int16_t buttoncount;
extern int16_t mousestate;

// The main window and its own device context, kept for the whole run.
extern plat::HWND savehWnd;
extern plat::HDC DChwnd;
extern int16_t focus;  // 1 while the main window has the keyboard focus

// The keyboard ring: a character is one entry, an extended key two (0, then
// its code). The window procedure writes at kbinpos, the readers take from
// kboutpos; both wrap from 19 to 0.
constexpr int kbbufsize = 20;
extern uint8_t kbbuf[kbbufsize];
extern int16_t kbinpos, kboutpos, kbcount;

// The button table.
struct buttonlayout {
    int16_t kbchar;          // the button's code and its control identifier
    uint16_t leftx, topy;    // cells in text mode, pixels in graphics modes
    uint16_t sizex, sizey;
    uint16_t buttontype;     // 0 free, 1 push button, 2 check button, 3 hot area
    uint16_t type;
    uint16_t buttonstatus;   // check state of a check button
    int16_t forecolor, backcolor;
    int16_t ownerdrawflag;
    plat::HWND hwndbutton;
    plat::HBRUSH buttonbrush;
    char name[40];
};
constexpr int maxbuttons = 20;
extern buttonlayout mybuttons[maxbuttons];
// Removes (12), checks (13) or unchecks (14) the button in a slot.
void buttonstuff(int slot, int action);

// Releases the run's resources; called at the normal end and before a
// stopping error ends the process.
void cleanup();

// Platform services the core needs before the window shell exists.
void messagebox(const char* caption, const char* text);
void messagebeep();

void rtcbutton(int op);
void rtbutton(int op);
void rtmainmenu(int op);
void rtaddsubmenu(int op);
void rtmenuitem(int op);
void proconpaint(int op);

double rtfmouseon(int token);
double rtfmousex(int token);
double rtfmousey(int token);
double rtfmouseb(int token);
