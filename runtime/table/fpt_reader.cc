// Memos of an .FPT file: the exact length its block header gives, checked against the file before
// anything is read or allocated.
#include "runtime/table/fpt_reader.h"

namespace table {
namespace {

uint32_t LoadBigU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

}  // namespace

Status FptReader::Open(std::unique_ptr<files::ReadFile> file, const unsigned char* head,
                       std::unique_ptr<MemoFile>* memo) {
  auto reader = std::make_unique<FptReader>();
  const uint32_t size = static_cast<uint32_t>(head[6]) << 8 | head[7];
  reader->block_size_ = size == 0 ? 1 : size;  // a few writers store 0 for blocks of one byte
  reader->file_ = std::move(file);
  *memo = std::move(reader);
  return Status::Ok();
}

bool FptReader::ReadBytes(uint64_t offset, size_t length, char* out) const {
  return file_->mapped() ? file_->CopyMapped(offset, length, out)
                         : file_->ReadAt(offset, length, out);
}

MemoRead FptReader::Read(uint64_t block, std::string_view* text, std::string* rule) {
  *text = std::string_view();
  const uint64_t start = block * block_size_;
  const uint64_t size = file_->size();
  if (start < kHeader) {
    *rule = "memo block " + std::to_string(block) + " lies in the header of " + file_->name();
    return MemoRead::kInHeader;
  }
  if (start > size || size - start < 8) {
    *rule = "memo block " + std::to_string(block) + " beyond the end of " + file_->name() + " (" +
            std::to_string(size) + " bytes)";
    return MemoRead::kOutside;
  }
  unsigned char head[8];
  if (!ReadBytes(start, sizeof head, reinterpret_cast<char*>(head))) {
    *rule = "memo block " + std::to_string(block) + " cannot be read from " + file_->name();
    return MemoRead::kOutside;
  }
  // A block of a memo field holds a picture (0) or text (1); an object (2) is not printed. Any
  // other type word means the pointer lands inside something else, as another memo's text.
  const uint32_t type = LoadBigU32(head);
  if (type == kObject) return MemoRead::kOk;
  if (type != kPicture && type != kText) {
    *rule = "memo block " + std::to_string(block) + " of " + file_->name() +
            " holds no memo (type word " + std::to_string(type) + ", not 0 or 1)";
    return MemoRead::kNotAMemo;
  }
  const uint64_t length = LoadBigU32(head + 4);
  if (length > size - start - 8 || length > kMaxText) {
    *rule = "memo at block " + std::to_string(block) + " says it is " + std::to_string(length) +
            " bytes long, more than the rest of " + file_->name();
    return MemoRead::kLength;
  }
  buffer_.resize(static_cast<size_t>(length));
  if (!ReadBytes(start + 8, buffer_.size(), buffer_.data())) {
    buffer_.clear();
    *rule = "memo at block " + std::to_string(block) + " cannot be read from " + file_->name();
    return MemoRead::kLength;
  }
  *text = buffer_;
  return MemoRead::kOk;
}

}  // namespace table
