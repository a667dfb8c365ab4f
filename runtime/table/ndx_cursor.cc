// NDX index walk. 512-byte pages numbered from 0 (the header). The tree is a B+ tree: leaves
// hold (record number, key) entries; an interior page holds n routing keys and n + 1 children,
// the last one in the child field of a would-be entry n. Entry i: child page u32, record
// number u32, key.
//
// Header: root page u32 @0, total pages u32 @4, key length u16 @12, keys per page u16 @14,
// key type u16 @16, entry size u16 @18, key expression @24 (NUL-terminated).
#include <algorithm>
#include <array>

#include "runtime/table/byte_reader.h"
#include "runtime/table/index_cursor.h"

namespace table {
namespace {

constexpr uint64_t kPage = 512;

class NdxCursor : public IndexCursor {
 public:
  NdxCursor(std::unique_ptr<File> file, uint32_t record_count)
      : file_(std::move(file)), record_count_(record_count) {}

  Status ReadHeader();
  const std::string& key_expression() const override { return expression_; }
  Status First() override;
  Status Next(uint32_t* recno, bool* at_end) override;

 private:
  struct Frame {
    std::array<unsigned char, kPage> page;
    uint32_t n = 0;
    uint32_t position = 0;  // leaf: next entry to return; interior: child being walked
    bool leaf = true;
  };

  Status Corrupt(const char* what) const { return Status::Corruption(file_->name(), what); }
  uint32_t Field(const Frame& f, uint32_t entry, int at) const {
    return LoadU32(f.page.data() + 4 + static_cast<size_t>(entry) * entry_size_ + at);
  }
  Status Push(uint32_t page);
  // Pushes `page` and then first children down to a leaf.
  Status Descend(uint32_t page);

  std::unique_ptr<File> file_;
  uint32_t record_count_;
  std::string expression_;
  uint32_t root_ = 0;
  uint32_t total_pages_ = 0;
  uint32_t keys_per_page_ = 0;
  uint32_t entry_size_ = 0;
  std::vector<Frame> stack_;
  PageSet visited_;
};

Status NdxCursor::ReadHeader() {
  if (file_->size() < 2 * kPage) return Corrupt("index shorter than two pages");
  unsigned char head[kPage];
  if (!file_->ReadAt(0, kPage, head)) return Corrupt("index header unreadable");
  root_ = LoadU32(head);
  total_pages_ = LoadU32(head + 4);
  uint32_t key_length = LoadU16(head + 12);
  keys_per_page_ = LoadU16(head + 14);
  uint32_t key_type = LoadU16(head + 16);
  entry_size_ = LoadU16(head + 18);
  if (total_pages_ < 2) return Corrupt("index with fewer than two pages");
  if (key_type > 1 || (key_type == 1 && key_length != 8)) return Corrupt("bad key type");
  if (key_length < 1 || entry_size_ < key_length + 8 || entry_size_ > 508) {
    return Corrupt("bad key length");
  }
  if (keys_per_page_ < 1 || keys_per_page_ > 508 / entry_size_) {
    return Corrupt("bad key count per page");
  }
  expression_ = KeyExpression(head + 24, kPage - 24);
  if (expression_.empty()) return Corrupt("empty key expression");
  return Status::Ok();
}

Status NdxCursor::Push(uint32_t page) {
  if (page < 1 || page >= total_pages_ ||
      (static_cast<uint64_t>(page) + 1) * kPage > file_->size()) {
    return Corrupt("page pointer outside the index");
  }
  if (static_cast<int>(stack_.size()) >= kMaxDepth) return Corrupt("index tree too deep");
  if (!visited_.Insert(page)) return Corrupt("index page reached twice");
  stack_.emplace_back();
  Frame& f = stack_.back();
  if (!file_->ReadAt(page * kPage, kPage, f.page.data())) return Corrupt("index page unreadable");
  f.n = LoadU32(f.page.data());
  if (f.n > keys_per_page_) return Corrupt("key count beyond the page");
  // Entry 0's child field lies inside the page even when n is 0.
  f.leaf = Field(f, 0, 0) == 0;
  uint64_t used = 4 + static_cast<uint64_t>(f.n) * entry_size_ + (f.leaf ? 0 : 4);
  if (used > kPage) return Corrupt("entries run past the page");
  uint32_t children = f.leaf ? f.n : f.n + 1;
  for (uint32_t i = 0; i < children; ++i) {
    if ((Field(f, i, 0) == 0) != f.leaf) return Corrupt("page mixes leaf and interior entries");
  }
  return Status::Ok();
}

Status NdxCursor::Descend(uint32_t page) {
  Status s = Push(page);
  while (s.ok() && !stack_.back().leaf) s = Push(Field(stack_.back(), 0, 0));
  return s;
}

Status NdxCursor::First() {
  stack_.clear();
  stack_.reserve(kMaxDepth);
  // Bounded by the file, not by the header's page count.
  visited_.Reset(std::min<uint64_t>(total_pages_, file_->size() / kPage));
  return Descend(root_);
}

Status NdxCursor::Next(uint32_t* recno, bool* at_end) {
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (top.leaf && top.position < top.n) {
      uint32_t r = Field(top, top.position, 4);
      if (r < 1 || r > record_count_) return Corrupt("record number outside the table");
      ++top.position;
      *recno = r;
      *at_end = false;
      return Status::Ok();
    }
    stack_.pop_back();
    if (stack_.empty()) break;
    Frame& parent = stack_.back();
    ++parent.position;
    if (parent.position <= parent.n) {
      Status s = Descend(Field(parent, parent.position, 0));
      if (!s.ok()) return s;
    }
  }
  *at_end = true;
  return Status::Ok();
}

}  // namespace

Status OpenNdxCursor(std::unique_ptr<File> file, uint32_t record_count,
                     std::unique_ptr<IndexCursor>* cursor) {
  auto ndx = std::make_unique<NdxCursor>(std::move(file), record_count);
  Status s = ndx->ReadHeader();
  if (s.ok()) s = ndx->First();
  if (!s.ok()) return s;
  *cursor = std::move(ndx);
  return Status::Ok();
}

}  // namespace table
