// The walk that the IDX, CDX and MDX readers share. Their trees are B+ trees: the leaves hold the
// record numbers, interior nodes only route. A walk descends by the child pointers from the root
// rather than following the leaf chain: the pointers are there in every format (dBASE IV keeps no
// sibling links), and a descent bounded in depth with a bit per node cannot loop, whereas a
// chain is only as good as its links; FoxPro's links serve as a cross-check instead. Before the
// first record is given, the whole tree is walked once with every check: each node read once, the
// depth bounded, all leaves at one depth, the sibling links of each level chained, the keys in
// order. Only the nodes on the current path are held, and one bit per 512 bytes of the file.
// Internal to the index cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/table/index_cursor.h"
#include "runtime/table/key_order.h"
#include "runtime/table/page_walk.h"

namespace table {

// One node as its format reads it.
struct TreeNode {
  static constexpr uint64_t kNoLink = UINT64_MAX;
  uint64_t offset = 0;  // of the node in the file
  bool leaf = true;
  std::vector<uint64_t> children;  // interior: the pointers as stored, in key order (at least one)
  std::vector<uint32_t> records;   // leaf: the record numbers, in key order
  // Leaf: the key of each record, key_length bytes each, rebuilt with blanks where the writer cut
  // fill bytes off its end; `cut` holds how many (empty when the format cuts none).
  std::string keys;
  std::vector<uint8_t> cut;
  uint64_t left = kNoLink;  // sibling links, where the format keeps them
  uint64_t right = kNoLink;
};

class NodeTree : public IndexCursor {
 public:
  explicit NodeTree(std::unique_ptr<files::ReadFile> file) : file_(std::move(file)) {}

  const std::string& key_expression() const override { return expression_; }
  const std::string& for_expression() const override { return for_expression_; }
  const files::ReadFile& file() const override { return *file_; }
  Status First() override;
  Status Next(uint32_t* recno, bool* at_end) override;

  // Walks the whole tree in stored order with every check, then starts the walk (First).
  Status CheckAndStart();
  // As Next, with the entry's key too (`key_length_` bytes, cut fill restored as blanks).
  Status NextEntry(uint32_t* value, std::string* key, bool* at_end);
  std::unique_ptr<files::ReadFile> TakeFile() { return std::move(file_); }

 protected:
  // Checks that `pointer` (as the format stores it) names a node of the file; its offset.
  virtual bool Locate(uint64_t pointer, uint64_t* offset) const = 0;
  // Decodes the `node_size_` bytes of the node at `offset`, `depth` below the root, into `node`
  // (children, records, keys, links); false with the rule broken in *rule when they make no node.
  virtual bool Decode(const unsigned char* bytes, int depth, TreeNode* node,
                      std::string* rule) const = 0;

  // A corruption of the index naming the rule and the node's offset.
  Status Corrupt(const std::string& rule, uint64_t offset) const;

  std::unique_ptr<files::ReadFile> file_;
  std::string expression_;
  std::string for_expression_;
  uint64_t root_ = 0;      // pointer to the root node, as stored
  size_t node_size_ = 0;   // bytes of one node
  size_t key_length_ = 0;  // bytes of one key
  KeyOrder order_ = KeyOrder::kBytes;
  bool keys_descend_ = false;   // the stored keys fall along the tree (dBASE IV descending tags)
  bool walk_backward_ = false;  // the walk starts at the highest key (FoxPro descending tags)
  bool siblings_ = false;       // the nodes of each level are chained both ways

 private:
  struct Frame {
    TreeNode node;
    size_t position = 0;  // interior: the child walked; leaf: the next entry (backward: count left)
  };
  struct LevelEnd {
    uint64_t offset = TreeNode::kNoLink;  // the last node met at this level
    uint64_t right = TreeNode::kNoLink;   // its right link
  };

  void Restart(bool checking);
  // Puts the node `pointer` names on the path at `depth`, and its first (backward: last)
  // children down to a leaf.
  Status Descend(uint64_t pointer, size_t depth, uint64_t parent_offset);
  Status Enter(uint64_t pointer, size_t depth, uint64_t parent_offset);
  Status CheckShape(const TreeNode& node, size_t depth);
  Status CheckKeys(const TreeNode& node);

  std::vector<Frame> path_;
  size_t top_ = 0;  // frames in use
  std::vector<unsigned char> bytes_;
  PageSet entered_;
  bool backward_ = false;
  // The check pass.
  bool checking_ = false;
  int leaf_depth_ = -1;
  std::vector<LevelEnd> levels_;
  bool have_key_ = false;
  bool blank_fill_in_order_ = true;  // the order holds with cut bytes read as blanks
  bool zero_fill_in_order_ = true;   // ... as zero bytes
  std::string last_blank_, last_zero_, key_blank_, key_zero_;
};

}  // namespace table
