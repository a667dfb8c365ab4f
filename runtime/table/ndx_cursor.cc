// NDX index walk. 512-byte pages numbered from 0 (the header). The tree is a B+ tree: leaves
// hold (record number, key) entries; an interior page holds n routing keys and n + 1 children,
// the last one in the child field of a would-be entry n. Entry i: child page u32, record
// number u32, key.
//
// Header: root page u32 @0, total pages u32 @4, key length u16 @12, keys per page u16 @14,
// key type u16 @16, entry size u16 @18, key expression @24 (NUL-terminated).
#include <array>

#include "runtime/table/page_walk.h"

namespace table {
namespace {

struct NdxLevel {
  std::array<unsigned char, 512> page;
  uint64_t offset = 0;
  uint32_t n = 0;
  uint32_t position = 0;  // leaf: next entry to return; interior: child being walked
  bool leaf = true;
};

class NdxCursor : public PageWalk<NdxLevel> {
 public:
  using PageWalk::PageWalk;

  Status ReadHeader();
  Status Next(uint32_t* recno, bool* at_end) override;

 private:
  uint32_t Field(const NdxLevel& f, uint32_t entry, int at) const {
    return LoadU32(f.page.data() + 4 + static_cast<size_t>(entry) * entry_size_ + at);
  }
  std::unique_ptr<PageWalk> Checker() const override { return std::make_unique<NdxCursor>(*this); }
  Status Push(uint64_t page) override;
  Status Descend(uint64_t page) override;
  // An interior page's n + 1 children; a leaf has none.
  uint32_t ChildCount(const NdxLevel& f) const override { return f.leaf ? 0 : f.n + 1; }
  uint64_t ChildAt(const NdxLevel& f, uint32_t i) const override { return Field(f, i, 0); }

  uint32_t total_pages_ = 0;
  uint32_t keys_per_page_ = 0;
  uint32_t entry_size_ = 0;
};

Status NdxCursor::ReadHeader() {
  unsigned char head[kPage];
  if (Status s = ReadHeaderPage(head); !s.ok()) return s;
  root_ = LoadU32(head);
  total_pages_ = LoadU32(head + 4);
  uint32_t key_length = LoadU16(head + 12);
  keys_per_page_ = LoadU16(head + 14);
  uint32_t key_type = LoadU16(head + 16);
  entry_size_ = LoadU16(head + 18);
  if (total_pages_ < 2) return Status::Corruption(file_->name(), "index with fewer than two pages");
  if (key_type > 1 || (key_type == 1 && key_length != 8)) {
    return Status::Corruption(file_->name(), "bad key type");
  }
  if (key_length < 1 || entry_size_ < key_length + 8 || entry_size_ > 508) {
    return Status::Corruption(file_->name(), "bad key length");
  }
  if (keys_per_page_ < 1 || keys_per_page_ > 508 / entry_size_) {
    return Status::Corruption(file_->name(), "bad key count per page");
  }
  expression_ = KeyExpression(head + 24, kPage - 24);
  if (expression_.empty()) return Status::Corruption(file_->name(), "empty key expression");
  return Status::Ok();
}

Status NdxCursor::Push(uint64_t page) {
  if (page < 1 || page >= total_pages_ ||
      (static_cast<uint64_t>(page) + 1) * kPage > file_->size()) {
    return Status::Corruption(file_->name(), "page pointer " + std::to_string(page) + " in " +
                                                 Here() + " lies outside the index");
  }
  if (Status s = Enter(page * kPage); !s.ok()) return s;
  NdxLevel& f = path_.back();
  auto damaged = [&](const char* what) {
    return Status::Corruption(file_->name(),
                              "the page at offset " + std::to_string(page * kPage) + " " + what);
  };
  f.n = LoadU32(f.page.data());
  if (f.n > keys_per_page_) return damaged("counts more keys than a page holds");
  // Entry 0's child field lies inside the page even when n is 0.
  f.leaf = Field(f, 0, 0) == 0;
  uint64_t used = 4 + static_cast<uint64_t>(f.n) * entry_size_ + (f.leaf ? 0 : 4);
  if (used > kPage) return damaged("has entries running past its end");
  uint32_t children = f.leaf ? f.n : f.n + 1;
  for (uint32_t i = 0; i < children; ++i) {
    if ((Field(f, i, 0) == 0) != f.leaf) return damaged("mixes leaf and interior entries");
  }
  return Status::Ok();
}

Status NdxCursor::Descend(uint64_t page) {
  Status s = Push(page);
  while (s.ok() && !path_.back().leaf) s = Push(Field(path_.back(), 0, 0));
  return s;
}

Status NdxCursor::Next(uint32_t* recno, bool* at_end) {
  while (!path_.empty()) {
    NdxLevel& top = path_.back();
    if (top.leaf && top.position < top.n) {
      *recno = Field(top, top.position, 4);
      ++top.position;
      *at_end = false;
      return Status::Ok();
    }
    path_.pop_back();
    if (path_.empty()) break;
    NdxLevel& parent = path_.back();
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

Status OpenNdxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor) {
  return OpenCursor<NdxCursor>(std::move(file), cursor);
}

}  // namespace table
