// The real file system: the files of one directory of the machine (the current directory for the
// program), read with pread, mapped with mmap, replaced through a temporary file and a rename.
#pragma once

#include <string>

#include "runtime/files/file_system.h"

namespace files {

class PosixFileSystem : public FileSystem {
 public:
  // The files of `directory`; names are shown and opened relative to it.
  explicit PosixFileSystem(std::string directory = ".");

  int Open(const std::string& name, std::unique_ptr<ReadFile>* file) override;
  int Replace(const std::string& name, std::string_view content) override;

 protected:
  bool IsPlainFile(const std::string& name) override;
  void EachName(const std::function<bool(const std::string&)>& visit) override;

 private:
  std::string PathOf(const std::string& name) const;

  std::string directory_;
};

}  // namespace files
