// The guard for copies from a mapped file catches only their own faults: any other bus error
// still ends the program as it would without the guard.
#include <csignal>

#include <gtest/gtest.h>

#include "runtime/files/posix_file_system.h"
#include "tests/fixtures/fixtures.h"

namespace {

TEST(BusFaultDeathTest, SentBusErrorStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fixtures::ScratchDir dir;
  fixtures::WriteBytes("M.BIN", std::string(8192, 'x'));
  EXPECT_DEATH(
      {
        files::PosixFileSystem fs;
        std::unique_ptr<files::ReadFile> f;
        if (fs.Open("M.BIN", &f) != 0 || !f->Map()) std::_Exit(3);
        char byte;
        f->CopyMapped(0, 1, &byte);
        std::raise(SIGBUS);
        std::_Exit(0);  // the signal was swallowed
      },
      "");
}

}  // namespace
