// The window shell (module wrun): start-up and shut-down, the main window,
// the window procedure, the message pump, buttons, menus and the mouse.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pump.h"
#include "graphics/state.h"  // the main window savehWnd and its device context DChwnd
#include "platform/platform.h"
#include "shell/state.h"

// ---- start-up and shut-down ---------------------------------------------------
// The interpreter's entry: parses the command line (and WKVLIB_OPTIONS),
// runs the program and returns the exit code. main() only calls it; tests
// call it in-process.
int wkvmain(int argc, char** argv);

// The start-up sequence proper: loads the program named by cmdline, opens
// the window, runs the program, cleans up and closes the window. Returns 0
// when the window class or the window cannot be created, otherwise the exit
// value of the quit message.
int WINMAIN(const char* cmdline, int nCmdShow);

// Sizes the window so that its client area is exactly the text area
// (imybitx x imybity, from the visible window and the cell size) and moves
// it to the top left corner of the screen.
void SetWindowSize(plat::HWND hWnd);
// The three font items of the system menu (text mode only).
void setspecialsystemmenu(plat::HWND hWnd);
void clearspecialsystemmenu(plat::HWND hWnd);

// Puts every subsystem's state back to the start state of a fresh process
// (each state struct anew, the decoded byte-code and the event script
// dropped), for a later run in the same process: the interpreter's entry
// before its second run, the tests and the benchmarks.
void resetprocess();

// Releases the run's resources; called at the normal end and before a
// stopping error ends the process. Also writes the dumps the command line
// asked for (once, while the window still exists).
void cleanup();

// System menu command identifiers.
constexpr unsigned idsmallerfont = 8000;
constexpr unsigned idlargerfont = 8001;
constexpr unsigned idmakefontdefault = 8002;


// The font commands of the system menu.
void smallerfont();
void largerfont();
void makefontdefault();

// Platform services the core needs: the message box (captioned, with OK)
// and the beep. Message boxes count as waiting for the user (event
// scripts).
void messagebox(const char* caption, const char* text);
void messagebeep();

// ---- the message pump -----------------------------------------------------------
// The pump's fast test and the dispatcher's grant are the core's
// (core/pump.h); its slow path, installed there, is the shell's.
// Recomputes pumpnext after anything that may need the slow path.
void pumpwake();

// The platform's wait hook: called when the program waits for the user (the
// key wait's WaitMessage, a message loop) with nothing queued. It lets the
// event script go on; headless with nothing left to come, it posts the
// close box's command. False when no input will come.
bool userwait();
// The same for a program that polls for a key and finds none.
bool userpoll();

// ---- signals that end the run ----------------------------------------------------
// SIGTERM, SIGINT and SIGHUP, once caught (catchstopsignals, at the start of
// a run), set stopsignal to their number and wake the pump; the pump then
// ends the run as the close box does, before the next statement, and the
// run's exit status is 128 plus that number. A file whose last line is
// unfinished (a PRINT # or WRITE # of several items is several statements)
// first gets that line ended: the program runs on until no open file has an
// unfinished line, for at most stopgracestatements statements or
// stopgracems milliseconds. A wait for the user ends at once. SIGPIPE is
// ignored, so that a write to a closed pipe fails as a write instead of
// ending the process. The signal's number is stopsignal (core/core.h).
constexpr long stopgracestatements = 10000;
constexpr long stopgracems = 1000;
void catchstopsignals();
void releasestopsignals();  // the handlers that were there before
// True (with done set) once a stop signal has arrived: at once when
// atstatement is false (a wait), at a statement boundary once every
// file's line is ended or the grace is over.
bool takestopsignal(bool atstatement = false);
// open(2) for the program's files and the program itself, where a FIFO
// whose other end is not there yet waits in a way that a stop signal ends:
// -1 with errno EINTR then (stopsignal is set).
int openstoppable(const char* path, int flags, mode_t perm = 0666);

// ---- the window procedure -----------------------------------------------------------
plat::LRESULT WNDPROC(plat::HWND hWnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
void Paint(plat::HWND hWnd);
void dosetfocus(plat::HWND hWnd);
void dokillfocus(plat::HWND hWnd);
void proconpaint(int op);

// The keyboard ring: a character is one entry, an extended key two (0, then
// its code). The window procedure writes at kbinpos, the readers take from
// kboutpos; both wrap from 19 to 0.
// Whether the keyboard ring has room for an entry of bytes bytes (a
// character 1, an extended key 2).
inline bool kbroom(int bytes) { return shell.kbcount + bytes <= kbmaxheld; }
// Stores a character or an extended key while the ring has room for it;
// false when it was dropped.
bool kbputchar(uint8_t c);
bool kbputextended(uint8_t code);
// The extended code of a virtual key with the Ctrl and Shift states; 0 for
// keys without one.
int extendedkeycode(int vk, bool ctrl, bool shift);
// Injects a button or menu identifier as a keystroke: 1000 and above as the
// extended key (id - 1000), below as the character.
void injectkeystroke(unsigned id);
constexpr plat::LPARAM injectmarker = 4321;

// ---- buttons and menus (filled by their statements) -----------------------------------
// Removes (12), checks (13) or unchecks (14) the button in a slot.
void buttonstuff(int slot, int action);
// Creates the control of a slot (none for a hot area).
void wrtcbutton(int slot);
// Draws character c as the check mark of an interpreter-drawn check button.
void radiostuff(int slot, int c);
// Writes the text-mode buttons (marks and labels) into a copy of the
// character screen, [row][column] as backdisplay, for the screen dump.
void buttonsintoscreen(uint8_t screen[26][81]);
// Take the controls off the screen and put them back after a font change.
void buttonoff();
void buttonsize();

void rtcbutton(int op);
void rtbutton(int op);
void rtmainmenu(int op);
void rtaddsubmenu(int op);
void rtmenuitem(int op);

double rtfmouseon(int token);
double rtfmousex(int token);
double rtfmousey(int token);
double rtfmouseb(int token);

// ---- run options and the event script --------------------------------------------------
// The dumps asked for on the command line, written at the end of the run.
void writedumps();
// Loads an event script; false with a message in err on a malformed line.
bool loadscript(const std::string& path, std::string& err);
bool parsescript(const std::string& text, std::string& err);
// Feeds the script: posts the events up to the next barrier that is not
// yet satisfied, as far as the program's state allows: running, blocked
// waiting for the user (a key wait, a message box), or polling for a key
// (INKEY$ finding none), which releases a "wait" but not a "statements"
// hold, so that a polling program still runs its statements.
enum class scriptstate { running, blocked, polling };
void feedscript(scriptstate state);
bool scriptactive();     // events left (posted or held)
bool scriptusedup();     // nothing left to post
void clearscript();
// The program has made a button or a menu item with this code: a script's
// button or menu event for it no longer waits for it.
void scriptcontrolmade(unsigned code);
extern uint64_t scriptholduntil;  // pump call count that releases a "statements" hold (or looks at the script again)

