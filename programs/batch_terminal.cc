// Signals as the keys of a cancel, and waits on the printer alone.
#include "programs/batch_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "runtime/console/keys.h"

namespace programs {
namespace {

volatile sig_atomic_t caught = 0;        // the first terminating signal
volatile sig_atomic_t caught_count = 0;  // how many arrived
int wake_pipe[2] = {-1, -1};  // a byte is written for each signal, so that a wait ends at once

void OnSignal(int sig) {
  if (caught == 0) caught = sig;
  caught_count = caught_count + 1;
  if (wake_pipe[1] >= 0) {
    const int saved = errno;
    [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], "s", 1);
    errno = saved;
  }
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

BatchTerminal::BatchTerminal() {
  caught = 0;
  caught_count = 0;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

BatchTerminal::~BatchTerminal() {
  for (int sig : kSignals) std::signal(sig, SIG_DFL);
  for (int& fd : wake_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int BatchTerminal::Signal() const { return caught; }

void BatchTerminal::Pause(int milliseconds) {
  if (caught == 0) WaitForKeyOr(-1, false, milliseconds);
}

void BatchTerminal::Show(const console::CellGrid& /*screen*/) {
  if (on_show) on_show();
}

int BatchTerminal::ReadKey(bool wait) {
  if (InputMayBePending()) {
    ++escs_given_;
    return console::key::kEsc;
  }
  // After an Esc the one question is whether to cancel: yes (a second signal while the cancelled
  // report's last lines drain gives up waiting for the printer). Nothing else waits for a key in
  // a batch run; should anything, it is answered no rather than waited for.
  if (wait) return escs_given_ > 0 ? 'Y' : 'N';
  return 0;
}

bool BatchTerminal::InputMayBePending() { return caught_count > escs_given_; }

console::Terminal::Wake BatchTerminal::WaitForKeyOr(int writable_fd, bool watch_keys,
                                                    int timeout_ms) {
  Wake wake;
  if (watch_keys && InputMayBePending()) {
    wake.key = true;
    return wake;
  }
  pollfd fds[2];
  nfds_t count = 0;
  const nfds_t printer = count;
  if (writable_fd >= 0) fds[count++] = {writable_fd, POLLOUT, 0};
  if (wake_pipe[0] >= 0) fds[count++] = {wake_pipe[0], POLLIN, 0};
  const auto start = std::chrono::steady_clock::now();
  ::poll(fds, count, timeout_ms);
  wake.waited_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
  char drained[16];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], drained, sizeof drained) > 0) {
  }
  if (writable_fd >= 0 && fds[printer].revents != 0) wake.writable = true;
  wake.key = watch_keys && InputMayBePending();
  return wake;
}

}  // namespace programs
