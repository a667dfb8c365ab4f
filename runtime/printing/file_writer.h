// A regular file written on a thread of its own. The report's bytes are copied into a buffer,
// and the thread writes them to the file, so that the kernel's copy into the file's pages runs
// beside the laying out of the records that follow instead of after it. A write to a regular file
// waits for the disk whatever the descriptor's flags; so does Write here when the buffer is full,
// and no longer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace printing {

class FileWriter {
 public:
  static constexpr size_t kBufferBytes = 1024 * 1024;

  // Starts the thread on `fd`, which stays the caller's to close after Stop.
  explicit FileWriter(int fd);
  ~FileWriter() { Stop(); }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Waits for room, then takes as many of the `size` bytes as fit; returns how many. Once a write
  // of the thread failed, -1 with its errno in `error_number` (the bytes it did not write stay
  // counted in Unwritten).
  long Write(const char* data, size_t size, int* error_number);
  // How many of the bytes taken are not in the file yet.
  uint64_t Unwritten();
  // Waits until every byte taken is in the file, or a write failed; returns the failure's errno,
  // 0 when none.
  int Drain();
  // Ends the thread once the write it is making returns; what it has not written is dropped.
  // Returns how many bytes that was.
  uint64_t Stop();

 private:
  void Run();

  const int fd_;
  std::vector<char> buffer_;  // a ring: the bytes waiting end at head_ (mod its size)
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t head_ = 0;     // where the next byte taken goes
  size_t waiting_ = 0;  // bytes taken and not yet written, the one being written included
  int error_ = 0;       // errno of the write that failed; the thread writes no more
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace printing
