// The ncursesw terminal: drawing the cell store, reading and decoding keys, resizes, stops and
// restoring.
#include "runtime/console/curses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many short macros

#include "runtime/console/cp437.h"
#include "runtime/console/errors.h"
#include "runtime/console/keys.h"
#include "runtime/console/terminal_signals.h"

namespace console {
namespace {

constexpr char kTooSmall[] = "ZEP needs a terminal of at least 80 x 25";
constexpr char kTooSmallWayOut[] = "Esc or F3 leaves";
// Keys typed under the notice beyond this many are dropped.
constexpr size_t kMostHeldKeys = 256;

// A string capability of the terminal description; empty when it has none.
std::string_view Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Sends a capability at once, ahead of anything curses draws next (putp writes through the
// standard output's buffer, not curses' own).
void PutCapability(const char* name) {
  const std::string_view value = Capability(name);
  if (value.empty()) return;
  putp(std::string(value).c_str());
  std::fflush(stdout);
}

// Ctrl-Z and Ctrl-\ keep their meaning (stop, quit): the terminal's signal keys stay on in raw
// mode, all but the interrupt key, as Ctrl-C is a key of the program (PgDn's code: it ends a
// form). The modes become curses' program modes, and the ones taken back after a stop.
void KeepSignalKeys() {
  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_lflag |= ISIG;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  for (int signal_key : {VQUIT, VSUSP}) {
    if (modes.c_cc[signal_key] == 3) modes.c_cc[signal_key] = _POSIX_VDISABLE;
  }
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0) return;
  def_prog_mode();
  terminal_signals::SetProgramModes(modes);
}

int WholeMs(std::chrono::steady_clock::duration d) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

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

CursesTerminal::CursesTerminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  decoder_ = KeyDecoder(utf8_);
  termios original;
  const bool have_original = tcgetattr(STDIN_FILENO, &original) == 0;
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* term = std::getenv("TERM");
    throw ProgramEnd{1, std::string("cannot use the terminal ") + (term ? term : "(TERM unset)")};
  }
  std::string reset;
  for (const char* name : {"rmkx", "rmcup", "sgr0", "cnorm"}) reset += Capability(name);
  terminal_signals::TakeOver(have_original ? &original : nullptr, reset);
  active_ = true;

  raw();  // Ctrl-C, Ctrl-S and the other control keys arrive as keys
  noecho();
  nonl();                // Enter arrives as 13
  keypad(stdscr, TRUE);  // keys send what the terminal description names (looked up below)
  intrflush(stdscr, FALSE);
  KeepSignalKeys();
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
  // The keys as this terminal's description names them come before those all terminals share.
  for (size_t i = 0; i < kKeyCapabilityCount; ++i) {
    decoder_.AddSequence(Capability(kKeyCapabilities[i].name), kKeyCapabilities[i].key);
  }
  async_input_ = terminal_signals::AnnounceInput();
  last_look_ = std::chrono::steady_clock::now();
  Draw();
}

CursesTerminal::~CursesTerminal() { Restore(); }

void CursesTerminal::Restore() {
  if (!active_) return;
  active_ = false;
  terminal_signals::GiveBack();
  curs_set(1);
  endwin();
  terminal_signals::PutBackModes();
}

bool CursesTerminal::TooSmall() const { return LINES < kRows || COLS < kCols; }

bool CursesTerminal::TakeSignals() {
  if (!active_) return false;
  bool redraw = false;
  if (terminal_signals::TakeResumed()) {
    // Back from a stop: the handler gave the program its modes again, but the screen is still
    // the shell's, and curses believes in the cursor it left there.
    PutCapability("smcup");
    PutCapability("smkx");
    curs_set(1);
    redraw = true;
  }
  if (terminal_signals::TakeResized()) {
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    redraw = true;
  }
  if (redraw) clearok(curscr, TRUE);
  return redraw;
}

void CursesTerminal::Show(const CellGrid& screen) {
  cells_ = screen.cells();
  cursor_row_ = screen.Row();
  cursor_col_ = screen.Col();
  cursor_visible_ = screen.CursorVisible();
  TakeSignals();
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
    mvwaddnstr(stdscr, 1, 0, kTooSmallWayOut, COLS);
    curs_set(0);
  } else {
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) DrawCell(row, col, cells_[row * kCols + col]);
    }
    wmove(stdscr, cursor_row_, cursor_col_);
    curs_set(cursor_visible_ ? 1 : 0);
  }
  // A stop in the middle of the output would put the shell's screen back between two halves
  // of a sequence: Ctrl-Z waits until the picture is out.
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &before);
  wrefresh(stdscr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool CursesTerminal::InputMayBePending() {
  return !async_input_ || terminal_signals::InputArrived() || (!held_.empty() && !TooSmall());
}

Terminal::Wake CursesTerminal::WaitForKeyOr(int writable_fd, bool watch_keys, int timeout_ms) {
  Wake wake;
  if (TakeSignals()) Draw();
  // A key already announced (or possibly buffered behind one read) needs no wait.
  if (watch_keys && async_input_ && InputMayBePending()) {
    wake.key = true;
    return wake;
  }
  pollfd fds[2];
  nfds_t count = 0;
  if (watch_keys && !input_closed_) fds[count++] = {STDIN_FILENO, POLLIN, 0};
  const nfds_t keys = count;
  const nfds_t printer = count;
  if (writable_fd >= 0) fds[count++] = {writable_fd, POLLOUT, 0};
  const auto start = std::chrono::steady_clock::now();
  const int64_t stopped_before = terminal_signals::StoppedMs();
  const int ready = ::poll(fds, count, timeout_ms);
  // Time stopped (Ctrl-Z) is no time the printer took nothing.
  const int64_t stopped = terminal_signals::StoppedMs() - stopped_before;
  wake.waited_ms = static_cast<int>(
      std::max<int64_t>(0, WholeMs(std::chrono::steady_clock::now() - start) - stopped));
  if (ready < 0) {
    // A signal: input (SIGIO), a resize or a stop, which the next read of the keyboard takes in.
    terminal_signals::SetInputArrived();
    wake.key = watch_keys;
    return wake;
  }
  if (keys > 0 && fds[0].revents != 0) {
    terminal_signals::SetInputArrived();
    wake.key = true;
  }
  if (writable_fd >= 0 && fds[printer].revents != 0) wake.writable = true;
  return wake;
}

int CursesTerminal::ReadKey(bool wait) {
  if (!active_) return 0;
  terminal_signals::ClearInputArrived();  // cleared before the read: a byte arriving sets it again
  for (bool looked = false;; looked = true) {
    if (TakeSignals()) Draw();
    const int key = NextKey();
    if (key != 0) {
      // More may be waiting behind it, in the decoder or the kernel, with no new signal.
      terminal_signals::SetInputArrived();
      return key;
    }
    if (input_closed_ && !decoder_.Waiting()) {
      if (!wait) return 0;
      Restore();
      throw ProgramEnd{1, "terminal input closed"};
    }
    // Without waiting: one look at what has arrived, and the escape delay for a key begun.
    if (!wait && looked && !decoder_.Waiting()) return 0;
    Look(decoder_.Waiting() ? decoder_.MsLeft() : (wait ? -1 : 0));
  }
}

void CursesTerminal::Look(int timeout_ms) {
  char bytes[256];
  ssize_t got = 0;
  if (!input_closed_) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) > 0) {
      got = read(STDIN_FILENO, bytes, sizeof bytes);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) input_closed_ = true;
    }
  } else if (timeout_ms > 0) {
    ::poll(nullptr, 0, timeout_ms);
  }
  // The time first: bytes that arrive after the escape delay do not finish what waited.
  const int elapsed = WholeMs(std::chrono::steady_clock::now() - last_look_);
  last_look_ += std::chrono::milliseconds(elapsed);
  decoder_.Timeout(elapsed);
  if (got > 0) {
    decoder_.Add(std::string_view(bytes, static_cast<size_t>(got)));
    terminal_signals::SetInputArrived();  // the kernel may hold more than one read took
  }
}

int CursesTerminal::NextKey() {
  if (!TooSmall() && !held_.empty()) {
    const int key = held_.front();
    held_.pop_front();
    return key;
  }
  int key;
  while (decoder_.Next(&key)) {
    if (!TooSmall()) return key;
    // Under the notice the operator sees no question to answer: Esc and F3 leave, as on the
    // form, and other keys wait for the screen.
    if (key == key::kEsc || key == key::kF3) throw LeaveRequest();
    if (held_.size() < kMostHeldKeys) held_.push_back(key);
  }
  return 0;
}

}  // namespace console
