// A printer command: a shell command, started with /bin/sh -c, reading the report from a pipe.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "runtime/printing/descriptor_printer.h"

namespace printing {

class CommandPrinter : public DescriptorPrinter {
 public:
  explicit CommandPrinter(std::string command) : command_(std::move(command)) {}
  ~CommandPrinter() override { Finish(); }

  // Starts the command. Its standard output and error go to /dev/null: they would otherwise land
  // on the program's screen.
  bool Open(int* error_number) override;
  // A refused command is let go without waiting for it: one that closed its input may run on
  // for long, and the printer prompt must not wait behind it. It is collected once it has ended.
  void Reset() override;
  // Closes the pipe and waits for the command; true when it exited with status 0.
  bool Finish() override;

 private:
  void CollectLetGo();

  std::string command_;
  pid_t pid_ = -1;
  std::vector<pid_t> let_go_;  // refused commands not yet ended
};

}  // namespace printing
