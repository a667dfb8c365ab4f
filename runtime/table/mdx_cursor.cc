// dBASE IV multiple index (.MDX): up to 47 tags in one file, each a B+ tree of blocks (normally
// two 512-byte pages) named by page number. No sibling links: the walk descends from the root.
//
// File header: block size in bytes u16 @22, tag-table slots u8 @25, slot length u8 @26 (32), tags
// in use u16 @28. Tag-table slot i (from 1) at 544 + 32 (i - 1): tag header page u32 @0, name @4
// (11 bytes, NUL-padded).
// Tag header (at its page): root page u32 @0, key format u8 @8 (0x08 descending, 0x40 unique), key
// type u8 @9 ('C', 'N', 'D'), key length u16 @12, keys per block u16 @14, item length u16 @18,
// unique u8 @23, key expression @24 (220 bytes, NUL-terminated), FOR flag u8 @245, FOR expression
// @762 (NUL-terminated).
// Block: key count n u32 @0, then n items from @8 (a u32 number, then the key), then u32: 0 in a
// leaf (whose numbers are record numbers); in an interior block the child of the keys above the
// last item (the numbers of the items are children too). Block bytes 4-7 are not understood and
// not read.
// Unsure, and read as one reader of these files reads them: the tag table's slots run from 544
// to the end of the 2048-byte header (47 of them, whatever the slot count says beyond that); the
// FOR expression lies at 762 of the tag header; a descending tag keeps its keys falling.
#include <memory>

#include "runtime/base/text.h"
#include "runtime/table/byte_reader.h"
#include "runtime/table/index_cursor.h"
#include "runtime/table/node_tree.h"

namespace table {
namespace {

constexpr size_t kPage = 512;
constexpr size_t kHeaderBytes = 2048;  // the file header and the tag table
constexpr size_t kFirstSlot = 544;
constexpr size_t kSlotLength = 32;
constexpr size_t kMostTags = (kHeaderBytes - kFirstSlot) / kSlotLength;  // 47
constexpr uint64_t kFirstBlockPage = kHeaderBytes / kPage;

std::string Text(const unsigned char* bytes, size_t size) {
  size_t end = 0;
  while (end < size && bytes[end] != 0) ++end;
  return std::string(base::TrimRight(std::string_view(reinterpret_cast<const char*>(bytes), end)));
}

struct MdxTag {
  IndexTag tag;
  uint64_t header_page = 0;
};

class MdxTree : public NodeTree {
 public:
  using NodeTree::NodeTree;

  // Reads the file header and the tag table (names and header pages only).
  Status ReadTagTable(std::vector<MdxTag>* tags);
  // Reads and checks the header of the tag whose header is at `page`.
  Status ReadTagHeader(uint64_t page, IndexTag* tag);

 protected:
  bool Locate(uint64_t pointer, uint64_t* offset) const override {
    if (pointer < kFirstBlockPage || pointer > file_->size() / kPage ||
        pointer * kPage + node_size_ > file_->size()) {
      return false;
    }
    *offset = pointer * kPage;
    return true;
  }
  bool Decode(const unsigned char* bytes, int depth, TreeNode* node,
              std::string* rule) const override;

 private:
  size_t item_length_ = 0;
  size_t keys_per_block_ = 0;
};

Status MdxTree::ReadTagTable(std::vector<MdxTag>* tags) {
  unsigned char head[kHeaderBytes];
  if (!file_->ReadAt(0, sizeof head, head)) {
    return Status::Corruption(file_->name(), "index header cut short");
  }
  node_size_ = LoadU16(head + 22);
  if (node_size_ == 0 || node_size_ % kPage != 0) {
    return Status::Corruption(file_->name(), "bad block size " + std::to_string(node_size_));
  }
  const size_t slots = head[25];
  const size_t slot_length = head[26];
  const size_t in_use = LoadU16(head + 28);
  if (slot_length != kSlotLength) return Status::Corruption(file_->name(), "bad tag slot length");
  if (in_use > kMostTags || in_use > slots) {
    return Status::Corruption(file_->name(), "more tags in use than the tag table holds");
  }
  for (size_t i = 0; i < in_use; ++i) {
    const unsigned char* slot = head + kFirstSlot + i * kSlotLength;
    MdxTag entry;
    entry.header_page = LoadU32(slot);
    entry.tag.name = Text(slot + 4, 11);
    tags->push_back(entry);
  }
  return Status::Ok();
}

Status MdxTree::ReadTagHeader(uint64_t page, IndexTag* tag) {
  const std::string at = " (tag header at page " + std::to_string(page) + ")";
  unsigned char head[1024] = {};
  if (page < kFirstBlockPage || page > file_->size() / kPage ||
      !file_->ReadAt(page * kPage, kPage, head)) {
    return Status::Corruption(file_->name(), "tag header outside the index" + at);
  }
  const bool has_for = head[245] != 0;
  // The FOR expression lies in the second page of the header's block.
  if (has_for && !file_->ReadAt(page * kPage + kPage, kPage, head + kPage)) {
    return Status::Corruption(file_->name(), "tag header cut short" + at);
  }
  root_ = LoadU32(head);
  const uint8_t format = head[8];
  const char type = static_cast<char>(head[9]);
  key_length_ = LoadU16(head + 12);
  keys_per_block_ = LoadU16(head + 14);
  item_length_ = LoadU16(head + 18);
  switch (type) {
    case 'C':
      order_ = KeyOrder::kBytes;
      break;
    case 'N':
      order_ = KeyOrder::kBcdNumber;
      break;
    case 'D':
      order_ = KeyOrder::kDouble;
      break;
    default:
      return Status::Corruption(file_->name(), "bad key type" + at);
  }
  if (key_length_ < 1 || key_length_ > 100 || (type == 'N' && key_length_ != 12) ||
      (type == 'D' && key_length_ != 8)) {
    return Status::Corruption(file_->name(), "bad key length" + at);
  }
  if (item_length_ < key_length_ + 4 || item_length_ + 12 > node_size_) {
    return Status::Corruption(file_->name(), "bad item length" + at);
  }
  // The word after the last item, which tells leaves from interior blocks, lies in the block.
  if (keys_per_block_ < 1 || keys_per_block_ > (node_size_ - 12) / item_length_) {
    return Status::Corruption(file_->name(), "bad key count per block" + at);
  }
  tag->key_expression = Text(head + 24, 220);
  tag->for_expression = has_for ? Text(head + 762, sizeof head - 762) : "";
  // Descending tags hold their keys falling along the tree (the one reading known), and are read
  // as stored.
  tag->descending = (format & 0x08) != 0;
  tag->unique = (format & 0x40) != 0 || head[23] != 0;
  if (tag->key_expression.empty())
    return Status::Corruption(file_->name(), "empty key expression" + at);
  expression_ = tag->key_expression;
  for_expression_ = tag->for_expression;
  keys_descend_ = tag->descending;
  return Status::Ok();
}

bool MdxTree::Decode(const unsigned char* bytes, int, TreeNode* node, std::string* rule) const {
  const size_t count = LoadU32(bytes);
  if (count > keys_per_block_) {
    *rule = "key count beyond the block";
    return false;
  }
  const uint32_t last = LoadU32(bytes + 8 + count * item_length_);
  node->leaf = last == 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* item = bytes + 8 + i * item_length_;
    if (node->leaf) {
      node->records.push_back(LoadU32(item));
      node->keys.append(reinterpret_cast<const char*>(item + 4), key_length_);
    } else {
      node->children.push_back(LoadU32(item));
    }
  }
  if (!node->leaf) node->children.push_back(last);
  return true;
}

Status ReadTags(MdxTree& tree, std::vector<MdxTag>* tags) {
  Status s = tree.ReadTagTable(tags);
  for (size_t i = 0; s.ok() && i < tags->size(); ++i) {
    MdxTag& entry = (*tags)[i];
    const std::string name = entry.tag.name;
    s = tree.ReadTagHeader(entry.header_page, &entry.tag);
    entry.tag.name = name;
  }
  return s;
}

}  // namespace

Status ReadMdxTags(std::unique_ptr<files::ReadFile> file, std::vector<IndexTag>* tags) {
  MdxTree tree(std::move(file));
  std::vector<MdxTag> found;
  Status s = ReadTags(tree, &found);
  if (!s.ok()) return s;
  for (const MdxTag& entry : found) tags->push_back(entry.tag);
  return Status::Ok();
}

Status OpenMdxCursor(std::unique_ptr<files::ReadFile> file, std::string_view tag,
                     std::unique_ptr<IndexCursor>* cursor) {
  file->Map();
  auto tree = std::make_unique<MdxTree>(std::move(file));
  std::vector<MdxTag> found;
  Status s = ReadTags(*tree, &found);
  if (!s.ok()) return s;
  std::vector<IndexTag> tags;
  for (const MdxTag& entry : found) tags.push_back(entry.tag);
  size_t chosen = 0;
  s = ChooseTag(tree->file().name(), tags, tag, &chosen);
  if (!s.ok()) return s;
  IndexTag opened;
  s = tree->ReadTagHeader(found[chosen].header_page, &opened);
  if (s.ok()) s = tree->CheckAndStart();
  if (!s.ok()) return s;
  *cursor = std::move(tree);
  return Status::Ok();
}

}  // namespace table
