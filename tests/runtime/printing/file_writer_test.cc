// The writer of a regular file printer, on real descriptors: every byte reaches the file once and
// in order whatever the pieces, a slow reader holds the writer back without losing anything, and
// a failed write is told with the bytes it left.
#include "runtime/printing/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace printing {
namespace {

// Bytes that tell their places apart, longer than the writer's buffer.
std::string Report(size_t size) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
  return text;
}

// Hands all of `text` to the writer in pieces of the given sizes, in turn.
void Offer(FileWriter& writer, const std::string& text, std::initializer_list<size_t> pieces) {
  size_t at = 0, k = 0;
  while (at < text.size()) {
    const size_t piece = std::min(*(pieces.begin() + k++ % pieces.size()), text.size() - at);
    int error = 0;
    const long taken = writer.Write(text.data() + at, piece, &error);
    ASSERT_GT(taken, 0) << "error " << error;
    at += static_cast<size_t>(taken);
  }
}

std::string ReadAll(int fd) {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  return got;
}

TEST(FileWriterTest, EveryByteReachesTheFileOnceAndInOrder) {
  char path[] = "/tmp/zep_file_writer_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text = Report(FileWriter::kBufferBytes * 5 / 2 + 12345);
  {
    FileWriter writer(fd);
    Offer(writer, text, {1, 7, 4093, 65536, 700001, 3});
    EXPECT_EQ(writer.Drain(), 0);
    EXPECT_EQ(writer.Unwritten(), 0u);
    EXPECT_EQ(writer.Stop(), 0u);
  }
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  EXPECT_TRUE(ReadAll(fd) == text);
  ::close(fd);
  ::unlink(path);
}

TEST(FileWriterTest, AReaderSlowerThanTheReportHoldsTheWriterBackAndLosesNothing) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const std::string text = Report(FileWriter::kBufferBytes + 300000);
  std::string got;
  std::thread reader([&] {
    char buffer[1000];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
      got.append(buffer, n);
      usleep(20);
    }
  });
  {
    FileWriter writer(pipe_fds[1]);
    // More than the buffer and the pipe hold: the writer waits for the reader to make room.
    Offer(writer, text, {FileWriter::kBufferBytes, 512 * 1024});
    EXPECT_EQ(writer.Drain(), 0);
    EXPECT_EQ(writer.Stop(), 0u);
  }
  ::close(pipe_fds[1]);
  reader.join();
  ::close(pipe_fds[0]);
  EXPECT_TRUE(got == text) << got.size() << " of " << text.size() << " bytes";
}

TEST(FileWriterTest, AFailedWriteIsToldWithTheBytesItLeft) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileWriter writer(fd);
  int error = 0;
  EXPECT_EQ(writer.Write("abc", 3, &error), 3);  // taken: the write comes after
  EXPECT_EQ(writer.Drain(), ENOSPC);
  EXPECT_EQ(writer.Write("d", 1, &error), -1);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(writer.Unwritten(), 3u);
  EXPECT_EQ(writer.Stop(), 3u);
  ::close(fd);
}

}  // namespace
}  // namespace printing
