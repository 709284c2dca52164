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

extern plat::HWND savehWnd;      // the main window
extern int16_t focus;           // 1 while the main window has the keyboard focus

extern int16_t buttoncount;
extern int16_t mousestate;

// Releases the run's resources; called at the normal end and before a
// stopping error ends the process.
void cleanup();

// Platform services the core needs before the window shell exists.
void messagebox(const char* caption, const char* text);
void messagebeep();

// The three text-font items of the system menu: added for text mode,
// removed for the graphics modes.
void setspecialsystemmenu(plat::HWND w);
void clearspecialsystemmenu(plat::HWND w);
// Focus gained: focus = 1 and the caret re-created when it is wanted.
void dosetfocus(plat::HWND w);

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
