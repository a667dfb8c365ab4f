#include "runtime/files/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "runtime/base/quiet_thread.h"

namespace files {
namespace {

// The kernel reads a piece of this size whole; one request for much more brings in only its
// first few MiB. Each request waits while the disk's queue is full, which is why the asking is
// done on helper threads.
constexpr uint64_t kPiece = 128 * 1024;
// No share smaller than this: a small file is asked for by one thread.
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
    threads_.push_back(base::StartQuietThread([this, fd, from, to] { AskForShare(fd, from, to); }));
  }
}

void ReadAhead::AskForShare(int fd, uint64_t from, uint64_t to) {
  for (uint64_t at = from; at < to && !stop_.load(std::memory_order_relaxed); at += kPiece) {
    ::posix_fadvise(fd, static_cast<off_t>(at), static_cast<off_t>(std::min(kPiece, to - at)),
                    POSIX_FADV_WILLNEED);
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
