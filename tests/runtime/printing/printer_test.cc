// The printers ZEP_PRINTER names, on real files and real commands.
#include "runtime/printing/printer.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace printing {
namespace {

// Drives a printer through its whole course: Named turns a setting into a printer, Send opens it
// and offers bytes until all are taken, Finish asks until the printer is no longer busy, and the
// tests then look at the files left behind and at what Account says. A setting that starts with a
// bar runs as a shell command, the empty one goes to lp, and the others here name a file or
// device. Files, pid lists and scripts live in a fresh directory under /tmp that goes away with
// the test. SpoolerTest changes PATH as well, so that its jobs reach a scripted lp.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char pattern[] = "/tmp/zep_printer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::unique_ptr<Printer> Named(const std::string& value) {
    return MakePrinter(ParsePrinterSetting(value));
  }
  std::string Read(const std::string& path) {
    // A path that cannot be opened reads as the empty string, so tests can poll for a file that a
    // command has not written yet.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Offers `data` until the printer takes some or refuses, waiting on it while it is busy, as
  // the report stream does; returns what the last Write returned.
  static long Offer(Printer& printer, std::string_view data, int* error) {
    for (;;) {
      // Zero means busy, a positive count may be less than was offered, and a negative result is a
      // refusal with its reason in `error`. The result of poll is not needed: after at most a
      // second the loop asks Write again.
      long n = printer.Write(data.data(), data.size(), error);
      if (n != 0) return n;
      pollfd fd{printer.WaitDescriptor(), POLLOUT, 0};
      poll(&fd, 1, 1000);
    }
  }
  // Asks, as the stream does after the report's last byte, until the printer has done with the
  // report (at most 10 s); true when it is done, false when it failed or is not ready.
  static bool Finish(Printer& printer) {
    int error = 0;
    for (int i = 0; i < 1000; ++i) {
      const Printer::Completion answer = printer.Complete(&error);
      if (answer != Printer::Completion::kBusy) return answer == Printer::Completion::kDone;
      usleep(10000);
    }
    return false;
  }
  // Offers all of `text`.
  static bool Send(Printer& printer, std::string_view text) {
    // Open is called even on a printer that is already open, and has to succeed then too. A true
    // result says only that the bytes were taken; a command that then exits with status 3 shows up
    // in Finish.
    int error = 0;
    if (!printer.Open(&error)) return false;
    while (!text.empty()) {
      long n = Offer(printer, text, &error);
      if (n < 0) return false;
      text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  std::string dir_;
};

TEST_F(PrinterTest, AFileIsOpenedOnlyAtTheFirstOutputAndAppendedTo) {
  const std::string path = dir_ + "/report.txt";
  {
    auto printer = Named(path);
    EXPECT_FALSE(printer->IsOpen());
    EXPECT_NE(access(path.c_str(), F_OK), 0);  // not touched yet
    ASSERT_TRUE(Send(*printer, "first\r\n"));
    EXPECT_TRUE(Finish(*printer));
  }
  // A second printer on the same path, after the first is gone: finding both lines proves that
  // opening appends and does not truncate.
  auto printer = Named(path);
  ASSERT_TRUE(Send(*printer, "second\r\n"));
  EXPECT_TRUE(Finish(*printer));
  EXPECT_EQ(Read(path), "first\r\nsecond\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The umask can be read only by setting it, so the lambda sets 0 and puts the old value straight
  // back. With a umask of 022 the expected mode is 0644, with 077 it is 0600.
  EXPECT_EQ(
      st.st_mode & 0777, 0644u & ~[] {
        mode_t m = umask(0);
        umask(m);
        return m;
      }());
}

TEST_F(PrinterTest, AFileThatCannotBeOpenedGivesItsErrno) {
  auto printer = Named(dir_ + "/missing/report.txt");
  int error = 0;
  EXPECT_FALSE(printer->Open(&error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(printer->IsOpen());
}

TEST_F(PrinterTest, ACommandReadsTheReportOnItsStandardInput) {
  const std::string path = dir_ + "/out.txt";
  auto printer = Named("|cat > '" + path + "'");
  // More than a Linux pipe holds by default (64 KiB), so the report cannot go over in one piece
  // and Offer has to wait for cat.
  ASSERT_TRUE(Send(*printer, std::string(100000, 'x') + "\r\n"));
  EXPECT_TRUE(Finish(*printer));  // waits for the command
  EXPECT_EQ(Read(path), std::string(100000, 'x') + "\r\n");
}

TEST_F(PrinterTest, ACommandThatFailsIsReportedByFinish) {
  auto printer = Named("|cat > /dev/null; exit 3");
  ASSERT_TRUE(Send(*printer, "text"));
  EXPECT_FALSE(Finish(*printer));
}

TEST_F(PrinterTest, ACommandThatWentAwayRefusesWithEpipeAndCanBeStartedAgain) {
  const std::string path = dir_ + "/runs.txt";
  // The command never reads its input. Once it has exited the pipe has no reader, and a write
  // fails with EPIPE. The hundred blocks come to over 6 MB, far more than the pipe could swallow,
  // so the loop ends by refusal.
  auto printer = Named("|echo run >> '" + path + "'");
  int error = 0;
  ASSERT_TRUE(printer->Open(&error));
  std::string block(65536, 'x');
  long n = 0;
  for (int i = 0; i < 100 && n >= 0; ++i) n = Offer(*printer, block, &error);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(error, EPIPE);
  printer->Reset();
  EXPECT_FALSE(printer->IsOpen());
  ASSERT_TRUE(printer->Open(&error));
  // Nothing was sent to this second run, so no byte is left unread and status 0 makes it done. The
  // two lines in the file show that each Open started the command once.
  EXPECT_TRUE(Finish(*printer));
  EXPECT_EQ(Read(path), "run\nrun\n");
}

TEST_F(PrinterTest, ACommandThatClosedItsInputButRunsOnDoesNotHoldUpTheRetry) {
  const std::string pid_file = dir_ + "/pid";
  // The pid is written before the input is closed, so the file is complete by the time EPIPE is
  // seen. The last exec keeps the shell's pid, which makes the pid in the file that of sleep.
  auto printer = Named("|echo $$ > '" + pid_file + "'; exec 0<&-; exec sleep 30");
  int error = 0;
  ASSERT_TRUE(printer->Open(&error));
  std::string block(65536, 'x');
  long n = 0;
  for (int i = 0; i < 100 && n >= 0; ++i) n = Offer(*printer, block, &error);
  ASSERT_EQ(error, EPIPE);
  printer->Reset();
  // Reset came back while the command still runs: it did not wait for it.
  const pid_t pid = static_cast<pid_t>(std::atol(Read(pid_file).c_str()));
  ASSERT_GT(pid, 0);
  // Signal 0 only asks whether the process exists. The SIGKILL after it keeps the sleep from
  // outliving the test.
  EXPECT_EQ(kill(pid, 0), 0);
  kill(pid, SIGKILL);
}

TEST_F(PrinterTest, TheEmptyValueMeansTheSpoolerCommandAndOpensNothingYet) {
  auto printer = Named("");
  EXPECT_FALSE(printer->IsOpen());
  EXPECT_TRUE(Finish(*printer));  // never started: nothing failed
}

// How the account of a printer command begins.
std::string Head(const std::string& command) { return "printer command \"" + command + "\" "; }

// True when process `pid` has ended (a zombie has ended too) within a moment: a signal takes
// effect when the process is next scheduled.
bool Gone(const std::string& pid) {
  // `ended` starts out true, so a process with no status file counts as gone; a line such as
  // "State: S (sleeping)" turns it false. The tries last about 2 seconds.
  for (int i = 0; i < 200; ++i, usleep(10000)) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    bool ended = true;
    while (std::getline(status, line)) {
      if (line.rfind("State:", 0) == 0) ended = line.find('Z') != std::string::npos;
    }
    if (ended) return true;
  }
  return false;
}

TEST_F(PrinterTest, ACommandThatReadTheReportIsDoneOnlyWithStatus0AndOtherwiseSaysWhy) {
  // This writes 9000 x's, a line end and "last\n", 9006 bytes in all. Of the 4096 kept, the last 6
  // are the line end and "last\n", which leaves 4090 x's after the cut mark.
  const std::string long_output =
      "cat >/dev/null; head -c 9000 /dev/zero | tr '\\0' x; echo; echo last";
  struct Case {
    std::string command;
    bool done;
    // Empty for a command that succeeded. A single line of output follows the head after a colon;
    // with several, the head ends in the colon and each line stands alone.
    std::vector<std::string> account;
  } cases[] = {
      {"cat >/dev/null", true, {}},
      {"cat >/dev/null; echo filter: out of toner >&2; exit 3",
       false,
       {Head("cat >/dev/null; echo filter: out of toner >&2; exit 3") +
        "exited with status 3: filter: out of toner"}},
      {"cat >/dev/null; printf 'one\\n\\ntwo\\033[2J\\377\\n'; exit 1",
       false,
       {Head("cat >/dev/null; printf 'one\\n\\ntwo\\033[2J\\377\\n'; exit 1") +
            "exited with status 1:",
        "one", "two\\x1B[2J\\xFF"}},
      {"cat >/dev/null; kill -TERM $$",
       false,
       {Head("cat >/dev/null; kill -TERM $$") + "was ended by signal 15 (Terminated)"}},
      // Only the last 4 KiB of what it wrote are kept: the first line kept is cut.
      {long_output + "; exit 2",
       false,
       {Head(long_output + "; exit 2") + "exited with status 2:", "..." + std::string(4090, 'x'),
        "last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    auto printer = Named("|" + c.command);
    ASSERT_TRUE(Send(*printer, "the report\r\n"));
    EXPECT_EQ(Finish(*printer), c.done);
    EXPECT_EQ(printer->Account(), c.account);
  }
}

TEST_F(PrinterTest, BytesInTheCommandsPipeAreUnreadUntilItReadsThem) {
  auto printer = Named("|head -c 3 >/dev/null; exec sleep 30");
  ASSERT_TRUE(Send(*printer, "abcdefgh"));
  // Starts at all 8 bytes sent, since head may not have run yet; it takes 3 and leaves 5. The
  // sleep then holds the pipe open without reading, so the count stays there and Complete answers
  // busy.
  uint64_t unread = 8;
  for (int i = 0; i < 500 && unread != 5; ++i, usleep(10000)) unread = printer->Unread();
  EXPECT_EQ(unread, 5u);
  int error = 0;
  EXPECT_EQ(printer->Complete(&error), Printer::Completion::kBusy);
  printer->GiveUp();
}

TEST_F(PrinterTest, ACommandThatEndsWithBytesUnreadIsNotReadyAndLosesThem) {
  // The shell's read takes a pipe byte by byte and stops after the first line end, so exactly
  // "second\n" is left. Status 0 does not make up for unread bytes.
  auto printer = Named("|read -r line; exit 0");
  ASSERT_TRUE(Send(*printer, "first\nsecond\n"));
  int error = 0;
  Printer::Completion answer = Printer::Completion::kBusy;
  // Complete is asked directly because Finish would give the same false for a failure, a timeout
  // and kNotReady.
  for (int i = 0; i < 500 && answer == Printer::Completion::kBusy; ++i, usleep(10000)) {
    answer = printer->Complete(&error);
  }
  EXPECT_EQ(answer, Printer::Completion::kNotReady);
  EXPECT_EQ(printer->Reset(), 7u);  // "second\n"
  EXPECT_EQ(printer->Account(),
            std::vector<std::string>{Head("read -r line; exit 0") +
                                     "stopped reading before the end of the report and exited "
                                     "with status 0"});
}

TEST_F(PrinterTest, ACommandGivenUpIsEndedWithItsProcessGroup) {
  const std::string pids = dir_ + "/pids";
  struct Case {
    std::string command;
    std::string end;
  } cases[] = {
      // What the command started in the background ends with it.
      {"sleep 30 & echo $! > '" + pids + "'; echo $$ >> '" + pids + "'; wait",
       "was ended by signal 15 (Terminated)"},
      // SIGTERM is ignored: SIGKILL follows.
      {"trap '' TERM; echo $$ > '" + pids + "'; while :; do sleep 1; done",
       "was ended by signal 9 (Killed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A list left by the case before would end the wait below at once, with pids of processes
    // already gone.
    unlink(pids.c_str());
    auto printer = Named("|" + c.command);
    ASSERT_TRUE(Send(*printer, "report"));
    // In the second case the pid is written after the trap is set, so once it is listed SIGTERM is
    // already ignored.
    for (int i = 0; i < 500 && Read(pids).find('\n') == std::string::npos; ++i) usleep(10000);
    EXPECT_EQ(printer->Unread(), 6u);
    // Only tells the printer how long it has stalled, for the account's wording; no three seconds
    // pass here.
    printer->TookNothingFor(3);
    printer->GiveUp();
    std::istringstream listed(Read(pids));
    int count = 0;
    for (std::string pid; listed >> pid; ++count) EXPECT_TRUE(Gone(pid)) << pid;
    // Without this an empty list would pass with no process looked at.
    EXPECT_GT(count, 0);
    EXPECT_EQ(printer->Account(), std::vector<std::string>{
                                      Head(c.command) + "read nothing for 3 seconds and " + c.end});
  }
}

TEST_F(PrinterTest, AFileOrDevicePrinterThatFailedSaysTheSystemsError) {
  // /dev/full opens but refuses each write with ENOSPC, whereas the missing directory below
  // already fails at Open. The account has the same form for both.
  auto full = Named("/dev/full");
  EXPECT_FALSE(Send(*full, "text"));
  EXPECT_EQ(full->Account(),
            std::vector<std::string>{"printer \"/dev/full\": No space left on device"});

  const std::string missing = dir_ + "/missing/report.txt";
  auto nowhere = Named(missing);
  EXPECT_FALSE(Send(*nowhere, "text"));
  EXPECT_EQ(nowhere->Account(),
            std::vector<std::string>{"printer \"" + missing + "\": No such file or directory"});

  const std::string path = dir_ + "/report.txt";
  auto file = Named(path);
  int error = 0;
  ASSERT_TRUE(file->Open(&error));
  file->TookNothingFor(10);
  EXPECT_EQ(file->Account(),
            std::vector<std::string>{"printer \"" + path + "\" took nothing for 10 seconds"});
  ASSERT_TRUE(Send(*file, "text"));
  EXPECT_TRUE(file->Account().empty());  // it took bytes again
}

// The default printer, with a PATH whose lp is a script that writes down its arguments (one a
// line) and what it read.
class SpoolerTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    ASSERT_EQ(mkdir((dir_ + "/bin").c_str(), 0755), 0);
    const std::string lp = dir_ + "/bin/lp";
    // The script truncates both files, so each job leaves only its own, and a call without
    // arguments leaves `args` empty. The stream is a temporary that closes at the end of the
    // statement; Linux will not execute a file still open for writing.
    std::ofstream(lp) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >'" << dir_
                      << "/args'\ncat >'" << dir_ << "/job'\n";
    ASSERT_EQ(chmod(lp.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv gave.
    old_path_ = path != nullptr ? path : "";
    setenv("PATH", (dir_ + "/bin:" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    // PATH comes back first, because the base class runs rm through a shell that has to find it.
    setenv("PATH", old_path_.c_str(), 1);
    PrinterTest::TearDown();
  }
  std::string old_path_;
};

TEST_F(SpoolerTest, TheJobIsNamedByOneArgumentThatNoShellReads) {
  // With no name set, lp gets no -t at all. The last name would create the two files checked after
  // the loop if a shell ever parsed it; it must arrive as one argument, changed only in that its
  // escape byte is spelled out.
  struct Case {
    std::string name;
    std::string args;
  } cases[] = {
      {"", ""},
      {"CUSTOMER.DBF", "-t\nCUSTOMER.DBF\n"},
      {"A;touch '" + dir_ + "/pwned' $(touch " + dir_ + "/pwned2)\x1b[2J.DBF",
       "-t\nA;touch '" + dir_ + "/pwned' $(touch " + dir_ + "/pwned2)\\x1B[2J.DBF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto printer = Named("");
    if (!c.name.empty()) printer->SetJobName(c.name);
    ASSERT_TRUE(Send(*printer, "the report"));
    EXPECT_TRUE(Finish(*printer));
    EXPECT_EQ(Read(dir_ + "/args"), c.args);
    EXPECT_EQ(Read(dir_ + "/job"), "the report");
  }
  EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(access((dir_ + "/pwned2").c_str(), F_OK), 0);
}

TEST_F(SpoolerTest, ASpoolerThatIsNotInstalledCannotBeStartedAndSaysSo) {
  // PATH holds nothing but a directory that does not exist, so lp cannot be found. Open itself has
  // to report this, with ENOENT, rather than leave it to an exit status seen later.
  setenv("PATH", (dir_ + "/nothing-here").c_str(), 1);
  auto printer = Named("");
  int error = 0;
  EXPECT_FALSE(printer->Open(&error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(
      printer->Account(),
      std::vector<std::string>{Head("lp") + "could not be started: No such file or directory"});
}

}  // namespace
}  // namespace printing
