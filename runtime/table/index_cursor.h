// One walk of an index in ascending key order, record numbers only (keys are never compared).
// A cursor holds the pages of its current path, at most kMaxDepth of them, and one bit per page
// of the file to refuse a page met twice, so a damaged tree can neither loop nor grow memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/files/file_system.h"
#include "runtime/table/status.h"

namespace table {

class IndexCursor {
 public:
  static constexpr int kMaxDepth = 64;

  virtual ~IndexCursor() = default;
  virtual const std::string& key_expression() const = 0;
  // The index file.
  virtual const files::ReadFile& file() const = 0;
  // Starts the walk over again at the lowest key.
  virtual Status First() = 0;
  // The record number of the next entry in key order, as the index holds it (the table checks
  // it against its records), or *at_end once there is none. Corruption names the index file.
  virtual Status Next(uint32_t* recno, bool* at_end) = 0;
};

// Read and check the header of an opened index file and position the walk on its first entry.
Status OpenNtxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor);
Status OpenNdxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor);

}  // namespace table
