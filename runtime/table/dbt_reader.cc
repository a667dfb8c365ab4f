// Memo texts read in chunks up to their end mark; no allocation follows a size read from the file.
#include "runtime/table/dbt_reader.h"

#include <algorithm>
#include <cstring>

#include "runtime/table/byte_reader.h"

namespace table {

Status DbtReader::Open(const std::string& name, bool dbase4) {
  Status s = file_.Open(name);
  if (!s.ok()) return s;
  unsigned char head[512];
  if (!file_.ReadAt(0, sizeof head, head)) {
    return Status::Corruption(name, "memo file shorter than its header");
  }
  block_size_ = 512;
  uint16_t size = LoadU16(head + 20);
  if (dbase4 && head[16] == 0 && size != 0) {
    if (size % 512 != 0) return Status::Corruption(name, "memo block size not a multiple of 512");
    block_size_ = size;
  }
  buffer_.reserve(kChunk);
  return Status::Ok();
}

void DbtReader::Close() { file_.Close(); }

Status DbtReader::Read(uint32_t block, std::string_view* text) {
  buffer_.clear();
  uint64_t start = static_cast<uint64_t>(block) * block_size_;
  if (block < 1 || start >= file_.size()) {
    return Status::Corruption(file_.name(), "memo block beyond the end of the memo file");
  }
  uint64_t limit = file_.size();  // the text ends at the end of the file at the latest
  unsigned char mark[8];
  if (file_.ReadAt(start, sizeof mark, mark) && mark[0] == 0xFF && mark[1] == 0xFF &&
      mark[2] == 0x08 && mark[3] == 0x00) {
    uint32_t length = LoadU32(mark + 4);
    start += sizeof mark;
    uint64_t text_length = length > sizeof mark ? length - sizeof mark : 0;
    limit = std::min(limit, start + text_length);
  }
  char chunk[kChunk];
  uint64_t at = start;
  while (at < limit) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, limit - at));
    size_t got = file_.ReadSome(at, want, chunk);
    if (got == 0) break;  // the file ended under us: the text ends there
    const void* end = std::memchr(chunk, 0x1A, got);
    if (end != nullptr) {
      buffer_.append(chunk, static_cast<size_t>(static_cast<const char*>(end) - chunk));
      break;
    }
    buffer_.append(chunk, got);
    at += got;
  }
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
