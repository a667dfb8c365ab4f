// NTX index walk. 1024-byte pages; every pointer is a byte offset, 0 meaning none. The tree is
// a B-tree: items 0..n-1 of a page are records, each with the subtree of lower keys as its
// child; item n only carries the child of the highest keys. Items are reached through the
// page's u16 offset array (key order), never by slot position.
//
// Header: signature u16 @0, root offset u32 @4, item size u16 @12, key size u16 @14,
// max items u16 @18, key expression @22 (256 bytes, NUL-terminated).
#include <array>

#include "runtime/table/byte_reader.h"
#include "runtime/table/index_cursor.h"

namespace table {
namespace {

constexpr uint64_t kPage = 1024;

class NtxCursor : public IndexCursor {
 public:
  NtxCursor(std::unique_ptr<File> file, uint32_t record_count)
      : file_(std::move(file)), record_count_(record_count) {}

  Status ReadHeader();
  const std::string& key_expression() const override { return expression_; }
  Status First() override;
  Status Next(uint32_t* recno, bool* at_end) override;

 private:
  struct Frame {
    std::array<unsigned char, kPage> page;
    uint16_t n = 0;
    uint16_t i = 0;  // next item to return
  };

  Status Corrupt(const char* what) const { return Status::Corruption(file_->name(), what); }
  // Slot offset of item i of `f` (0 for a missing trailing item).
  uint16_t Slot(const Frame& f, int i) const { return LoadU16(f.page.data() + 2 + 2 * i); }
  uint32_t Child(const Frame& f, int i) const {
    uint16_t s = Slot(f, i);
    return s == 0 ? 0 : LoadU32(f.page.data() + s);
  }
  Status Push(uint64_t offset);
  Status Descend(uint64_t offset);

  std::unique_ptr<File> file_;
  uint32_t record_count_;
  std::string expression_;
  uint64_t root_ = 0;
  int item_size_ = 0;
  int max_item_ = 0;
  std::vector<Frame> stack_;
  PageSet visited_;
};

Status NtxCursor::ReadHeader() {
  if (file_->size() < 2 * kPage) return Corrupt("index shorter than two pages");
  unsigned char head[kPage];
  if (!file_->ReadAt(0, kPage, head)) return Corrupt("index header unreadable");
  uint16_t signature = LoadU16(head);
  if (signature != 3 && signature != 6 && signature != 7 && signature != 0x0E &&
      signature != 0x0F) {
    return Corrupt("bad index signature");
  }
  root_ = LoadU32(head + 4);
  item_size_ = LoadU16(head + 12);
  int key_size = LoadU16(head + 14);
  max_item_ = LoadU16(head + 18);
  if (key_size < 1 || item_size_ != key_size + 8) return Corrupt("bad key size");
  if (max_item_ < 1 || 2 + 2 * (max_item_ + 1) + item_size_ > static_cast<int>(kPage)) {
    return Corrupt("bad item count per page");
  }
  expression_ = KeyExpression(head + 22, 256);
  if (expression_.empty()) return Corrupt("empty key expression");
  return Status::Ok();
}

// Loads and checks the page at `offset` and puts it on the path.
Status NtxCursor::Push(uint64_t offset) {
  if (offset % kPage != 0 || offset < kPage || offset + kPage > file_->size()) {
    return Corrupt("page pointer outside the index");
  }
  if (static_cast<int>(stack_.size()) >= kMaxDepth) return Corrupt("index tree too deep");
  if (!visited_.Insert(offset / kPage)) return Corrupt("index page reached twice");
  stack_.emplace_back();
  Frame& f = stack_.back();
  if (!file_->ReadAt(offset, kPage, f.page.data())) return Corrupt("index page unreadable");
  f.n = LoadU16(f.page.data());
  if (f.n > max_item_) return Corrupt("item count beyond the page");
  const int low = 2 + 2 * (max_item_ + 1);
  for (int i = 0; i <= f.n; ++i) {
    uint16_t s = Slot(f, i);
    if (s == 0 && i == f.n) break;
    if (s < low || s + item_size_ > static_cast<int>(kPage))
      return Corrupt("item slot outside the page");
  }
  bool leaf = f.n > 0 && Child(f, 0) == 0;
  for (int i = 1; i < f.n; ++i) {
    if ((Child(f, i) == 0) != leaf) return Corrupt("page mixes leaf and interior items");
  }
  return Status::Ok();
}

Status NtxCursor::Descend(uint64_t offset) {
  Status s = Push(offset);
  while (s.ok()) {
    uint32_t child = Child(stack_.back(), 0);
    if (child == 0) break;
    s = Push(child);
  }
  return s;
}

Status NtxCursor::First() {
  stack_.clear();
  stack_.reserve(kMaxDepth);
  visited_.Reset(file_->size() / kPage + 1);
  return Descend(root_);
}

Status NtxCursor::Next(uint32_t* recno, bool* at_end) {
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (top.i < top.n) {
      uint32_t r = LoadU32(top.page.data() + Slot(top, top.i) + 4);
      if (r < 1 || r > record_count_) return Corrupt("record number outside the table");
      ++top.i;
      uint32_t child = Child(top, top.i);
      if (child != 0) {
        Status s = Descend(child);
        if (!s.ok()) return s;
      }
      *recno = r;
      *at_end = false;
      return Status::Ok();
    }
    stack_.pop_back();
  }
  *at_end = true;
  return Status::Ok();
}

}  // namespace

Status OpenNtxCursor(std::unique_ptr<File> file, uint32_t record_count,
                     std::unique_ptr<IndexCursor>* cursor) {
  auto ntx = std::make_unique<NtxCursor>(std::move(file), record_count);
  Status s = ntx->ReadHeader();
  if (s.ok()) s = ntx->First();
  if (!s.ok()) return s;
  *cursor = std::move(ntx);
  return Status::Ok();
}

std::string KeyExpression(const unsigned char* bytes, size_t size) {
  size_t end = 0;
  while (end < size && bytes[end] != 0) ++end;
  if (end == size) return "";
  while (end > 0 && bytes[end - 1] == ' ') --end;
  return std::string(reinterpret_cast<const char*>(bytes), end);
}

}  // namespace table
