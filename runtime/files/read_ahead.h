// Reads a whole file that is not in the page cache into it, on helper threads that each read a
// share of it in order, while the caller goes on: the files mapped one after the other then come
// in from the disk side by side, and the caller waits only when it needs them. Used only by the
// POSIX file system, for the files it maps.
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
  ~ReadAhead() { Stop(); }

  // Starts reading the first `size` bytes of the file `fd`: `threads` threads at most, a share
  // each. Once only; `fd` stays open until the reading has ended.
  void Start(int fd, uint64_t size, int threads);
  // Waits until the whole file has been read (or a share ended early: a file cut short, a
  // failed read).
  void Wait();
  // Ends the reading at the next piece of each share, and waits for that.
  void Stop();

 private:
  void ReadShare(int fd, uint64_t from, uint64_t to);

  bool started_ = false;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace files
