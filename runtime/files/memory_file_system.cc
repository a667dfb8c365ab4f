// The in-memory directory: plain files as shared byte strings, so that an open file keeps the
// bytes it was opened with when the file is replaced, and sees a cut made in place.
#include "runtime/files/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace files {
namespace {

// Holds the same string as the directory entry, so a Truncate shows through bytes_, while size_
// stays at the length found on opening. Reads are therefore bounded by bytes_->size(), never by
// size_.
class MemoryReadFile : public ReadFile {
 public:
  // bytes_ is declared before size_ and so is initialized first; size_ must read the member, since
  // the parameter has been moved from by then.
  MemoryReadFile(std::shared_ptr<const std::string> bytes, std::string name)
      : bytes_(std::move(bytes)), size_(bytes_->size()), name_(std::move(name)) {}

  const std::string& name() const override { return name_; }
  uint64_t size() const override { return size_; }
  size_t ReadSome(uint64_t offset, size_t length, void* out) const override {
    // After a cut from 10 bytes to 4, reading 5 at offset 2 gives 2 bytes, and reading at offset 4
    // gives 0.
    if (offset >= bytes_->size()) return 0;
    size_t n = std::min<uint64_t>(length, bytes_->size() - offset);
    std::memcpy(out, bytes_->data() + offset, n);
    return n;
  }
  bool Map() override {
    mapped_ = true;
    return true;
  }
  bool mapped() const override { return mapped_; }
  bool CopyMapped(uint64_t offset, size_t length, void* out) const override {
    // Subtracting after the offset check avoids offset + length, which could wrap around for a
    // huge offset.
    if (!mapped_ || offset > bytes_->size() || bytes_->size() - offset < length) return false;
    std::memcpy(out, bytes_->data() + offset, length);
    return true;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  uint64_t size_;
  std::string name_;
  bool mapped_ = false;
};

}  // namespace

void MemoryFileSystem::Put(const std::string& name, std::string bytes) {
  if (entries_.find(name) == entries_.end()) order_.push_back(name);
  // A new string, not an assignment into the old one, which open files may still share.
  entries_[name] = Entry{std::make_shared<std::string>(std::move(bytes))};
}

void MemoryFileSystem::PutOther(const std::string& name) {
  if (entries_.find(name) == entries_.end()) order_.push_back(name);
  entries_[name] = Entry{nullptr};
}

// order_ and entries_ must hold the same names, so both drop it; a later Put adds the name at the
// end.
void MemoryFileSystem::Remove(const std::string& name) {
  entries_.erase(name);
  std::erase(order_, name);
}

void MemoryFileSystem::Truncate(const std::string& name, size_t size) {
  auto it = entries_.find(name);
  // Only ever shortens: a size at or above the current one changes nothing.
  if (it != entries_.end() && it->second.bytes && it->second.bytes->size() > size) {
    it->second.bytes->resize(size);
  }
}

std::optional<std::string> MemoryFileSystem::Get(const std::string& name) const {
  auto it = entries_.find(name);
  if (it == entries_.end() || !it->second.bytes) return std::nullopt;
  return *it->second.bytes;
}

int MemoryFileSystem::Open(const std::string& name, std::unique_ptr<ReadFile>* file) {
  // Noted before any check, so failed opens are recorded too.
  opened.push_back(name);
  if (open_error != 0) return open_error;
  auto it = entries_.find(name);
  if (it == entries_.end()) return ENOENT;
  if (!it->second.bytes) return EISDIR;
  *file = std::make_unique<MemoryReadFile>(it->second.bytes, name);
  return 0;
}

int MemoryFileSystem::Replace(const std::string& name, std::string_view content) {
  if (replace_error != 0) return replace_error;
  auto it = entries_.find(name);
  if (it != entries_.end() && !it->second.bytes) return EISDIR;
  // Reached only when nothing failed, so an error leaves the old bytes and the record untouched.
  Put(name, std::string(content));
  replaced.push_back(name);
  return 0;
}

bool MemoryFileSystem::IsPlainFile(const std::string& name) {
  auto it = entries_.find(name);
  return it != entries_.end() && it->second.bytes != nullptr;
}

void MemoryFileSystem::EachName(const std::function<bool(const std::string&)>& visit) {
  // `visit` must not add or remove names, which would invalidate this loop's iterators.
  for (const std::string& name : order_) {
    if (!visit(name)) break;
  }
}

}  // namespace files
