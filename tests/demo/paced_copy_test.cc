// The demo printer's paced copy, on real descriptors and a clock that only moves when the copy
// waits: every byte comes through unchanged, never ahead of the pace by more than one piece,
// and the copy ends when the pace says the last byte is due, not later.
#include "demo/paced_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace demo {
namespace {

// Moves its hands to each time the copy waits for, and notes how many bytes had come out by
// then.
class StepClock : public PaceClock {
 public:
  explicit StepClock(int out) : out_(out) {}
  std::chrono::nanoseconds Now() override { return now_; }
  void SleepUntil(std::chrono::nanoseconds when) override {
    struct stat st;
    EXPECT_EQ(::fstat(out_, &st), 0);
    waits_.push_back({now_, static_cast<uint64_t>(st.st_size)});
    if (when > now_) now_ = when;
  }
  struct Wait {
    std::chrono::nanoseconds at;
    uint64_t bytes_out;
  };
  const std::vector<Wait>& waits() const { return waits_; }

 private:
  int out_;
  std::chrono::nanoseconds now_{std::chrono::seconds(1000)};
  std::vector<Wait> waits_;
};

// Room for the rounding of times to whole nanoseconds and of the sums below.
constexpr double kBytesSlack = 1e-6;
constexpr double kSecondsSlack = 1e-8;

double Seconds(std::chrono::nanoseconds t) { return std::chrono::duration<double>(t).count(); }

// Every byte value, over and over.
std::string Report(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 256) % 256);
  return text;
}

std::string Contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(PacedCopyTest, PassesEveryByteOnAtThePace) {
  struct Case {
    uint64_t bytes_per_second;
    size_t size;
  };
  const Case cases[] = {
      {1000, 10000},      // pieces of 50 bytes
      {20, 7},            // one byte at a time
      {7, 3},             // slower than a piece of one byte a twentieth of a second
      {1000, 0},          // an empty report
      {2000000, 300000},  // pieces of the largest size
      {999, 12345},       // a last piece shorter than the others
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pace " + std::to_string(c.bytes_per_second) + ", size " + std::to_string(c.size));
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    const std::string report = Report(c.size);
    ASSERT_EQ(std::fwrite(report.data(), 1, report.size(), in), report.size());
    ASSERT_EQ(std::fflush(in), 0);
    std::rewind(in);

    StepClock clock(fileno(out));
    const std::chrono::nanoseconds start = clock.Now();
    std::string error;
    ASSERT_TRUE(PacedCopy(fileno(in), fileno(out), c.bytes_per_second, clock, &error)) << error;
    EXPECT_EQ(Contents(out), report);

    const double pace = static_cast<double>(c.bytes_per_second);
    const double piece = static_cast<double>(PacePiece(c.bytes_per_second));
    for (const StepClock::Wait& wait : clock.waits()) {
      EXPECT_LE(static_cast<double>(wait.bytes_out),
                pace * Seconds(wait.at - start) + piece + kBytesSlack)
          << "ahead of the pace after " << Seconds(wait.at - start) << " s";
    }
    const double took = Seconds(clock.Now() - start);
    EXPECT_GE(took, (static_cast<double>(c.size) - piece) / pace) << "faster than the pace";
    EXPECT_LE(took, static_cast<double>(c.size) / pace + kSecondsSlack) << "slower than the pace";
    std::fclose(in);
    std::fclose(out);
  }
}

TEST(PacedCopyTest, SaysWhichCallFailed) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  struct Case {
    int in, out;
    const char* error;
  };
  // The write end of a pipe cannot be read, nor its read end written.
  const Case cases[] = {
      {fds[1], fds[1], "read: Bad file descriptor"},
      {fds[0], fds[0], "write: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    StepClock clock(c.out);
    std::string error;
    EXPECT_FALSE(PacedCopy(c.in, c.out, 1000, clock, &error));
    EXPECT_EQ(error, c.error);
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace demo
