// The checked walk of an IDX, CDX or MDX tree.
#include "runtime/table/node_tree.h"

namespace table {
namespace {

constexpr uint64_t kGrid = 512;  // the unit of the set of nodes entered

// The key of entry `i` of a leaf with its cut bytes (if any) set to `fill`.
void KeyWithFill(const TreeNode& node, size_t i, size_t length, char fill, std::string* out) {
  // The caller must know that entry `i` has its full `length` bytes in `node.keys`; Enter refuses
  // a leaf with fewer.
  out->assign(node.keys, i * length, length);
  // `cut` is empty for formats that cut nothing, and the key then stays as decoded. With a length
  // of 10 and a cut of 3, bytes 7 to 9 are overwritten.
  if (i < node.cut.size()) {
    for (size_t j = length - node.cut[i]; j < length; ++j) (*out)[j] = fill;
  }
}

}  // namespace

Status NodeTree::Corrupt(const std::string& rule, uint64_t offset) const {
  return Status::Corruption(file_->name(),
                            rule + ", in the node at offset " + std::to_string(offset));
}

// Needs `node_size_` set already. Emptying `entered_` lets a second pass over the same tree enter
// its nodes again.
void NodeTree::Restart(bool checking) {
  checking_ = checking;
  // The check pass runs forward even for a backward walk, because CheckShape and CheckKeys compare
  // each node and key with the one before it in stored order.
  backward_ = checking ? false : walk_backward_;
  top_ = 0;
  entered_.Reset(file_->size() / kGrid + 1);
  bytes_.resize(node_size_);
  leaf_depth_ = -1;
  levels_.clear();
  have_key_ = false;
  blank_fill_in_order_ = zero_fill_in_order_ = true;
}

// The check is an ordinary walk with `checking_` set: Descend and Next bring in the nodes through
// Enter, which applies the checks, and the record numbers are dropped.
Status NodeTree::CheckAndStart() {
  Restart(true);
  Status s = Descend(root_, 0, 0);
  for (bool end = false; s.ok() && !end;) {
    uint32_t recno;
    s = Next(&recno, &end);
  }
  if (!s.ok()) return s;
  // CheckShape tests a node's right link only when its neighbour arrives, so the last node of each
  // level is left to be tested here.
  if (siblings_) {
    for (const LevelEnd& level : levels_) {
      if (level.right != TreeNode::kNoLink) {
        return Corrupt("the last node of a level has a right neighbour", level.offset);
      }
    }
  }
  return First();
}

Status NodeTree::First() {
  Restart(false);
  return Descend(root_, 0, 0);
}

// `parent_offset` serves only the message about a bad child pointer; at depth 0 there is no parent
// to name.
Status NodeTree::Enter(uint64_t pointer, size_t depth, uint64_t parent_offset) {
  uint64_t offset = 0;
  if (!Locate(pointer, &offset)) {
    if (depth == 0) {
      return Status::Corruption(file_->name(),
                                "root pointer " + std::to_string(pointer) + " outside the index");
    }
    return Corrupt("child pointer " + std::to_string(pointer) + " outside the index",
                   parent_offset);
  }
  if (depth >= static_cast<size_t>(kMaxDepth)) return Corrupt("index tree too deep", offset);
  // A tree reaches each node once: a node met again is a loop or a shared subtree.
  for (uint64_t unit = offset / kGrid; unit < (offset + node_size_) / kGrid; ++unit) {
    // A 1024-byte node at offset 1024 marks units 2 and 3, so a node that overlaps it in part, say
    // at 1536, is refused too.
    if (!entered_.Insert(unit)) return Corrupt("index node reached twice", offset);
  }
  const bool read = file_->mapped() ? file_->CopyMapped(offset, node_size_, bytes_.data())
                                    : file_->ReadAt(offset, node_size_, bytes_.data());
  if (!read) return Corrupt("index node unreadable", offset);
  // Growing `path_` can move its frames, so a Frame reference taken before this call must not be
  // used after it. Frames are not removed on the way up, only reused, hence the clearing below.
  if (path_.size() <= depth) path_.resize(depth + 1);
  Frame& frame = path_[depth];
  top_ = depth + 1;
  TreeNode& node = frame.node;
  node.offset = offset;
  node.children.clear();
  node.records.clear();
  node.keys.clear();
  node.cut.clear();
  node.left = node.right = TreeNode::kNoLink;
  std::string rule;
  if (!Decode(bytes_.data(), static_cast<int>(depth), &node, &rule)) return Corrupt(rule, offset);
  // An interior node must have a child: the backward start position is `children.size() - 1`,
  // which would wrap at zero.
  if (!node.leaf && node.children.empty()) return Corrupt("interior node without entries", offset);
  if (node.leaf && node.keys.size() < node.records.size() * key_length_) {
    return Corrupt("leaf keys missing", offset);
  }
  if (node.leaf) {
    frame.position = backward_ ? node.records.size() : 0;
  } else {
    frame.position = backward_ ? node.children.size() - 1 : 0;
  }
  if (checking_) {
    if (Status s = CheckShape(node, depth); !s.ok()) return s;
    if (node.leaf) return CheckKeys(node);
  }
  return Status::Ok();
}

Status NodeTree::CheckShape(const TreeNode& node, size_t depth) {
  if (node.leaf) {
    // The first leaf reached sets the depth for the whole tree; later leaves must match it and
    // interior nodes must lie above it.
    if (leaf_depth_ < 0) leaf_depth_ = static_cast<int>(depth);
    if (static_cast<int>(depth) != leaf_depth_) {
      return Corrupt("leaves at different depths", node.offset);
    }
  } else if (leaf_depth_ >= 0 && static_cast<int>(depth) >= leaf_depth_) {
    return Corrupt("leaves at different depths", node.offset);
  }
  if (!siblings_) return Status::Ok();
  // The check pass enters the nodes of each level from left to right.
  if (levels_.size() <= depth) levels_.resize(depth + 1);
  LevelEnd& level = levels_[depth];
  // A level's first node meets the initial `kNoLink` here, so it must have no left neighbour.
  if (node.left != level.offset) return Corrupt("left neighbour link broken", node.offset);
  if (level.offset != TreeNode::kNoLink && level.right != node.offset) {
    return Corrupt("right neighbour link broken", level.offset);
  }
  level.offset = node.offset;
  level.right = node.right;
  return Status::Ok();
}

Status NodeTree::CheckKeys(const TreeNode& node) {
  // Cut fill bytes are blanks after text and (the reading taken where it is unsure) zero bytes
  // after FoxPro's binary numbers and dates; the index does not say which, so the keys must be in
  // order with the one or the other.
  for (size_t i = 0; i < node.records.size(); ++i) {
    KeyWithFill(node, i, key_length_, ' ', &key_blank_);
    KeyWithFill(node, i, key_length_, '\0', &key_zero_);
    if (have_key_) {
      auto in_order = [&](const std::string& last, const std::string& key) {
        int c = CompareKeys(order_, reinterpret_cast<const unsigned char*>(last.data()),
                            reinterpret_cast<const unsigned char*>(key.data()), key_length_);
        // Equal neighbours pass in either direction, so duplicate keys are accepted.
        return keys_descend_ ? c >= 0 : c <= 0;
      };
      // Once a reading has failed it stays failed for the rest of the pass, across leaves: the
      // whole index must be in order under one and the same fill.
      blank_fill_in_order_ = blank_fill_in_order_ && in_order(last_blank_, key_blank_);
      zero_fill_in_order_ = zero_fill_in_order_ && in_order(last_zero_, key_zero_);
      if (!blank_fill_in_order_ && !zero_fill_in_order_) {
        return Corrupt("key out of order (entry " + std::to_string(i) + ")", node.offset);
      }
    }
    have_key_ = true;
    // The swap keeps this key for the next comparison, in the next leaf too, without copying; the
    // old buffer is overwritten by the next KeyWithFill.
    last_blank_.swap(key_blank_);
    last_zero_.swap(key_zero_);
  }
  return Status::Ok();
}

Status NodeTree::Descend(uint64_t pointer, size_t depth, uint64_t parent_offset) {
  Status s = Enter(pointer, depth, parent_offset);
  // Enter has set `position` to the first or last child according to the direction, and its depth
  // limit ends this loop. The frame is fetched anew on each turn because Enter may move it.
  while (s.ok() && !path_[depth].node.leaf) {
    const Frame& frame = path_[depth];
    s = Enter(frame.node.children[frame.position], depth + 1, frame.node.offset);
    ++depth;
  }
  return s;
}

Status NodeTree::Next(uint32_t* recno, bool* at_end) {
  std::string* no_key = nullptr;
  return NextEntry(recno, no_key, at_end);
}

// Resumes from the positions kept on the path: a leaf gives its next entry, a finished node is
// popped, and an interior node moves on to its next child. After the end `top_` is 0, so further
// calls report the end again.
Status NodeTree::NextEntry(uint32_t* value, std::string* key, bool* at_end) {
  while (top_ > 0) {
    Frame& frame = path_[top_ - 1];
    const TreeNode& node = frame.node;
    if (node.leaf) {
      size_t entry = 0;
      bool more = false;
      if (backward_ && frame.position > 0) {
        // Backward, `position` counts the entries left: with three records it goes from 3 to 0 and
        // gives entries 2, 1, 0.
        entry = --frame.position;
        more = true;
      } else if (!backward_ && frame.position < node.records.size()) {
        entry = frame.position++;
        more = true;
      }
      if (more) {
        *value = node.records[entry];
        if (key != nullptr) KeyWithFill(node, entry, key_length_, ' ', key);
        *at_end = false;
        return Status::Ok();
      }
      // A leaf without records also comes here and is simply passed over.
      --top_;
      continue;
    }
    // An interior node on top: the child it was walking is done.
    bool more = false;
    if (backward_ && frame.position > 0) {
      --frame.position;
      more = true;
    } else if (!backward_ && frame.position + 1 < node.children.size()) {
      ++frame.position;
      more = true;
    }
    if (!more) {
      --top_;
      continue;
    }
    // The node on top is at depth `top_ - 1`, so its child belongs at `top_`, where it replaces
    // the frames of the subtree just finished.
    const size_t depth = top_;
    Status s = Descend(node.children[frame.position], depth, node.offset);
    if (!s.ok()) return s;
  }
  *at_end = true;
  return Status::Ok();
}

}  // namespace table
