// Reads a whole file that is not in the page cache into it, on helper threads that each read a
// share of it in order, while the caller goes on: the files mapped one after the other then come
// in from the disk side by side, and the caller waits only when it needs them. Used only by the
// POSIX file system, for the files it maps and those it is asked to read in ahead of an open.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace files {

class ReadAhead {
 public:
  ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead();

  // Starts reading the first `size` bytes of the file open as `fd`, through a descriptor of its
  // own (the caller may close `fd`): a thread for each share, more of them for a larger file.
  // Once only.
  void Start(int fd, uint64_t size);
  // Waits until the whole file has been read (or a share ended early: a file cut short, a
  // failed read).
  void Wait();
  // Ends the reading at the next piece of each share, and waits for that.
  void Stop();
  // Ends the reading at the next piece of each share without waiting: Wait, on any one thread,
  // then returns soon.
  void EndSoon() { stop_.store(true, std::memory_order_relaxed); }

 private:
  void ReadShare(uint64_t from, uint64_t to);

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace files
