// Memo texts read in chunks up to their end mark; no allocation follows a size read from the file.
#include "runtime/table/dbt_reader.h"

#include <algorithm>
#include <cstring>

#include "runtime/table/byte_reader.h"

namespace table {

Status DbtReader::Open(std::unique_ptr<files::ReadFile> file, const unsigned char* head,
                       bool dbase4, std::unique_ptr<MemoFile>* memo) {
  auto reader = std::make_unique<DbtReader>();
  reader->block_size_ = 512;
  const uint16_t size = LoadU16(head + 20);
  if (dbase4 && size != 0) {
    if (size % 512 != 0) {
      return Status::Corruption(
          file->name(), "memo block size " + std::to_string(size) + " is not a multiple of 512");
    }
    reader->block_size_ = size;
  }
  reader->file_ = std::move(file);
  reader->buffer_.reserve(kWindow);
  *memo = std::move(reader);
  return Status::Ok();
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

MemoRead DbtReader::Read(uint64_t block, std::string_view* text, std::string* rule) {
  buffer_.clear();
  *text = std::string_view();
  uint64_t start = block * block_size_;
  if (block < 1 || start >= file_->size()) {
    *rule = "memo block " + std::to_string(block) + " beyond the end of " + file_->name() + " (" +
            std::to_string(file_->size()) + " bytes)";
    return MemoRead::kOutside;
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
    if (text_length > limit - at) {
      *rule = "memo at block " + std::to_string(block) + " says it is " +
              std::to_string(text_length) + " bytes long, more than the rest of " + file_->name();
      return MemoRead::kLength;
    }
    limit = at + text_length;
  }
  while (at < limit) {
    if (at >= window_start_ + window_length_ && !Fill(at, kWindow)) break;  // the file ended
    const char* piece = window_.data() + (at - window_start_);
    size_t usable =
        static_cast<size_t>(std::min<uint64_t>(window_start_ + window_length_ - at, limit - at));
    const void* end = std::memchr(piece, 0x1A, usable);
    size_t taken =
        end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - piece) : usable;
    if (buffer_.empty() && (end != nullptr || taken == limit - at)) {
      // The whole text lies in the window: handed on as it lies there, without a copy.
      next_sequential_ = ((at + taken) / block_size_ + 1) * block_size_;
      *text = std::string_view(piece, taken);
      return MemoRead::kOk;
    }
    if (taken > kMaxText - buffer_.size()) {
      buffer_.clear();
      *rule = "memo at block " + std::to_string(block) + " runs on for more than " +
              std::to_string(kMaxText / (1024 * 1024)) + " MiB without an end mark";
      return MemoRead::kLength;
    }
    buffer_.append(piece, taken);
    at += taken;
    if (end != nullptr) break;
  }
  // The block after the one where the text ended: where the next memo of a table written in
  // order begins.
  next_sequential_ = (at / block_size_ + 1) * block_size_;
  *text = buffer_;
  return MemoRead::kOk;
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
