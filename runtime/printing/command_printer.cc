// A printer command, its pipes and its process.
#include "runtime/printing/command_printer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/base/shown_text.h"
#include "runtime/printing/printer_account.h"

namespace printing {
namespace {

// Set by Write on EPIPE and by Complete when bytes are left in a pipe nobody reads.
constexpr char kStoppedReading[] = "stopped reading before the end of the report";

}  // namespace

std::unique_ptr<CommandPrinter> CommandPrinter::Shell(std::string command) {
  std::string shown = command;
  return std::unique_ptr<CommandPrinter>(new CommandPrinter(std::move(shown), std::move(command)));
}

std::unique_ptr<CommandPrinter> CommandPrinter::Spooler() {
  // The empty command is what makes Open start lp directly instead of through the shell.
  return std::unique_ptr<CommandPrinter>(new CommandPrinter("lp", ""));
}

void CommandPrinter::SetJobName(std::string_view name) { title_ = JobTitle(name); }

// Tells of the input pipe, not of the process: a command that has exited still counts as open
// until its input is closed.
bool CommandPrinter::IsOpen() const { return child_ != nullptr && child_->input() >= 0; }

int CommandPrinter::WaitDescriptor() const { return child_ ? child_->input() : -1; }

bool CommandPrinter::Open(int* error_number) {
  if (IsOpen()) return true;
  // Notes an end that has already come, so that only a command still running is moved to let_go_.
  PollAll();
  if (child_ != nullptr && !child_->ended()) {
    // Starts the grace time for a command whose input Complete closed; after a Reset the time
    // already running is kept.
    child_->LetGo();
    let_go_.push_back(std::move(child_));
  }
  child_.reset();
  trouble_.clear();
  last_unread_ = 0;
  std::vector<std::string> argv;
  std::string program;
  if (command_.empty()) {
    program = "lp";
    argv = {"lp"};
    if (!title_.empty()) argv.insert(argv.end(), {"-t", title_});
  } else {
    program = "/bin/sh";
    argv = {"sh", "-c", command_};
  }
  int error = 0;
  child_ = ChildProcess::Start(program, argv, &error);
  start_error_ = child_ == nullptr ? error : 0;
  if (child_ == nullptr && error_number) *error_number = error;
  return child_ != nullptr;
}

long CommandPrinter::Write(const char* data, size_t size, int* error_number) {
  if (!IsOpen()) {
    if (error_number) *error_number = EBADF;
    return -1;
  }
  child_->Poll();  // what the command wrote must not hold it up
  for (;;) {
    const ssize_t n = ::write(child_->input(), data, size);
    if (n > 0) {
      trouble_.clear();
      return static_cast<long>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    // The pipe is full: nothing was taken, and trouble_ stays as it is.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    const int error = n < 0 ? errno : EIO;
    trouble_ =
        error == EPIPE ? kStoppedReading : "could not be written: " + std::string(strerror(error));
    if (error_number) *error_number = error;
    return -1;
  }
}

uint64_t CommandPrinter::Unread() {
  PollAll();
  if (!IsOpen()) return 0;
  const uint64_t unread = child_->Unread();
  // From 65536 down to 61440, say, the command has read 4096 bytes, so an earlier "read nothing
  // for" no longer holds. Bytes added in between can hide such a drop, but Write clears trouble_
  // itself when it adds them.
  if (unread < last_unread_) trouble_.clear();  // it reads again
  last_unread_ = unread;
  return unread;
}

uint64_t CommandPrinter::Reset() {
  if (child_ == nullptr) return 0;
  // Counted before LetGo, which closes the input and with it the way to ask.
  const uint64_t lost = IsOpen() ? child_->Unread() : 0;
  child_->LetGo();  // stays the command the account tells of, until the next start
  return lost;
}

Printer::Completion CommandPrinter::Complete(int* error_number) {
  (void)error_number;
  if (child_ == nullptr) return Completion::kDone;
  PollAll();
  if (IsOpen()) {
    if (child_->Unread() > 0) {
      if (!child_->StoppedReading()) return Completion::kBusy;
      trouble_ = kStoppedReading;
      return Completion::kNotReady;
    }
    // Later calls find the input closed, skip this block and wait only for the exit.
    child_->CloseInput();  // everything is read: the end of the report
    child_->Poll();
  }
  if (!child_->ended()) return Completion::kBusy;
  const int status = child_->wait_status();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    trouble_.clear();
    return Completion::kDone;
  }
  return Completion::kFailed;
}

void CommandPrinter::GiveUp() {
  // The last command's grace time starts before the waits for the earlier ones. Each deadline is 2
  // * 2000 + 200 ms after that command's own LetGo, so the waits overlap instead of adding up.
  if (child_ != nullptr) child_->LetGo();
  for (auto& child : let_go_) child->LetGoAndWait();
  let_go_.clear();
  if (child_ != nullptr) child_->LetGoAndWait();
}

void CommandPrinter::TookNothingFor(int seconds) {
  if (child_ == nullptr) return;
  const std::string time = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  trouble_ = IsOpen() ? "read nothing for " + time
                      : "had not ended " + time + " after the end of the report";
}

std::vector<std::string> CommandPrinter::Account() const {
  const std::string head = "printer command \"" + base::ShownText(shown_) + "\" ";
  if (start_error_ != 0) return {head + "could not be started: " + strerror(start_error_)};
  if (child_ == nullptr) return {};
  const int status = child_->wait_status();
  // The status is 0 until the end is noted, which would read as a clean exit; hence the test of
  // ended() first.
  const bool exited_ok = child_->ended() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (exited_ok && trouble_.empty()) return {};
  if (!child_->ended() && trouble_.empty() && !child_->let_go()) return {};
  const std::string end = child_->ended() ? DescribeEnd(status) : "did not end";
  const bool failure_status = child_->ended() && WIFEXITED(status) && WEXITSTATUS(status) != 0;
  // A non-zero exit status is told alone. With status 0 or a death by signal, the trouble comes
  // first, then the end.
  const std::string what = trouble_.empty() || failure_status ? end : trouble_ + " and " + end;
  return WithOutput(head + what, child_->output(), child_->output_cut());
}

void CommandPrinter::PollAll() {
  if (child_ != nullptr) child_->Poll();
  for (auto& child : let_go_) child->Poll();
  // Only ended commands are dropped: Poll is what collects a process and sends its due signals, so
  // one dropped earlier would get neither.
  std::erase_if(let_go_, [](const std::unique_ptr<ChildProcess>& c) { return c->ended(); });
}

}  // namespace printing
