// A printer command, its pipe and its process.
#include "runtime/printing/command_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace printing {

bool CommandPrinter::Open(int* error_number) {
  if (fd_ >= 0) return true;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    if (error_number) *error_number = errno;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The program ignores SIGPIPE and catches others; the command starts with the defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGIO}) sigaddset(&defaults, sig);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const char* argv[] = {"sh", "-c", command_.c_str(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    if (error_number) *error_number = rc;
    return false;
  }
  // The program's end of the pipe does not block; the command's end is its own business.
  int flags = ::fcntl(pipe_fds[1], F_GETFL);
  if (flags >= 0) ::fcntl(pipe_fds[1], F_SETFL, flags | O_NONBLOCK);
  fd_ = pipe_fds[1];
  pid_ = pid;
  return true;
}

void CommandPrinter::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pid_ > 0) let_go_.push_back(pid_);
  pid_ = -1;
  CollectLetGo();
}

bool CommandPrinter::Finish() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  CollectLetGo();
  if (pid_ < 0) return true;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  pid_ = -1;
  return done >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CommandPrinter::CollectLetGo() {
  std::erase_if(let_go_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace printing
