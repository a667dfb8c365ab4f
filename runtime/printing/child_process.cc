// Starting a printer command, reading what it writes, and letting it go.
#include "runtime/printing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "runtime/base/child_groups.h"

extern char** environ;

namespace printing {
namespace {

using Clock = std::chrono::steady_clock;

// SIGKILL cannot be refused; this is the moment left for the kernel to end the process.
constexpr std::chrono::milliseconds kReapAfterKill{200};

void SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void CloseBoth(int fds[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& argv,
                                                  int* error_number) {
  int input[2], output[2];
  if (::pipe2(input, O_CLOEXEC) != 0) {
    if (error_number) *error_number = errno;
    return nullptr;
  }
  if (::pipe2(output, O_CLOEXEC) != 0) {
    if (error_number) *error_number = errno;
    CloseBoth(input);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  // The program ignores SIGPIPE and catches others; the command starts with the defaults, in a
  // process group of its own, so that giving it up reaches whatever it started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGIO}) sigaddset(&defaults, sig);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_mask);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(input[0]);
  ::close(output[1]);
  if (rc != 0) {
    ::close(input[1]);
    ::close(output[0]);
    if (error_number) *error_number = rc;
    return nullptr;
  }
  std::unique_ptr<ChildProcess> child(new ChildProcess());
  child->pid_ = pid;
  base::RememberChildGroup(pid);
  // The program's ends do not block; the command's ends are its own business. A command that
  // writes much (a filter that copies the report to its output) waits less on a larger pipe.
  child->input_ = input[1];
  child->output_ = output[0];
  SetNonBlocking(child->input_);
  SetNonBlocking(child->output_);
  ::fcntl(child->output_, F_SETPIPE_SZ, 1 << 20);
  return child;
}

ChildProcess::~ChildProcess() {
  if (input_ >= 0) ::close(input_);
  if (output_ >= 0) ::close(output_);
}

uint64_t ChildProcess::Unread() const {
  int unread = 0;
  if (input_ < 0 || ::ioctl(input_, FIONREAD, &unread) != 0 || unread < 0) return 0;
  return static_cast<uint64_t>(unread);
}

bool ChildProcess::StoppedReading() {
  Poll();
  if (ended_ || input_ < 0) return true;
  // With no reader left, the write end polls as an error.
  pollfd fd{input_, POLLOUT, 0};
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLERR) != 0;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void ChildProcess::Poll() {
  ReadOutput();
  Collect();
  if (ended_ || !let_go_) return;
  const Clock::duration since = Clock::now() - let_go_at_;
  if (signals_sent_ < 1 && since >= kGrace) {
    Signal(SIGTERM);
    Signal(SIGCONT);  // a stopped command must run to end on SIGTERM
    signals_sent_ = 1;
  }
  if (signals_sent_ < 2 && since >= 2 * kGrace) {
    Signal(SIGKILL);
    signals_sent_ = 2;
  }
}

void ChildProcess::Collect() {
  if (ended_) return;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == pid_ || (done < 0 && errno == ECHILD)) {
    ended_ = true;
    base::ForgetChildGroup(pid_);
    wait_status_ = status;
    ReadOutput();
  }
}

void ChildProcess::LetGo() {
  CloseInput();
  if (let_go_) return;
  Collect();
  let_go_ = true;
  let_go_at_ = Clock::now();
}

void ChildProcess::LetGoAndWait() {
  LetGo();
  const Clock::time_point give_up = let_go_at_ + 2 * kGrace + kReapAfterKill;
  for (Poll(); !ended_ && Clock::now() < give_up; Poll()) {
    // Wakes early for output, which is read at once so that the command is not held up by it.
    pollfd fd{output_, POLLIN, 0};
    ::poll(&fd, output_ >= 0 ? 1 : 0, 20);
  }
}

std::string ChildProcess::output() const {
  if (output_tail_.size() <= kOutputKept) return output_tail_;
  return output_tail_.substr(output_tail_.size() - kOutputKept);
}

void ChildProcess::ReadOutput() {
  if (output_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n > 0) {
      output_tail_.append(buffer, static_cast<size_t>(n));
      if (output_tail_.size() > 2 * kOutputKept) {
        output_tail_.erase(0, output_tail_.size() - kOutputKept);
        output_cut_ = true;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {  // every writer has closed it
      ::close(output_);
      output_ = -1;
    }
    return;
  }
}

void ChildProcess::Signal(int sig) {
  // The group's id is the command's own, and stays its own until the command is collected.
  if (!ended_) ::kill(-pid_, sig);
}

}  // namespace printing
