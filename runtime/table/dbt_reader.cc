// Memo texts read in chunks up to their end mark; no allocation follows a size read from the file.
#include "runtime/table/dbt_reader.h"

#include <algorithm>
#include <cstring>

#include "runtime/table/byte_reader.h"

namespace table {

Status DbtReader::Open(files::FileSystem& fs, const std::string& name, bool dbase4) {
  Close();
  if (int error = fs.Open(name, &file_); error != 0) return Status::OpenError(name, error);
  unsigned char head[512];
  if (!file_->ReadAt(0, sizeof head, head)) {
    return Status::Corruption(name, "memo file shorter than its header");
  }
  block_size_ = 512;
  uint16_t size = LoadU16(head + 20);
  if (dbase4 && head[16] == 0 && size != 0) {
    if (size % 512 != 0) return Status::Corruption(name, "memo block size not a multiple of 512");
    block_size_ = size;
  }
  buffer_.reserve(kWindow);
  window_length_ = 0;
  next_sequential_ = 0;
  return Status::Ok();
}

void DbtReader::Close() {
  file_.reset();
  window_length_ = 0;
}

bool DbtReader::Fill(uint64_t offset, size_t want) {
  window_.resize(kWindow);
  window_start_ = offset;
  size_t length = std::min(want, kWindow);
  if (file_->mapped()) {
    // Index order: memos at random places, copied from the mapping without a system call.
    length = static_cast<size_t>(
        std::min<uint64_t>(length, file_->size() - std::min(offset, file_->size())));
    window_length_ = file_->CopyMapped(offset, length, window_.data()) ? length : 0;
  } else {
    window_length_ = file_->ReadSome(offset, length, window_.data());
  }
  return window_length_ > 0;
}

Status DbtReader::Read(uint32_t block, std::string_view* text) {
  buffer_.clear();
  uint64_t start = static_cast<uint64_t>(block) * block_size_;
  if (block < 1 || start >= file_->size()) {
    return Status::Corruption(file_->name(), "memo block beyond the end of the memo file");
  }
  // The window serves the memo when it holds its start (and the 8 bytes of a dBASE IV mark, unless
  // the file ends sooner). A memo that follows the last one read, as in a walk in record order,
  // reads a whole window ahead; any other reads one block, so that a walk in index order copies
  // no more than it needs.
  const uint64_t window_end = window_start_ + window_length_;
  const uint64_t head_end = std::min<uint64_t>(start + 8, file_->size());
  if (window_length_ == 0 || start < window_start_ || head_end > window_end) {
    Fill(start, start == next_sequential_ ? kWindow : block_size_);
  }
  uint64_t limit = file_->size();  // the text ends at the end of the file at the latest
  uint64_t at = start;
  const unsigned char* head =
      reinterpret_cast<const unsigned char*>(window_.data() + (start - window_start_));
  if (window_start_ + window_length_ >= start + 8 && head[0] == 0xFF && head[1] == 0xFF &&
      head[2] == 0x08 && head[3] == 0x00) {
    uint32_t length = LoadU32(head + 4);
    at += 8;
    uint64_t text_length = length > 8 ? length - 8 : 0;
    limit = std::min(limit, at + text_length);
  }
  while (at < limit) {
    if (at >= window_start_ + window_length_ && !Fill(at, kWindow)) break;  // the file ended
    const char* piece = window_.data() + (at - window_start_);
    size_t usable =
        static_cast<size_t>(std::min<uint64_t>(window_start_ + window_length_ - at, limit - at));
    const void* end = std::memchr(piece, 0x1A, usable);
    size_t taken =
        end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - piece) : usable;
    if (taken > kMaxText - buffer_.size()) {
      buffer_.clear();
      return Status::Corruption(file_->name(), "memo text longer than any memo");
    }
    buffer_.append(piece, taken);
    at += taken;
    if (end != nullptr) break;
  }
  // The block after the one where the text ended: where the next memo of a table written in
  // order begins.
  next_sequential_ = (at / block_size_ + 1) * block_size_;
  *text = buffer_;
  return Status::Ok();
}

bool ParseMemoBlock(std::string_view field, uint32_t* block) {
  size_t begin = 0, end = field.size();
  auto padding = [](char c) { return c == ' ' || c == '\0'; };
  while (begin < end && padding(field[begin])) ++begin;
  while (end > begin && padding(field[end - 1])) --end;
  uint64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    value = value * 10 + static_cast<uint64_t>(field[i] - '0');
    if (value > UINT32_MAX) return false;
  }
  *block = static_cast<uint32_t>(value);
  return true;
}

}  // namespace table
