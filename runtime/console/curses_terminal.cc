// The ncursesw terminal: drawing the cell store, reading keys, signals and restoring.
#include "runtime/console/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many short macros

#include "runtime/console/cp437.h"
#include "runtime/console/errors.h"

namespace console {
namespace {

constexpr char kTooSmall[] = "ZEP needs a terminal of at least 80 x 25";

// What the signal handler needs to put the terminal back, prepared while the terminal is set
// up, so that the handler only calls write, tcsetattr, fcntl and signal functions.
struct SavedTerminal {
  termios modes;
  bool have_modes = false;
  int stdin_flags = -1;
  char reset[256] = {};  // leave keypad mode and the alternate screen, normal cursor and colours
  size_t reset_length = 0;
};
SavedTerminal saved;
volatile sig_atomic_t taken_over = 0;
volatile sig_atomic_t input_arrived = 1;

void AppendCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  size_t length = std::strlen(value);
  if (saved.reset_length + length >= sizeof saved.reset) return;
  std::memcpy(saved.reset + saved.reset_length, value, length);
  saved.reset_length += length;
}

void PutBackModes() {
  if (saved.stdin_flags >= 0) fcntl(STDIN_FILENO, F_SETFL, saved.stdin_flags);
  if (saved.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved.modes);
}

extern "C" void OnInput(int) { input_arrived = 1; }

// A resize is taken in by the next read of the keyboard, which curses answers with its resize
// key: the resize counts as input, so that a keyboard check (and a wait for the printer) reads.
struct sigaction curses_winch;
extern "C" void OnResize(int sig) {
  input_arrived = 1;
  if (curses_winch.sa_handler != SIG_DFL && curses_winch.sa_handler != SIG_IGN) {
    curses_winch.sa_handler(sig);
  }
}

extern "C" void OnTerminate(int sig) {
  if (taken_over) {
    taken_over = 0;
    ssize_t ignored = write(STDOUT_FILENO, saved.reset, saved.reset_length);
    (void)ignored;
    PutBackModes();
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

int ExtendedCode(const char* capability) {
  char* value = tigetstr(const_cast<char*>(capability));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return -1;
  int code = key_defined(value);
  return code > 0 ? code : -1;
}

}  // namespace

CursesTerminal::CursesTerminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  saved.have_modes = tcgetattr(STDIN_FILENO, &saved.modes) == 0;
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* term = std::getenv("TERM");
    throw ProgramEnd{1, std::string("cannot use the terminal ") + (term ? term : "(TERM unset)")};
  }
  saved.reset_length = 0;
  AppendCapability("rmkx");
  AppendCapability("rmcup");
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) Handle(sig, OnTerminate, 0);
  taken_over = 1;
  active_ = true;

  raw();  // Ctrl-C, Ctrl-S and the other control keys arrive as keys
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(25);
  curs_set(0);
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= PairsNeeded(ColourDepth::kSixteen)) {
      depth_ = ColourDepth::kSixteen;
    } else if (COLOR_PAIRS >= PairsNeeded(ColourDepth::kEight)) {
      depth_ = ColourDepth::kEight;
    }
    if (depth_ != ColourDepth::kNone) {
      int fg, bg;
      PairColours(0, depth_, &fg, &bg);
      assume_default_colors(CursesColour(fg, depth_), CursesColour(bg, depth_));
      for (int pair = 1; pair < PairsNeeded(depth_); ++pair) {
        PairColours(pair, depth_, &fg, &bg);
        init_extended_pair(pair, CursesColour(fg, depth_), CursesColour(bg, depth_));
      }
    }
  }
  extended_.ctrl_pgup = ExtendedCode("kPRV5");
  extended_.ctrl_pgdn = ExtendedCode("kNXT5");
  extended_.ctrl_home = ExtendedCode("kHOM5");
  extended_.ctrl_end = ExtendedCode("kEND5");

  // SIGIO on arriving input; the handler must be in place before O_ASYNC is set.
  Handle(SIGIO, OnInput, SA_RESTART);
  // Curses' own resize handler (set up by newterm) stays in charge, behind ours.
  struct sigaction resize;
  std::memset(&resize, 0, sizeof resize);
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = 0;  // as curses has it: a read waiting for a key returns, to report the resize
  sigaction(SIGWINCH, &resize, &curses_winch);
  saved.stdin_flags = fcntl(STDIN_FILENO, F_GETFL);
  async_input_ = saved.stdin_flags >= 0 && fcntl(STDIN_FILENO, F_SETOWN, getpid()) == 0 &&
                 fcntl(STDIN_FILENO, F_SETFL, saved.stdin_flags | O_ASYNC) == 0;
  input_arrived = 1;
  Draw();
}

CursesTerminal::~CursesTerminal() { Restore(); }

void CursesTerminal::Restore() {
  if (!active_) return;
  active_ = false;
  taken_over = 0;
  curs_set(1);
  endwin();
  PutBackModes();
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, SIG_DFL);
  std::signal(SIGIO, SIG_IGN);  // O_ASYNC is off again; a late SIGIO must not end the program
  sigaction(SIGWINCH, &curses_winch, nullptr);
}

bool CursesTerminal::TooSmall() const { return LINES < kRows || COLS < kCols; }

void CursesTerminal::Show(const CellGrid& screen) {
  cells_ = screen.cells();
  cursor_row_ = screen.Row();
  cursor_col_ = screen.Col();
  cursor_visible_ = screen.CursorVisible();
  Draw();
}

void CursesTerminal::DrawCell(int row, int col, const Cell& cell) {
  const CursesLook look = LookOf(cell.attr, depth_);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(cell.ch)), 0};
    if (wcwidth(text[0]) != 1) text[0] = L'?';
    cchar_t shown;
    setcchar(&shown, text, attrs, 0, &look.pair);
    mvwadd_wch(stdscr, row, col, &shown);
    return;
  }
  int pair = look.pair;
  wattr_set(stdscr, attrs, 0, &pair);
  const char letter = Cp437LineLetter(cell.ch);
  mvwaddch(stdscr, row, col,
           letter ? NCURSES_ACS(letter) : static_cast<chtype>(Cp437Ascii(cell.ch)));
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void CursesTerminal::Draw() {
  if (!active_) return;
  if (TooSmall()) {
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, kTooSmall, COLS);
    curs_set(0);
  } else {
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) DrawCell(row, col, cells_[row * kCols + col]);
    }
    wmove(stdscr, cursor_row_, cursor_col_);
    curs_set(cursor_visible_ ? 1 : 0);
  }
  wrefresh(stdscr);
}

bool CursesTerminal::InputMayBePending() { return !async_input_ || input_arrived; }

Terminal::Wake CursesTerminal::WaitForKeyOr(int writable_fd, bool watch_keys, int timeout_ms) {
  Wake wake;
  // A key already announced (or possibly buffered behind one read) needs no wait.
  if (watch_keys && async_input_ && input_arrived) {
    wake.key = true;
    return wake;
  }
  pollfd fds[2];
  nfds_t count = 0;
  if (watch_keys) fds[count++] = {STDIN_FILENO, POLLIN, 0};
  const nfds_t printer = count;
  if (writable_fd >= 0) fds[count++] = {writable_fd, POLLOUT, 0};
  const auto start = std::chrono::steady_clock::now();
  const int ready = ::poll(fds, count, timeout_ms);
  wake.waited_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
  if (ready < 0) {
    // A signal: input (SIGIO) or a resize, which the next read of the keyboard takes in.
    input_arrived = 1;
    wake.key = watch_keys;
    return wake;
  }
  if (watch_keys && fds[0].revents != 0) {
    input_arrived = 1;
    wake.key = true;
  }
  if (writable_fd >= 0 && fds[printer].revents != 0) wake.writable = true;
  return wake;
}

int CursesTerminal::ReadKey(bool wait) {
  if (!active_) return 0;
  for (int failures = 0;;) {
    input_arrived = 0;  // cleared before the read: a byte arriving during it sets it again
    int code = ReadOne(wait, &failures);
    // Something was read (a key, or one the program ignores): more may be waiting behind it,
    // in curses' buffer or the kernel's, with no new signal to announce it.
    if (failures == 0) input_arrived = 1;
    if (code != 0) return code;
    if (!wait) return 0;
    if (failures > 100) {
      // A wait that keeps failing at once: the terminal's input is gone (end of file).
      Restore();
      throw ProgramEnd{1, "terminal input closed"};
    }
  }
}

int CursesTerminal::ReadOne(bool wait, int* failures) {
  wtimeout(stdscr, wait ? -1 : 0);
  wint_t ch = 0;
  int kind = wget_wch(stdscr, &ch);
  if (kind == ERR) {  // nothing (or an interrupted wait, which the caller repeats)
    ++*failures;
    return 0;
  }
  *failures = 0;
  if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
    Draw();
    // A key typed after the resize may be waiting behind it: the next look must read on.
    input_arrived = 1;
    return 0;
  }
  // The operator cannot see the screen: a key typed before the resize is dropped, never
  // taken as an answer to something not shown.
  if (TooSmall()) return 0;
  if (kind == KEY_CODE_YES) return DecodeCursesKey(static_cast<int>(ch), extended_);
  if (ch == 27) return ReadEscape();
  return DecodeCharacter(static_cast<char32_t>(ch));
}

int CursesTerminal::ReadEscape() {
  // curses has waited its Esc delay already: bytes that follow at once are a sequence it did
  // not know, never a second key typed by hand.
  wtimeout(stdscr, 0);
  std::string rest;
  wint_t ch = 0;
  int kind = wget_wch(stdscr, &ch);
  if (kind == ERR) return 27;
  if (kind != OK || (ch != '[' && ch != 'O')) {
    if (kind == KEY_CODE_YES) {
      ungetch(static_cast<int>(ch));
    } else {
      unget_wch(static_cast<wchar_t>(ch));
    }
    return 27;
  }
  rest.push_back(static_cast<char>(ch));
  while (rest.size() < 16 && !EscapeSequenceComplete(rest)) {
    if (wget_wch(stdscr, &ch) != OK || ch > 0x7E) break;
    rest.push_back(static_cast<char>(ch));
  }
  return DecodeEscapeSequence(rest);  // an unknown sequence is dropped whole
}

std::string CursesTerminal::UnusableTerm() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return std::string("TERM is ") + (term == nullptr ? "not set" : "empty") +
           "; the form needs a terminal that can address the cursor (TERM=xterm, say)";
  }
  int error = 0;
  if (setupterm(term, -1, &error) != OK) {
    return "TERM=" + std::string(term) +
           " names no terminal this system knows; the form needs one that can address the cursor";
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    return "TERM=" + std::string(term) +
           " cannot address the cursor; the form needs a terminal that can (TERM=xterm, say)";
  }
  return std::string();
}

}  // namespace console
