// A printer that is a FIFO: nobody reading it makes it not ready (never a wait that cannot be
// answered), and bytes it accepted that a reader left behind reach the next reader after a
// refusal, so that a resent report loses nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/printing/printer.h"
#include "tests/fixtures/fixtures.h"

namespace {

std::unique_ptr<printing::Printer> FifoPrinter(const std::string& path) {
  return printing::MakePrinter(printing::ParsePrinterSetting(path));
}

std::string ReadAll(int fd) {
  std::string got;
  char buffer[256];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<size_t>(n));
  }
}

TEST(RobustPrinterTest, FifoWithoutReaderIsNotReady) {
  fixtures::ScratchDir dir;
  ASSERT_EQ(mkfifo("P", 0600), 0);
  auto printer = FifoPrinter(dir.path() + "/P");
  int error = 0;
  EXPECT_FALSE(printer->Open(&error));
  EXPECT_EQ(error, ENXIO);
}

TEST(RobustPrinterTest, BytesLeftInTheFifoReachTheNextReader) {
  fixtures::ScratchDir dir;
  ASSERT_EQ(mkfifo("P", 0600), 0);
  auto printer = FifoPrinter(dir.path() + "/P");
  int first = open("P", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(first, 0);
  int error = 0;
  ASSERT_TRUE(printer->Open(&error)) << error;
  EXPECT_EQ(printer->Write("taken", 5, &error), 5);
  EXPECT_EQ(printer->Write(" left", 5, &error), 5);
  char taken[5];
  ASSERT_EQ(read(first, taken, 5), 5);
  close(first);  // the reader goes away with " left" unread
  EXPECT_EQ(printer->Write(" next", 5, &error), -1);
  EXPECT_EQ(error, EPIPE);
  printer->Reset();
  int second = open("P", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(printer->Open(&error)) << error;
  EXPECT_EQ(printer->Write(" next", 5, &error), 5);
  // Not done while the reader has bytes to read; done, and closed, once it has read them.
  EXPECT_EQ(printer->Unread(), 10u);
  EXPECT_EQ(printer->Complete(&error), printing::Printer::Completion::kBusy);
  int flags = fcntl(second, F_GETFL);
  fcntl(second, F_SETFL, flags & ~O_NONBLOCK);
  char got[10];
  ASSERT_EQ(read(second, got, sizeof got), 10);
  EXPECT_EQ(std::string(got, sizeof got), " left next");
  EXPECT_EQ(printer->Complete(&error), printing::Printer::Completion::kDone);
  EXPECT_EQ(ReadAll(second), "");  // the end of the report
  close(second);
}

TEST(RobustPrinterTest, AFifoWhoseReaderLeftWithBytesUnreadIsNotReadyAtTheEnd) {
  fixtures::ScratchDir dir;
  ASSERT_EQ(mkfifo("P", 0600), 0);
  auto printer = FifoPrinter(dir.path() + "/P");
  int reader = open("P", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int error = 0;
  ASSERT_TRUE(printer->Open(&error)) << error;
  EXPECT_EQ(printer->Write("unread", 6, &error), 6);
  close(reader);
  EXPECT_EQ(printer->Complete(&error), printing::Printer::Completion::kNotReady);
  EXPECT_EQ(printer->Reset(), 0u);  // the FIFO keeps them for the next reader
  EXPECT_EQ(printer->Unread(), 6u);
  const std::vector<std::string> account = printer->Account();
  ASSERT_EQ(account.size(), 1u);
  EXPECT_EQ(account[0],
            "printer \"" + dir.path() + "/P\" lost its reader before the end of the report");
}

}  // namespace
