// The trees of FoxPro's indexes: a standard .IDX, a compact .IDX, and in a .CDX the tag directory
// and each tag. 512-byte nodes at byte offsets (multiples of 512, -1 meaning none), chained to
// their neighbours on each level.
//
// Node: attributes u16 @0 (0 interior, +1 root, +2 leaf), entry count u16 @2, left neighbour
// u32 @4, right neighbour u32 @8, then the entries:
//   standard node, each entry: key, then u32 big-endian (leaf: record number; interior: child)
//   compact interior, each entry: key, record number u32 BE, child u32 BE
//   compact leaf: free bytes u16 @12, record mask u32 @14, duplicate and trailing masks u8 @18-19,
//     bits of the record number, duplicate and trailing counts u8 @20-22, entry bytes u8 @23;
//     packed entries from 24 up, the stored key bytes from 511 down
// Compact header (1024 bytes): root u32 @0, key length u16 @12, options u8 @14 (0x01 unique,
// 0x08 FOR, 0x20 compact, 0x40 compound), order u16 @502 (1 descending), FOR length u16 @506, key
// expression length u16 @510, then the key expression and the FOR expression from @512.
// Standard header (512 bytes): root u32 @0, key length u16 @12, options u8 @14, key expression
// @16 (220 bytes), FOR expression @236 (220 bytes), each NUL-terminated.
// Internal to the index cursors.
#pragma once

#include <memory>

#include "runtime/table/index_tag.h"
#include "runtime/table/node_tree.h"

namespace table {

constexpr uint8_t kFoxUnique = 0x01;
constexpr uint8_t kFoxFor = 0x08;
constexpr uint8_t kFoxCompact = 0x20;
constexpr uint8_t kFoxCompound = 0x40;

class FoxTree : public NodeTree {
 public:
  using NodeTree::NodeTree;

  // Reads and checks the compact header at `offset` (a compact .IDX or a CDX's directory at 0, a
  // CDX tag where the directory says): the tree, key length and expressions. `is_directory`: the
  // tag directory, whose expressions are empty.
  Status ReadCompactHeader(uint64_t offset, bool is_directory);
  // Reads and checks the header of a standard .IDX.
  Status ReadStandardHeader();

  // The header's account of the index.
  const IndexTag& tag() const { return tag_; }
  uint8_t options() const { return options_; }

 protected:
  bool Locate(uint64_t pointer, uint64_t* offset) const override;
  bool Decode(const unsigned char* bytes, int depth, TreeNode* node,
              std::string* rule) const override;

 private:
  bool DecodeCompactLeaf(const unsigned char* bytes, TreeNode* node, std::string* rule) const;

  bool compact_ = true;
  uint8_t options_ = 0;
  IndexTag tag_;
};

// Opens a .IDX file, standard or compact, checks it whole and starts its walk.
Status OpenIdxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor);
// Its one tag (unnamed).
Status ReadIdxTag(std::unique_ptr<files::ReadFile> file, IndexTag* tag);

}  // namespace table
