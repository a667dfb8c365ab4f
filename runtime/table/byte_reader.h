// Numbers from file bytes (little-endian unless said). The checked forms look only inside [0, size)
// of the buffer they are given and report failure instead of reading past it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace table {

// Unchecked: the caller has made sure that the bytes are there.
inline uint16_t LoadU16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Big-endian, as FoxPro stores the record numbers and child pointers of some index entries.
inline uint32_t LoadU32BigEndian(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// A view of a buffer with bounded reads.
class ByteReader {
 public:
  ByteReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  size_t size() const { return size_; }
  bool U8(size_t at, uint8_t* out) const {
    if (at >= size_) return false;
    *out = data_[at];
    return true;
  }
  bool U16(size_t at, uint16_t* out) const {
    if (at > size_ || size_ - at < 2) return false;
    *out = LoadU16(data_ + at);
    return true;
  }
  bool U32(size_t at, uint32_t* out) const {
    if (at > size_ || size_ - at < 4) return false;
    *out = LoadU32(data_ + at);
    return true;
  }
  // Start of `length` bytes at `at`, or nullptr when they are not all inside the buffer.
  const unsigned char* Bytes(size_t at, size_t length) const {
    if (at > size_ || size_ - at < length) return nullptr;
    return data_ + at;
  }

 private:
  const unsigned char* data_;
  size_t size_;
};

}  // namespace table
