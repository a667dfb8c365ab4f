// The files of the program's working directory, behind one interface: a real side on POSIX
// (posix_file_system.h) and an in-memory side for tests and fuzzers (memory_file_system.h).
// Names are matched without regard to case (the exact spelling first); only plain files that are
// not hidden count; a name holding '/' or NUL names no file of the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace files {

// A file opened read-only, read by position.
class ReadFile {
 public:
  virtual ~ReadFile() = default;

  // The name as it was opened.
  virtual const std::string& name() const = 0;
  // The size when it was opened.
  virtual uint64_t size() const = 0;
  // Reads up to `length` bytes at `offset` into `out`; returns how many were read (0 at or past
  // the end, or when reading fails).
  virtual size_t ReadSome(uint64_t offset, size_t length, void* out) const = 0;
  // Reads exactly `length` bytes at `offset`; false when the file does not hold them all.
  bool ReadAt(uint64_t offset, size_t length, void* out) const {
    if (offset > size() || size() - offset < length) return false;
    return ReadSome(offset, length, out) == length;
  }

  // Maps the whole file read-only, for reads at random places that would otherwise cost one
  // system call each; false when it cannot be mapped (reads then go through ReadSome).
  virtual bool Map() = 0;
  virtual bool mapped() const = 0;
  // Copies `length` bytes at `offset` from the mapping; false when the file does not hold them,
  // also when it was cut short after it was opened (never a crash).
  virtual bool CopyMapped(uint64_t offset, size_t length, void* out) const = 0;
  // Copies `count` pieces of `length` bytes from the mapping, the i-th at `offsets[i]` into
  // `out[i]`: what as many CopyMapped calls copy, made at once, which is far faster for pieces at
  // random places. False when any of them failed (each is then copied on its own, to know which).
  virtual bool CopyMappedPieces(const uint64_t* offsets, unsigned char* const* out, size_t count,
                                size_t length) const {
    bool all = true;
    for (size_t i = 0; i < count; ++i) all = CopyMapped(offsets[i], length, out[i]) && all;
    return all;
  }
  // Asks for `length` bytes at `offset` of the mapping to be fetched into the processor's cache,
  // for a CopyMapped soon after; nothing when the file is not mapped. Never faults.
  virtual void Prefetch(uint64_t /*offset*/, size_t /*length*/) const {}
  // Fills the mapping's page tables now, `threads` threads a share each, when the file is mapped
  // (and so was in the page cache, or read in, at the mapping) and fits in half of the memory:
  // reads at random places then find their pages mapped instead of faulting them in a few at a
  // time. Nothing otherwise, or when the system cannot.
  virtual void FillMapping(int /*threads*/) const {}
  // Ends a FillMapping under way on another thread as soon as it can: a file still being read in
  // is read no further, and is not filled. For an open that fails while its files are filled.
  virtual void EndFill() const {}
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the plain file `name` read-only. Returns 0, or the errno of the failure (EISDIR or
  // EINVAL when it is not a plain file).
  virtual int Open(const std::string& name, std::unique_ptr<ReadFile>* file) = 0;

  // Replaces the file `name` with `content` as one step: a failure (a full disk) leaves the old
  // file as it was, and no partial file is left behind. An existing file that may not be written
  // is refused. Returns 0, or the errno of the failure.
  virtual int Replace(const std::string& name, std::string_view content) = 0;

  // Starts reading the files `names` (as the directory spells them) into memory, on helper
  // threads, for an open of them soon after that will read them whole: a file opened while it
  // comes in waits only for the rest when it is filled (ReadFile::FillMapping). Files already in
  // memory, or larger than half of it, are left alone. Ends the reading of every file named
  // before and not now (ReadIn({}) ends them all); a file opened meanwhile keeps its own going.
  // What any read of a file gives is unchanged, only how soon. Nothing where there is no page
  // cache to fill (the in-memory side).
  virtual void ReadIn(const std::vector<std::string>& /*names*/) {}

  // The directory's spelling of the plain, non-hidden file `name`: the exact spelling first,
  // then one that differs only in the case of ASCII letters; then, when names are shown (see
  // ShowNamesAs), one that shows as `name` shows, exactly and then in any case of ASCII letters;
  // nothing when there is none. Of several alike, the first in directory order.
  std::optional<std::string> Find(std::string_view name);

  // How the owner shows names to the operator, when it cannot show every character (a name of
  // characters the screen lacks, or of bytes that are not text): Find then also takes a name as
  // it is shown, so that whatever is shown can be typed.
  using NameShown = std::function<std::string(std::string_view name)>;
  void ShowNamesAs(NameShown shown) { shown_ = std::move(shown); }

  // The plain, non-hidden files whose names match `pattern` ('*' any rest, '?' any one
  // character, letters without regard to case), in directory order, spelled as the directory
  // holds them.
  std::vector<std::string> List(std::string_view pattern);

 protected:
  // True when `name` is a plain file (a link to one counts).
  virtual bool IsPlainFile(const std::string& name) = 0;
  // Calls `visit` with each entry name of the directory, in directory order, until it answers
  // false.
  virtual void EachName(const std::function<bool(const std::string&)>& visit) = 0;

 private:
  // The plain, non-hidden file that shows as `name` does, or nothing.
  std::optional<std::string> FindShown(std::string_view name);

  NameShown shown_;
};

// True when `name` matches `pattern` as FileSystem::List matches.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace files
