// The signal side of the real terminal, kept apart from its drawing. A terminating signal
// (SIGTERM, SIGHUP, SIGINT, and SIGQUIT from Ctrl-\) puts the terminal back as it was before the
// program ends; SIGTSTP (Ctrl-Z) puts it back before the program stops and takes it again when
// the program goes on (and after a stop from outside, SIGSTOP, takes it back all the same);
// SIGIO and SIGWINCH only raise flags that the terminal reads.
//
// Everything the handlers need is prepared while the terminal is taken over, so that they call
// nothing but write, tcsetattr, fcntl, getpid, clock_gettime and the signal functions
// (sigaction, sigprocmask, raise).
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace console::terminal_signals {

// Installs the handlers. `original` is the terminal's modes as the program found them (null
// when it has none); `reset` the bytes that leave the program's screen (keypad mode, the
// alternate screen, colours, the cursor), of which at most 255 are kept.
void TakeOver(const termios* original, std::string_view reset);
// The modes the program runs in, set again after a stop.
void SetProgramModes(const termios& program);
// Switches standard input to O_ASYNC with this process as its owner, so that SIGIO announces
// each arriving byte. False where that cannot be done.
bool AnnounceInput();
// The handlers stop touching the terminal and are removed (SIGIO is ignored from then on: a
// late one must not end the program). The caller puts the terminal back itself.
void GiveBack();
// Puts the terminal's modes and standard input's flags back as they were found. Safe in a
// signal handler.
void PutBackModes();

// Set by SIGIO and SIGWINCH and after a stop: a key or a new size may be waiting.
bool InputArrived();
void SetInputArrived();
void ClearInputArrived();
// True once after each resize.
bool TakeResized();
// True once after each return from a stop (Ctrl-Z, then fg): the screen is the shell's until
// the program draws its own again.
bool TakeResumed();
// How long the program has been stopped in all, in milliseconds: a wait that must not count the
// time stopped takes it off.
int64_t StoppedMs();

}  // namespace console::terminal_signals
