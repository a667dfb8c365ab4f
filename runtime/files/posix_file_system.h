// The real file system: the files of one directory of the machine (the current directory for the
// program), read with pread, mapped with mmap, replaced through a temporary file and a rename.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/files/file_system.h"

namespace files {

class ReadAhead;

class PosixFileSystem : public FileSystem {
 public:
  // The files of `directory`; names are shown and opened relative to it.
  explicit PosixFileSystem(std::string directory = ".");
  ~PosixFileSystem() override;

  int Open(const std::string& name, std::unique_ptr<ReadFile>* file) override;
  int Replace(const std::string& name, std::string_view content) override;
  void ReadIn(const std::vector<std::string>& names) override;

 protected:
  bool IsPlainFile(const std::string& name) override;
  void EachName(const std::function<bool(const std::string&)>& visit) override;

 private:
  // A file being read in ahead of its open, known by its device and inode: a file opened while
  // it comes in (by any name) shares the reading, and its mapping waits for it.
  struct AheadOfOpen {
    dev_t device;
    ino_t inode;
    std::shared_ptr<ReadAhead> reading;
  };

  std::string PathOf(const std::string& name) const;

  std::string directory_;
  std::vector<AheadOfOpen> ahead_of_open_;
};

}  // namespace files
