// A file of the current directory opened read-only, read by position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/table/status.h"

namespace table {

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `name` read-only; OpenError(name, errno) on failure, or when it is not a plain file.
  Status Open(const std::string& name);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  uint64_t size() const { return size_; }

  // Reads exactly `length` bytes at `offset` into `out`; false when the file does not hold
  // them all (or the read fails).
  bool ReadAt(uint64_t offset, size_t length, void* out) const;
  // Reads up to `length` bytes at `offset`; returns how many were read (0 at or past the end).
  size_t ReadSome(uint64_t offset, size_t length, void* out) const;

  // Maps the whole file read-only, for reads at random places that would otherwise cost one
  // system call each; false when it cannot be mapped (the reads then go through pread). The
  // mapped pages are the page cache's own, not the program's memory.
  bool Map();
  bool mapped() const { return map_ != nullptr; }
  // Copies `length` bytes at `offset` from the mapping; false when the file does not hold them,
  // also when it was cut short after it was opened (the fault is caught, never a crash).
  bool CopyMapped(uint64_t offset, size_t length, void* out) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string name_;
  const unsigned char* map_ = nullptr;
};

}  // namespace table
