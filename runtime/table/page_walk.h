// The scaffolding that the NTX and NDX walks share: the index file, its key expression, the path
// of pages from the root to the page being walked, and the set of pages entered in this walk.
// Internal to the index cursors.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "runtime/base/quiet_thread.h"
#include "runtime/table/byte_reader.h"
#include "runtime/table/index_cursor.h"

namespace table {

// One bit per page of an index file, for pages already entered. The threads of a check share
// one set: a page is marked by one of them only.
class PageSet {
 public:
  void Reset(uint64_t pages) {
    words_ = static_cast<size_t>((pages + 63) / 64);
    bits_ = std::make_unique<std::atomic<uint64_t>[]>(words_);
  }
  // Marks `page`; false when it was marked already (or lies outside the set).
  bool Insert(uint64_t page) {
    size_t word = static_cast<size_t>(page / 64);
    if (word >= words_) return false;
    uint64_t bit = uint64_t{1} << (page % 64);
    return (bits_[word].fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
  }

 private:
  std::unique_ptr<std::atomic<uint64_t>[]> bits_;
  size_t words_ = 0;
};

// `Level` is the walk's own record of one page on the path; it holds the page's bytes in a
// std::array member `page`, whose size is the index's page size, and the page's file offset in
// `offset`.
template <typename Level>
class PageWalk : public IndexCursor {
 public:
  // Trees of this many pages and more are checked by kCheckThreads threads.
  static constexpr uint64_t kCheckInParallelPages = 1024;
  static constexpr int kCheckThreads = 4;

  explicit PageWalk(std::unique_ptr<files::ReadFile> file) : file_(std::move(file)) {}

  const std::string& key_expression() const override { return expression_; }
  const files::ReadFile& file() const override { return *file_; }
  Status First() final {
    Restart();
    return Descend(root_);
  }

  // Checks the whole tree before a walk: every page reached from the root read once and checked
  // as the walk checks it, a page reached a second time refused, the depth bounded. A walk of a
  // checked tree meets no damage (unless the file changes meanwhile), so a damaged index is found
  // before anything has been printed. Memory: a path per thread, and one bit per page of the file.
  // A large tree is checked by several threads, a subtree each; when they find damage, the check
  // runs again in one thread, so that the report names the first damaged page in the tree's order,
  // whatever the threads met first.
  Status CheckTree() {
    if (file_->size() / kPage >= kCheckInParallelPages && CheckTreeInParallel()) {
      return Status::Ok();
    }
    Restart();
    Status s = CheckBelow(root_);
    path_.clear();
    return s;
  }

 protected:
  PageWalk(const PageWalk&) = default;  // a checker: the same file, header and set of pages

  // A walk of the same index for a check's thread: shares the file and the set of pages entered.
  virtual std::unique_ptr<PageWalk> Checker() const = 0;

  // Checks the subtree of the page that `pointer` names, below the pages on the path (none for
  // the root), and leaves the path as it was.
  Status CheckBelow(uint64_t pointer) {
    const size_t base = path_.size();
    std::array<uint32_t, kMaxDepth> next_child{};  // per level of the path
    Status s = Push(pointer);
    while (s.ok() && path_.size() > base) {
      const size_t level = path_.size() - 1;
      const uint32_t i = next_child[level]++;
      if (i >= ChildCount(path_.back())) {
        path_.pop_back();
        continue;
      }
      const uint64_t child = ChildAt(path_.back(), i);
      if (child == 0) continue;  // none there
      s = Push(child);
      if (s.ok()) next_child[path_.size() - 1] = 0;
    }
    path_.resize(base);
    return s;
  }

  // The root and its children are checked here; the subtrees of their children are shared out
  // among the threads. True when no damage was found.
  bool CheckTreeInParallel() {
    Restart();
    if (!Push(root_).ok()) return false;
    const Level root = path_.back();
    std::vector<Level> tops;  // the root's children
    struct Task {
      size_t top;
      uint64_t pointer;
    };
    std::vector<Task> tasks;
    for (uint32_t i = 0; i < ChildCount(root); ++i) {
      const uint64_t child = ChildAt(root, i);
      if (child == 0) continue;
      if (!Push(child).ok()) return false;
      tops.push_back(path_.back());
      path_.pop_back();
      for (uint32_t j = 0; j < ChildCount(tops.back()); ++j) {
        const uint64_t grandchild = ChildAt(tops.back(), j);
        if (grandchild != 0) tasks.push_back({tops.size() - 1, grandchild});
      }
    }
    path_.clear();
    std::atomic<size_t> next_task{0};
    std::atomic<bool> damaged{false};
    auto check = [&](PageWalk& walk) {
      walk.path_.reserve(kMaxDepth);
      walk.path_.resize(2);
      walk.path_[0] = root;
      for (size_t t; (t = next_task++) < tasks.size() && !damaged;) {
        walk.path_.resize(2);
        walk.path_[1] = tops[tasks[t].top];
        if (!walk.CheckBelow(tasks[t].pointer).ok()) damaged = true;
      }
      walk.path_.clear();
    };
    std::vector<std::unique_ptr<PageWalk>> checkers;
    std::vector<std::thread> threads;
    for (int k = 1; k < kCheckThreads; ++k) {
      checkers.push_back(Checker());
      PageWalk* walk = checkers.back().get();
      threads.push_back(base::StartQuietThread([&check, walk] { check(*walk); }));
    }
    check(*this);
    for (std::thread& thread : threads) thread.join();
    return !damaged;
  }

  static constexpr uint64_t kPage = std::tuple_size_v<decltype(Level::page)>;

  // Reads the header page into `head`; Corruption when the file is shorter than two pages.
  Status ReadHeaderPage(unsigned char* head) {
    if (file_->size() < 2 * kPage || !file_->ReadAt(0, kPage, head)) {
      return Status::Corruption(file_->name(), "index shorter than two pages");
    }
    return Status::Ok();
  }

  // Begins a walk: an empty path and no page entered yet.
  void Restart() {
    path_.clear();
    path_.reserve(kMaxDepth);
    entered_->Reset(file_->size() / kPage + 1);
  }

  // Reads the page at byte `offset`, which the caller has checked to be a page of the file, onto
  // the path. Corruption when the path is as deep as a tree may be, or the page was entered
  // before in this walk (a tree reaches each page once: a loop or a shared page otherwise).
  Status Enter(uint64_t offset) {
    if (static_cast<int>(path_.size()) >= kMaxDepth) {
      return Status::Corruption(file_->name(), "index tree more than " + std::to_string(kMaxDepth) +
                                                   " pages deep at the page at offset " +
                                                   std::to_string(offset));
    }
    if (!entered_->Insert(offset / kPage)) {
      return Status::Corruption(file_->name(), "index page at offset " + std::to_string(offset) +
                                                   " reached twice, from " + Here());
    }
    path_.emplace_back();
    path_.back().offset = offset;
    unsigned char* page = path_.back().page.data();
    const bool read = file_->mapped() ? file_->CopyMapped(offset, kPage, page)
                                      : file_->ReadAt(offset, kPage, page);
    if (!read) {
      return Status::Corruption(file_->name(),
                                "index page at offset " + std::to_string(offset) + " unreadable");
    }
    return Status::Ok();
  }

  // Where the page being checked was named: "the header" for the root, otherwise the page on top
  // of the path.
  std::string Here() const {
    return path_.empty() ? std::string("the header")
                         : "the page at offset " + std::to_string(path_.back().offset);
  }

  // Checks the page that `pointer` names (a pointer as the format stores it) and puts it on the
  // path.
  virtual Status Push(uint64_t pointer) = 0;
  // Puts the page that `pointer` names on the path, and its first children down to a leaf.
  virtual Status Descend(uint64_t pointer) = 0;
  // The children of a page on the path, as pointers in the format's form (0 for none there).
  virtual uint32_t ChildCount(const Level& level) const = 0;
  virtual uint64_t ChildAt(const Level& level, uint32_t i) const = 0;

  std::shared_ptr<files::ReadFile> file_;
  std::string expression_;
  uint64_t root_ = 0;  // the root page's pointer, from the header
  std::vector<Level> path_;

 private:
  std::shared_ptr<PageSet> entered_ = std::make_shared<PageSet>();
};

// Makes a cursor of kind `Cursor` over `file`, reads its header and starts the walk.
template <typename Cursor>
Status OpenCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor) {
  // A walk reads its pages at random places of the file: from a mapping when there is one. The
  // check reads every page: the mapping's page tables are filled first, by as many threads.
  file->Map();
  file->FillMapping(Cursor::kCheckThreads);
  auto opened = std::make_unique<Cursor>(std::move(file));
  Status s = opened->ReadHeader();
  if (s.ok()) s = opened->CheckTree();
  if (s.ok()) s = opened->First();
  if (!s.ok()) return s;
  *cursor = std::move(opened);
  return Status::Ok();
}

// The key expression from a NUL-terminated field of at most `size` bytes, trailing blanks
// removed; empty when there is no NUL inside it.
std::string KeyExpression(const unsigned char* bytes, size_t size);

}  // namespace table
