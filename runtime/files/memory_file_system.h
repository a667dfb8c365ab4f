// A directory in memory, for tests and fuzzers: files put in by name, kept in the order they were
// first put (the directory order), with a record of what the program opened and wrote, and
// failures that a test can ask for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/files/file_system.h"

namespace files {

class MemoryFileSystem : public FileSystem {
 public:
  // Puts a plain file (replacing any of that name; files opened before keep the old bytes).
  void Put(const std::string& name, std::string bytes);
  // Puts an entry that is not a plain file (a directory, say): listed, but never found or opened.
  void PutOther(const std::string& name);
  void Remove(const std::string& name);
  // Cuts the file `name` to `size` bytes in place, as another process may while it is open:
  // files opened before see it too.
  void Truncate(const std::string& name, size_t size);
  // The bytes of a plain file; nothing when there is none.
  std::optional<std::string> Get(const std::string& name) const;

  int Open(const std::string& name, std::unique_ptr<ReadFile>* file) override;
  int Replace(const std::string& name, std::string_view content) override;
  // Nothing to read in: it only notes the names.
  void ReadIn(const std::vector<std::string>& names) override { read_in.push_back(names); }

  // --- failures, set by the test
  int open_error = 0;     // the errno every Open fails with (0: none)
  int replace_error = 0;  // the errno every Replace fails with (0: none)

  // --- what happened
  std::vector<std::string> opened;                // every name Open was asked for, in order
  std::vector<std::string> replaced;              // every name Replace wrote, in order
  std::vector<std::vector<std::string>> read_in;  // every set of names ReadIn was given, in order

 protected:
  bool IsPlainFile(const std::string& name) override;
  void EachName(const std::function<bool(const std::string&)>& visit) override;

 private:
  struct Entry {
    std::shared_ptr<std::string> bytes;  // null for an entry that is not a plain file
  };
  std::vector<std::string> order_;
  std::map<std::string, Entry> entries_;
};

}  // namespace files
