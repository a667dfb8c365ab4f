// NTX index walk. 1024-byte pages; every pointer is a byte offset, 0 meaning none. The tree is
// a B-tree: items 0..n-1 of a page are records, each with the subtree of lower keys as its
// child; item n only carries the child of the highest keys. Items are reached through the
// page's u16 offset array (key order), never by slot position.
//
// Header: signature u16 @0, root offset u32 @4, item size u16 @12, key size u16 @14,
// max items u16 @18, key expression @22 (256 bytes, NUL-terminated).
#include <array>

#include "runtime/base/text.h"
#include "runtime/table/page_walk.h"

namespace table {
namespace {

struct NtxLevel {
  std::array<unsigned char, 1024> page;
  uint64_t offset = 0;
  uint16_t n = 0;
  uint16_t i = 0;  // next item to return
};

class NtxCursor : public PageWalk<NtxLevel> {
 public:
  using PageWalk::PageWalk;

  Status ReadHeader();
  Status Next(uint32_t* recno, bool* at_end) override;

 private:
  // Slot offset of item i of `f` (0 for a missing trailing item).
  static uint16_t Slot(const NtxLevel& f, int i) { return LoadU16(f.page.data() + 2 + 2 * i); }
  static uint32_t Child(const NtxLevel& f, int i) {
    uint16_t s = Slot(f, i);
    return s == 0 ? 0 : LoadU32(f.page.data() + s);
  }
  std::unique_ptr<PageWalk> Checker() const override { return std::make_unique<NtxCursor>(*this); }
  Status Push(uint64_t offset) override;
  Status Descend(uint64_t offset) override;
  // Items 0..n each have a child (all of them or none), and the child of the highest keys.
  uint32_t ChildCount(const NtxLevel& f) const override { return f.n + 1u; }
  uint64_t ChildAt(const NtxLevel& f, uint32_t i) const override {
    return Child(f, static_cast<int>(i));
  }

  int item_size_ = 0;
  int max_item_ = 0;
};

Status NtxCursor::ReadHeader() {
  unsigned char head[kPage];
  if (Status s = ReadHeaderPage(head); !s.ok()) return s;
  uint16_t signature = LoadU16(head);
  if (signature != 3 && signature != 6 && signature != 7 && signature != 0x0E &&
      signature != 0x0F) {
    return Status::Corruption(file_->name(), "bad index signature");
  }
  root_ = LoadU32(head + 4);
  item_size_ = LoadU16(head + 12);
  int key_size = LoadU16(head + 14);
  max_item_ = LoadU16(head + 18);
  if (key_size < 1 || item_size_ != key_size + 8) {
    return Status::Corruption(file_->name(), "bad key size");
  }
  if (max_item_ < 1 || 2 + 2 * (max_item_ + 1) + item_size_ > static_cast<int>(kPage)) {
    return Status::Corruption(file_->name(), "bad item count per page");
  }
  expression_ = KeyExpression(head + 22, 256);
  if (expression_.empty()) return Status::Corruption(file_->name(), "empty key expression");
  return Status::Ok();
}

// Loads and checks the page at `offset` and puts it on the path.
Status NtxCursor::Push(uint64_t offset) {
  if (offset % kPage != 0 || offset < kPage || offset + kPage > file_->size()) {
    return Status::Corruption(file_->name(), "page pointer " + std::to_string(offset) + " in " +
                                                 Here() + " lies outside the index or off a " +
                                                 "page boundary");
  }
  if (Status s = Enter(offset); !s.ok()) return s;
  NtxLevel& f = path_.back();
  auto damaged = [&](const char* what) {
    return Status::Corruption(file_->name(),
                              "the page at offset " + std::to_string(offset) + " " + what);
  };
  f.n = LoadU16(f.page.data());
  if (f.n > max_item_) return damaged("counts more items than a page holds");
  const int low = 2 + 2 * (max_item_ + 1);
  for (int i = 0; i <= f.n; ++i) {
    uint16_t s = Slot(f, i);
    if (s == 0 && i == f.n) break;
    if (s < low || s + item_size_ > static_cast<int>(kPage)) {
      return damaged("has an item slot outside the page");
    }
  }
  bool leaf = f.n > 0 && Child(f, 0) == 0;
  for (int i = 1; i < f.n; ++i) {
    if ((Child(f, i) == 0) != leaf) return damaged("mixes leaf and interior items");
  }
  return Status::Ok();
}

Status NtxCursor::Descend(uint64_t offset) {
  Status s = Push(offset);
  while (s.ok()) {
    uint32_t child = Child(path_.back(), 0);
    if (child == 0) break;
    s = Push(child);
  }
  return s;
}

Status NtxCursor::Next(uint32_t* recno, bool* at_end) {
  while (!path_.empty()) {
    NtxLevel& top = path_.back();
    if (top.i < top.n) {
      uint32_t r = LoadU32(top.page.data() + Slot(top, top.i) + 4);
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
    path_.pop_back();
  }
  *at_end = true;
  return Status::Ok();
}

}  // namespace

Status OpenNtxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor) {
  return OpenCursor<NtxCursor>(std::move(file), cursor);
}

std::string KeyExpression(const unsigned char* bytes, size_t size) {
  size_t end = 0;
  while (end < size && bytes[end] != 0) ++end;
  if (end == size) return "";
  return std::string(base::TrimRight(std::string_view(reinterpret_cast<const char*>(bytes), end)));
}

}  // namespace table
