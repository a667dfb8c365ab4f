// A printer command: the spooler command (lp, with the table's file name as the job's title) or a
// shell command started with /bin/sh -c, reading the report from a pipe. What the command writes
// on its standard output and error is kept for the account of a failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/printing/child_process.h"
#include "runtime/printing/printer.h"

namespace printing {

class CommandPrinter : public Printer {
 public:
  // `command` run by the shell as written.
  static std::unique_ptr<CommandPrinter> Shell(std::string command);
  // The spooler command "lp", started without a shell: the job's name is one argument of its
  // own, whatever it holds.
  static std::unique_ptr<CommandPrinter> Spooler();
  ~CommandPrinter() override { GiveUp(); }

  // Starts the command; one that was let go before is left to end by itself (or be ended).
  bool Open(int* error_number) override;
  bool IsOpen() const override;
  long Write(const char* data, size_t size, int* error_number) override;
  int WaitDescriptor() const override;
  uint64_t Unread() override;
  // Lets the refused command go without waiting for it: one that closed its input may run on for
  // long, and the printer prompt must not wait behind it. It is ended after the grace time.
  uint64_t Reset() override;
  // Done once the command has read everything, seen the end of its input and exited with status
  // 0; failed when it exited otherwise; not ready when it ended or closed its input with bytes
  // unread.
  Completion Complete(int* error_number) override;
  void GiveUp() override;
  void TookNothingFor(int seconds) override;
  void SetJobName(std::string_view name) override;
  std::vector<std::string> Account() const override;

 private:
  CommandPrinter(std::string shown, std::string command)
      : shown_(std::move(shown)), command_(std::move(command)) {}
  void PollAll();

  std::string shown_;                                  // the command as the account names it
  std::string command_;                                // the shell command; empty for the spooler
  std::string title_;                                  // the spooler job's title
  std::unique_ptr<ChildProcess> child_;                // the command started last
  std::vector<std::unique_ptr<ChildProcess>> let_go_;  // earlier ones, not yet ended
  int start_error_ = 0;                                // errno of the last start that failed
  std::string trouble_;  // what went wrong with the command started last, while it lasts
  uint64_t last_unread_ = 0;
};

}  // namespace printing
