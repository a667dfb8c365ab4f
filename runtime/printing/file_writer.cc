// The file writer's thread and the hand-over of bytes through its ring.
#include "runtime/printing/file_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/base/quiet_thread.h"

namespace printing {

FileWriter::FileWriter(int fd) : fd_(fd), buffer_(kBufferBytes) {
  thread_ = base::StartQuietThread([this] { Run(); });
}

long FileWriter::Write(const char* data, size_t size, int* error_number) {
  size_t at, room;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ < buffer_.size() || error_ != 0 || stopping_; });
    if (error_ != 0 || stopping_) {
      if (error_number) *error_number = error_ != 0 ? error_ : EBADF;
      return -1;
    }
    at = head_;
    room = std::min(size, buffer_.size() - waiting_);
  }
  // The free part of the ring is this thread's alone until the bytes are counted in.
  const size_t first = std::min(room, buffer_.size() - at);
  std::memcpy(buffer_.data() + at, data, first);
  std::memcpy(buffer_.data(), data + first, room - first);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    head_ = (at + room) % buffer_.size();
    waiting_ += room;
  }
  changed_.notify_all();
  return static_cast<long>(room);
}

uint64_t FileWriter::Unwritten() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

int FileWriter::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return waiting_ == 0 || error_ != 0 || stopping_; });
  return error_;
}

uint64_t FileWriter::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

void FileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return waiting_ > 0 || stopping_; });
    if (stopping_) return;
    // The oldest bytes, up to the end of the ring; the rest on the next turn.
    const size_t tail = (head_ + buffer_.size() - waiting_) % buffer_.size();
    const size_t length = std::min(waiting_, buffer_.size() - tail);
    lock.unlock();
    ssize_t written;
    do {
      written = ::write(fd_, buffer_.data() + tail, length);
    } while (written < 0 && errno == EINTR);
    const int failure = written < 0 ? errno : written == 0 ? EIO : 0;
    lock.lock();
    if (failure != 0) {
      error_ = failure;
      changed_.notify_all();
      return;
    }
    waiting_ -= static_cast<size_t>(written);
    changed_.notify_all();
  }
}

}  // namespace printing
