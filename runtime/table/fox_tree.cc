// Reading FoxPro index headers and nodes (layouts in fox_tree.h).
#include "runtime/table/fox_tree.h"

#include "runtime/base/text.h"
#include "runtime/table/byte_reader.h"

namespace table {
namespace {

// Turns the stored bytes of FoxPro index headers and nodes into the fields and TreeNode contents
// that a tree walk works on. A header reader has to run first, because Locate and Decode depend on
// the layout flag and key length it sets. Decode handles standard nodes and compact interior nodes
// itself and passes compact leaves to DecodeCompactLeaf. The two .IDX functions at the end choose
// the header reader from one options byte; one goes on to check and start the tree, the other
// stops at the header. Bad headers come back as a Corruption status, bad nodes as false with the
// broken rule in words.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr size_t kNode = 512;
constexpr uint16_t kRootBit = 1;
constexpr uint16_t kLeafBit = 2;

uint64_t Link(uint32_t stored) { return stored == kNone ? TreeNode::kNoLink : stored; }

// Text of at most `size` bytes, to the first NUL (or all of it), trailing blanks off.
std::string Text(const unsigned char* bytes, size_t size) {
  size_t end = 0;
  while (end < size && bytes[end] != 0) ++end;
  return std::string(base::TrimRight(std::string_view(reinterpret_cast<const char*>(bytes), end)));
}

}  // namespace

Status FoxTree::ReadCompactHeader(uint64_t offset, bool is_directory) {
  unsigned char head[1024];
  if (!file_->ReadAt(offset, sizeof head, head)) {
    return Status::Corruption(file_->name(),
                              "index header at offset " + std::to_string(offset) + " cut short");
  }
  const std::string at = " (header at offset " + std::to_string(offset) + ")";
  compact_ = true;
  node_size_ = kNode;
  siblings_ = true;
  root_ = LoadU32(head);
  key_length_ = LoadU16(head + 12);
  options_ = head[14];
  // At the limit of 240 a compact interior entry takes 248 bytes, so two still fit in a node (12 +
  // 496 = 508).
  if (key_length_ < 1 || key_length_ > 240) {
    return Status::Corruption(file_->name(), "bad key length" + at);
  }
  if (!(options_ & kFoxCompact)) {
    return Status::Corruption(file_->name(), "compact layout bit not set" + at);
  }
  const size_t for_length = LoadU16(head + 506);
  const size_t key_expression_length = LoadU16(head + 510);
  // Keeps both Text calls below inside the second half of `head`: lengths 300 and 212 pass, 300
  // and 213 do not. The FOR length counts even when the FOR option is off.
  if (key_expression_length + for_length > 512) {
    return Status::Corruption(file_->name(), "expressions longer than their pool" + at);
  }
  tag_.key_expression = Text(head + 512, key_expression_length);
  tag_.for_expression =
      (options_ & kFoxFor) ? Text(head + 512 + key_expression_length, for_length) : "";
  // [unsure] Whether a descending tag stores its keys falling or rising is not documented; the
  // reading taken: rising, as for any tag, and the walk starts from the highest key.
  tag_.descending = LoadU16(head + 502) == 1;
  tag_.unique = (options_ & kFoxUnique) != 0;
  // Only the tag directory may lack a key expression.
  if (!is_directory && tag_.key_expression.empty()) {
    return Status::Corruption(file_->name(), "empty key expression" + at);
  }
  expression_ = tag_.key_expression;
  for_expression_ = tag_.for_expression;
  walk_backward_ = tag_.descending;
  return Status::Ok();
}

Status FoxTree::ReadStandardHeader() {
  unsigned char head[kNode];
  if (!file_->ReadAt(0, sizeof head, head)) {
    return Status::Corruption(file_->name(), "index header cut short");
  }
  compact_ = false;
  node_size_ = kNode;
  siblings_ = true;
  root_ = LoadU32(head);
  key_length_ = LoadU16(head + 12);
  options_ = head[14];
  if (key_length_ < 1 || key_length_ > 100)
    return Status::Corruption(file_->name(), "bad key length");
  // The size bounds the scan, so a field filled to its last byte without a NUL does not run into
  // the next one.
  tag_.key_expression = Text(head + 16, 220);
  tag_.for_expression = (options_ & kFoxFor) ? Text(head + 236, 220) : "";
  tag_.unique = (options_ & kFoxUnique) != 0;
  // A standard index keeps no order field: it is read as stored.
  if (tag_.key_expression.empty()) return Status::Corruption(file_->name(), "empty key expression");
  expression_ = tag_.key_expression;
  for_expression_ = tag_.for_expression;
  return Status::Ok();
}

bool FoxTree::Locate(uint64_t pointer, uint64_t* offset) const {
  // Nodes start past the header: 1024 bytes of it in a compact file, 512 in a standard one.
  const uint64_t first = compact_ ? 1024 : kNode;
  // The whole node must lie in the file: in a compact file of 2048 bytes, 1024 and 1536 are
  // accepted and 2048 is not.
  if (pointer == kNone || pointer % kNode != 0 || pointer < first ||
      pointer + kNode > file_->size()) {
    return false;
  }
  *offset = pointer;
  return true;
}

bool FoxTree::Decode(const unsigned char* bytes, int depth, TreeNode* node,
                     std::string* rule) const {
  const uint16_t attributes = LoadU16(bytes);
  const size_t count = LoadU16(bytes + 2);
  if (attributes > 3) {
    *rule = "bad node attributes " + std::to_string(attributes);
    return false;
  }
  if (depth == 0 && !(attributes & kRootBit)) {
    *rule = "root node without the root mark";
    return false;
  }
  node->leaf = (attributes & kLeafBit) != 0;
  node->left = Link(LoadU32(bytes + 4));
  node->right = Link(LoadU32(bytes + 8));
  if (compact_ && node->leaf) return DecodeCompactLeaf(bytes, node, rule);
  // The entries of a standard node, and of a compact interior node.
  const size_t entry = key_length_ + (compact_ ? 8 : 4);
  // Checked before any entry is touched, as the count comes from the file. With 10-byte keys a
  // compact interior entry is 18 bytes: 27 entries end at 498, 28 would end at 516.
  if (12 + count * entry > kNode) {
    *rule = "entry count beyond the node";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* e = bytes + 12 + i * entry;
    // The last four bytes of an entry hold the number in both layouts. In a compact interior entry
    // that is the child; the record number before it is skipped.
    const uint32_t number = LoadU32BigEndian(e + entry - 4);
    if (node->leaf) {
      node->records.push_back(number);
      node->keys.append(reinterpret_cast<const char*>(e), key_length_);
    } else {
      node->children.push_back(number);
    }
  }
  return true;
}

// Entries are unpacked upwards from byte 24 while their key bytes are taken downwards from the
// end. Each key is built over the one before it, so entries must be decoded in order.
bool FoxTree::DecodeCompactLeaf(const unsigned char* bytes, TreeNode* node,
                                std::string* rule) const {
  const size_t count = LoadU16(bytes + 2);
  const size_t free_bytes = LoadU16(bytes + 12);
  const unsigned record_bits = bytes[20], duplicate_bits = bytes[21], trailing_bits = bytes[22];
  const size_t entry_bytes = bytes[23];
  // At most 8 entry bytes, so that a packed entry fits in 64 bits. The widths together may not
  // exceed the entry.
  if (entry_bytes < 1 || entry_bytes > 8 || record_bits > 32 || duplicate_bits > 8 ||
      trailing_bits > 8 || record_bits + duplicate_bits + trailing_bits > 8 * entry_bytes) {
    *rule = "bad entry widths in a leaf";
    return false;
  }
  const size_t packed_end = 24 + count * entry_bytes;
  if (packed_end > kNode) {
    *rule = "entry count beyond the node";
    return false;
  }
  // Each node carries its own masks; only the bits of the stated widths count.
  auto width = [](unsigned bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; };
  const uint64_t record_mask = LoadU32(bytes + 14) & width(record_bits);
  const uint64_t duplicate_mask = bytes[18] & width(duplicate_bits);
  const uint64_t trailing_mask = bytes[19] & width(trailing_bits);
  size_t text = kNode;  // the stored key bytes are taken from the end of the node downwards
  std::string key(key_length_, ' ');
  for (size_t i = 0; i < count; ++i) {
    uint64_t packed = 0;
    // The lowest byte comes first. With widths 16, 4 and 4, the bytes 05 00 32 give 0x320005:
    // record 5, duplicate 2, trailing 3.
    for (size_t b = entry_bytes; b-- > 0;) packed = (packed << 8) | bytes[24 + i * entry_bytes + b];
    const size_t duplicate = (packed >> record_bits) & duplicate_mask;
    const size_t trailing = (packed >> (record_bits + duplicate_bits)) & trailing_mask;
    // The sum check keeps `stored` from wrapping below zero. The first entry has no previous key
    // to share bytes with.
    if (duplicate + trailing > key_length_ || (i == 0 && duplicate != 0)) {
      *rule = "bad key compression in entry " + std::to_string(i);
      return false;
    }
    const size_t stored = key_length_ - duplicate - trailing;
    // Compared as a sum, since `text - stored` could wrap around.
    if (text < packed_end + stored) {
      *rule = "key bytes run into the entries";
      return false;
    }
    text -= stored;
    // The first `duplicate` bytes stay those of the previous key.
    key.replace(duplicate, stored, reinterpret_cast<const char*>(bytes + text), stored);
    // `key` still holds the previous key's tail here. After "SMITH ", an entry with duplicate 3,
    // trailing 2 and stored "E" must give "SMIE  "; without this step it would be "SMIEH ".
    key.replace(key_length_ - trailing, trailing, trailing, ' ');
    node->records.push_back(static_cast<uint32_t>(packed & record_mask));
    node->keys += key;
    node->cut.push_back(static_cast<uint8_t>(trailing));
  }
  // The gap left between entries and key bytes must equal the stated count; an empty leaf must
  // state 488 (512 - 24). The subtraction cannot wrap, as `text` never falls below `packed_end`.
  if (text - packed_end != free_bytes) {
    *rule = "free byte count does not match the keys";
    return false;
  }
  return true;
}

Status OpenIdxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor) {
  // The result is not checked: opening goes on whether or not the file could be mapped.
  file->Map();
  unsigned char options = 0;
  // The options byte is at 14 in both header layouts, so it can be read before the layout is
  // known.
  if (!file->ReadAt(14, 1, &options))
    return Status::Corruption(file->name(), "index header cut short");
  auto tree = std::make_unique<FoxTree>(std::move(file));
  Status s =
      (options & kFoxCompact) ? tree->ReadCompactHeader(0, false) : tree->ReadStandardHeader();
  if (s.ok()) s = tree->CheckAndStart();
  // On failure `*cursor` is left as it was, and the tree goes away with the file it took over.
  if (!s.ok()) return s;
  *cursor = std::move(tree);
  return Status::Ok();
}

// Reads the header only, without mapping the file or checking the tree, so damaged nodes do not
// show here. `*tag` is set only on success.
Status ReadIdxTag(std::unique_ptr<files::ReadFile> file, IndexTag* tag) {
  unsigned char options = 0;
  if (!file->ReadAt(14, 1, &options))
    return Status::Corruption(file->name(), "index header cut short");
  FoxTree tree(std::move(file));
  Status s = (options & kFoxCompact) ? tree.ReadCompactHeader(0, false) : tree.ReadStandardHeader();
  if (s.ok()) *tag = tree.tag();
  return s;
}

}  // namespace table
