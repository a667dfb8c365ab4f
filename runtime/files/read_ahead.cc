#include "runtime/files/read_ahead.h"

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

}  // namespace

void ReadAhead::Start(int fd, uint64_t size, int threads) {
  if (started_ || size == 0) return;
  started_ = true;
  const uint64_t wanted =
      std::clamp<uint64_t>((size + kLeastShare - 1) / kLeastShare, 1, std::max(1, threads));
  const uint64_t share = ((size + wanted - 1) / wanted + kPiece - 1) / kPiece * kPiece;
  for (uint64_t from = 0; from < size; from += share) {
    const uint64_t to = std::min(size, from + share);
    threads_.push_back(base::StartQuietThread([this, fd, from, to] { ReadShare(fd, from, to); }));
  }
}

void ReadAhead::ReadShare(int fd, uint64_t from, uint64_t to) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
  for (uint64_t at = from; at < to && !stop_.load(std::memory_order_relaxed);) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kPiece, to - at));
    const ssize_t got = ::pread(fd, buffer.get(), length, static_cast<off_t>(at));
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
  stop_.store(true, std::memory_order_relaxed);
  Wait();
}

}  // namespace files
