// The printers ZEP_PRINTER can name: a file or device appended to, or a shell command that reads
// the report on its standard input.
#include "runtime/console/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace console {
namespace {

// A printer written through one file descriptor, -1 while it is not open.
class DescriptorPrinter : public Printer {
 public:
  bool IsOpen() const override { return fd_ >= 0; }
  int WaitDescriptor() const override { return fd_; }
  long Write(const char* data, size_t size, int* error_number) override {
    if (fd_ < 0) {
      if (error_number) *error_number = EBADF;
      return -1;
    }
    for (;;) {
      ssize_t n = ::write(fd_, data, size);
      if (n > 0) return static_cast<long>(n);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
      if (error_number) *error_number = n < 0 ? errno : EIO;
      return -1;
    }
  }

 protected:
  int fd_ = -1;
};

// A file or device, opened for appending so that an earlier report is never overwritten.
class FilePrinter : public DescriptorPrinter {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override { Finish(); }

  // Opened without blocking, so that a FIFO nobody reads is a printer that is not ready (ENXIO)
  // rather than a wait that cannot be answered; a FIFO or device that stops taking bytes then
  // answers EAGAIN, and the program waits for it and the keyboard together.
  bool Open(int* error_number) override {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) {
      if (error_number) *error_number = errno;
      return false;
    }
    struct stat st;
    fifo_ = ::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode);
    return true;
  }
  // A FIFO stays open: the bytes it accepted and its reader did not take before going away are
  // still in it, and reach the next reader; closing it would lose them.
  void Reset() override {
    if (fifo_) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool Finish() override {
    fifo_ = false;
    if (fd_ < 0) return true;
    bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  std::string path_;
  bool fifo_ = false;
};

// A shell command, started with /bin/sh -c, reading the report from a pipe. Its standard output
// and error go to /dev/null: they would otherwise land on the program's screen.
class CommandPrinter : public DescriptorPrinter {
 public:
  explicit CommandPrinter(std::string command) : command_(std::move(command)) {}
  ~CommandPrinter() override { Finish(); }

  bool Open(int* error_number) override {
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
  // A refused command is let go without waiting for it: one that closed its input may run on
  // for long, and the printer prompt must not wait behind it. It is collected once it has ended.
  void Reset() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) let_go_.push_back(pid_);
    pid_ = -1;
    CollectLetGo();
  }
  // Closes the pipe and waits for the command; true when it exited with status 0.
  bool Finish() override {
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

 private:
  void CollectLetGo() {
    std::erase_if(let_go_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
  }

  std::string command_;
  pid_t pid_ = -1;
  std::vector<pid_t> let_go_;  // refused commands not yet ended
};

}  // namespace

std::unique_ptr<Printer> PrinterNamed(std::string_view setting) {
  // A command that went away must show as EPIPE, a refusal, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::string name(setting);
  if (name.empty()) name = "|lp";
  if (name[0] == '|') return std::make_unique<CommandPrinter>(name.substr(1));
  return std::make_unique<FilePrinter>(name);
}

}  // namespace console
