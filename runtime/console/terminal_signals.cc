// The real terminal's signal handlers: putting the terminal back on an ending or a stop, taking
// it again after a stop, and the flags for input and resizes.
#include "runtime/console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "runtime/base/child_groups.h"

namespace console::terminal_signals {
namespace {

struct Saved {
  termios original{};
  bool have_original = false;
  termios program{};
  bool have_program = false;
  int original_flags = -1;   // standard input's file status flags, or -1
  bool async_input = false;  // O_ASYNC is on while the program has the terminal
  char reset[256] = {};
  size_t reset_length = 0;
};
Saved saved;

volatile sig_atomic_t taken_over = 0;
volatile sig_atomic_t input_arrived = 1;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t stopping = 0;  // inside the program's own stop (Ctrl-Z)
std::atomic<int64_t> stopped_ms{0};
static_assert(std::atomic<int64_t>::is_always_lock_free, "used in a signal handler");

constexpr int kEndings[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

struct sigaction before_winch;
bool keep_tstp_ignored = false;
bool keep_quit_ignored = false;

void PutBackScreen() {
  ssize_t ignored = write(STDOUT_FILENO, saved.reset, saved.reset_length);
  (void)ignored;
}

// The program's modes again after a stop.
void TakeBackModes() {
  if (saved.have_program) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved.program);
  if (saved.async_input) {
    fcntl(STDIN_FILENO, F_SETOWN, getpid());
    fcntl(STDIN_FILENO, F_SETFL, saved.original_flags | O_ASYNC);
  }
}

int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void Handle(int sig, void (*handler)(int), int flags, struct sigaction* before = nullptr) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, before);
}

bool Ignored(int sig) {
  struct sigaction current;
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

extern "C" void OnInput(int) { input_arrived = 1; }

extern "C" void OnResize(int) {
  resized = 1;
  input_arrived = 1;
}

extern "C" void OnEnding(int sig) {
  if (taken_over) {
    taken_over = 0;
    PutBackScreen();
    PutBackModes();
  }
  // A printer command must not take the report cut short here for a whole one.
  base::EndChildGroups();
  signal(sig, SIG_DFL);
  raise(sig);
}

// After a stop: the program's modes again, and flags for the redraw (the window may have changed
// meanwhile too).
void TakeBack() {
  TakeBackModes();
  resumed = 1;
  resized = 1;
  input_arrived = 1;
}

// Ctrl-Z: the terminal as it was, then the stop itself (the default action, so that the shell
// sees a stopped job); when the program goes on, the terminal is taken back.
extern "C" void OnSuspend(int sig) {
  const int saved_errno = errno;
  const bool had_terminal = taken_over;
  if (had_terminal) {
    PutBackScreen();
    PutBackModes();
  }
  const int64_t stop_began = NowMs();
  stopping = 1;
  signal(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(sig);  // stops here until SIGCONT (at once in an orphaned process group: not stopped)
  sigprocmask(SIG_BLOCK, &stop, nullptr);  // as on entry: the handler's own signal is blocked
  Handle(sig, OnSuspend, SA_RESTART);
  stopping = 0;
  stopped_ms += NowMs() - stop_began;
  if (had_terminal && taken_over) TakeBack();
  input_arrived = 1;
  errno = saved_errno;
}

// A stop from outside (SIGSTOP) put nothing back, and the shell may have set its own modes
// since: the terminal is taken back all the same.
extern "C" void OnContinue(int) {
  if (stopping || !taken_over) return;  // the program's own stop takes the terminal back itself
  const int saved_errno = errno;
  TakeBack();
  errno = saved_errno;
}

}  // namespace

void TakeOver(const termios* original, std::string_view reset) {
  saved.have_original = original != nullptr;
  if (original != nullptr) saved.original = *original;
  saved.have_program = false;
  saved.async_input = false;
  saved.original_flags = fcntl(STDIN_FILENO, F_GETFL);
  saved.reset_length = std::min(reset.size(), sizeof saved.reset - 1);
  std::memcpy(saved.reset, reset.data(), saved.reset_length);
  for (int sig : kEndings) {
    if (sig == SIGQUIT && (keep_quit_ignored = Ignored(SIGQUIT))) continue;
    Handle(sig, OnEnding, 0);
  }
  // A stop that the parent chose to ignore (a shell without job control) stays ignored.
  keep_tstp_ignored = Ignored(SIGTSTP);
  if (!keep_tstp_ignored) Handle(SIGTSTP, OnSuspend, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);
  // No SA_RESTART: a wait for a key returns, to take in the new size.
  Handle(SIGWINCH, OnResize, 0, &before_winch);
  Handle(SIGIO, OnInput, SA_RESTART);
  input_arrived = 1;
  taken_over = 1;
}

void SetProgramModes(const termios& program) {
  // The stop handler reads them: it must not see half of them.
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &before);
  saved.program = program;
  saved.have_program = true;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool AnnounceInput() {
  // The SIGIO handler is in place (TakeOver) before O_ASYNC is set.
  saved.async_input = saved.original_flags >= 0 && fcntl(STDIN_FILENO, F_SETOWN, getpid()) == 0 &&
                      fcntl(STDIN_FILENO, F_SETFL, saved.original_flags | O_ASYNC) == 0;
  input_arrived = 1;
  return saved.async_input;
}

void GiveBack() {
  taken_over = 0;
  for (int sig : kEndings) {
    if (sig == SIGQUIT && keep_quit_ignored) continue;
    signal(sig, SIG_DFL);
  }
  if (!keep_tstp_ignored) signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  sigaction(SIGWINCH, &before_winch, nullptr);
  signal(SIGIO, SIG_IGN);
}

void PutBackModes() {
  if (saved.original_flags >= 0) fcntl(STDIN_FILENO, F_SETFL, saved.original_flags);
  if (saved.have_original) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved.original);
}

bool InputArrived() { return input_arrived != 0; }
void SetInputArrived() { input_arrived = 1; }
void ClearInputArrived() { input_arrived = 0; }

bool TakeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool TakeResumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

int64_t StoppedMs() { return stopped_ms.load(); }

}  // namespace console::terminal_signals
