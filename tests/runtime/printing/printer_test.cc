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

#include <gtest/gtest.h>

namespace printing {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Offers `data` until the printer takes some or refuses, waiting on it while it is busy, as
  // the report stream does; returns what the last Write returned.
  static long Offer(Printer& printer, std::string_view data, int* error) {
    for (;;) {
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
  auto printer = Named(path);
  ASSERT_TRUE(Send(*printer, "second\r\n"));
  EXPECT_TRUE(Finish(*printer));
  EXPECT_EQ(Read(path), "first\r\nsecond\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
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
  EXPECT_TRUE(Finish(*printer));
  EXPECT_EQ(Read(path), "run\nrun\n");
}

TEST_F(PrinterTest, ACommandThatClosedItsInputButRunsOnDoesNotHoldUpTheRetry) {
  const std::string pid_file = dir_ + "/pid";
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
  EXPECT_EQ(kill(pid, 0), 0);
  kill(pid, SIGKILL);
}

TEST_F(PrinterTest, TheEmptyValueMeansTheSpoolerCommandAndOpensNothingYet) {
  auto printer = Named("");
  EXPECT_FALSE(printer->IsOpen());
  EXPECT_TRUE(Finish(*printer));  // never started: nothing failed
}

}  // namespace
}  // namespace printing
