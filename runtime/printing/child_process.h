// A printer command's process: started in a process group of its own, its standard input a pipe
// the program writes without blocking, its standard output and error one pipe the program reads
// (keeping the last 4 KiB for the account of a failure). Nothing here waits but LetGoAndWait,
// and that for a bounded time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace printing {

class ChildProcess {
 public:
  static constexpr size_t kOutputKept = 4096;
  // How long a command that was let go has, after its input was closed, before its process group
  // gets SIGTERM; SIGKILL follows as long again later.
  static constexpr std::chrono::milliseconds kGrace{2000};

  // Starts `program` (looked up in PATH unless it holds a '/') with the arguments `argv`, argv[0]
  // first. Nothing, with errno in `error_number`, when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                             const std::vector<std::string>& argv,
                                             int* error_number);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The write end of the command's standard input; -1 once closed.
  int input() const { return input_; }
  // Bytes written to the input that the command has not read yet.
  uint64_t Unread() const;
  // True when the command no longer reads its input: it closed it, or it ended.
  bool StoppedReading();
  // Closes the input: the command reads to its end and then sees the end of the report.
  void CloseInput();

  // Reads what the command wrote, notes its end, and sends the signals due after LetGo. Never
  // waits.
  void Poll();
  bool ended() const { return ended_; }
  int wait_status() const { return wait_status_; }

  // Gives the command up: its input is closed, and from now Poll sends its process group (the
  // command and what it started) SIGTERM after kGrace and SIGKILL after twice that, unless the
  // command has ended by then.
  void LetGo();
  bool let_go() const { return let_go_; }
  // LetGo, then polls until the command has ended or SIGKILL has had a moment to work.
  void LetGoAndWait();

  // The last bytes the command wrote on its standard output and error; `output_cut` when earlier
  // ones were dropped.
  std::string output() const;
  bool output_cut() const { return output_cut_ || output_tail_.size() > kOutputKept; }

 private:
  ChildProcess() = default;
  void ReadOutput();
  void Collect();  // notes the command's end, if it has ended
  void Signal(int sig);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string output_tail_;
  bool output_cut_ = false;
  bool ended_ = false;
  int wait_status_ = 0;
  bool let_go_ = false;
  std::chrono::steady_clock::time_point let_go_at_;
  int signals_sent_ = 0;  // 1 after SIGTERM, 2 after SIGKILL
};

}  // namespace printing
