#include "runtime/files/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "runtime/base/quiet_thread.h"

namespace files {
namespace {

// Each share is read through a buffer of this size, which is thrown away: what is wanted is the
// page cache. Reading, where advice to read would not, has the kernel read ahead in large
// requests into large pieces of memory, which the program's mapping then maps whole; and it
// waits for the disk on the helper, not on the caller.
constexpr size_t kPiece = 128 * 1024;
// No share smaller than this: a small file is read by one thread.
constexpr uint64_t kLeastShare = 16 * 1024 * 1024;
// A thread reads about this much at most, so that a large file is not left coming in a thread
// at a time after the small ones beside it are in; but never more threads than this.
constexpr uint64_t kMostShare = 128 * 1024 * 1024;
constexpr uint64_t kMostThreads = 8;

}  // namespace

ReadAhead::~ReadAhead() {
  Stop();
  if (fd_ >= 0) ::close(fd_);
}

void ReadAhead::Start(int fd, uint64_t size) {
  if (fd_ >= 0 || size == 0) return;
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return;  // no descriptor to spare: the pages fault in when they are read
  const uint64_t most = std::clamp<uint64_t>((size + kMostShare - 1) / kMostShare, 2, kMostThreads);
  const uint64_t wanted = std::clamp<uint64_t>((size + kLeastShare - 1) / kLeastShare, 1, most);
  const uint64_t share = ((size + wanted - 1) / wanted + kPiece - 1) / kPiece * kPiece;
  for (uint64_t from = 0; from < size; from += share) {
    const uint64_t to = std::min(size, from + share);
    threads_.push_back(base::StartQuietThread([this, from, to] { ReadShare(from, to); }));
  }
}

void ReadAhead::ReadShare(uint64_t from, uint64_t to) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
  for (uint64_t at = from; at < to && !stop_.load(std::memory_order_relaxed);) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kPiece, to - at));
    const ssize_t got = ::pread(fd_, buffer.get(), length, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // the file cut short, or a failed read: the rest faults in if read
    at += static_cast<uint64_t>(got);
  }
}

void ReadAhead::Wait() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ReadAhead::Stop() {
  EndSoon();
  Wait();
}

}  // namespace files
