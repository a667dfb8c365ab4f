// One walk of an index in its key order (ascending, or descending for a descending tag), record
// numbers only (keys are never compared for ordering). A cursor holds the pages of its current
// path, at most kMaxDepth of them, and one bit per page of the file to refuse a page met twice, so
// a damaged tree can neither loop nor grow memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/file_system.h"
#include "runtime/table/index_tag.h"
#include "runtime/table/status.h"

namespace table {

class IndexCursor {
 public:
  static constexpr int kMaxDepth = 64;

  virtual ~IndexCursor() = default;
  virtual const std::string& key_expression() const = 0;
  // The condition of the records the index holds (a FOR clause), or "" when it holds all.
  virtual const std::string& for_expression() const {
    static const std::string none;
    return none;
  }
  // The index file.
  virtual const files::ReadFile& file() const = 0;
  // Starts the walk over again at the first key of its order.
  virtual Status First() = 0;
  // The record number of the next entry in key order, as the index holds it (the table checks
  // it against its records), or *at_end once there is none. Corruption names the index file.
  virtual Status Next(uint32_t* recno, bool* at_end) = 0;
};

// Read and check the header of an opened index file and position the walk on its first entry.
Status OpenNtxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor);
Status OpenNdxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor);
// The FoxPro and dBASE IV indexes are checked whole before the walk starts. `tag` names the tag
// of a compound file (blank: its only tag); TagNotFound when the file holds no such tag.
Status OpenIdxCursor(std::unique_ptr<files::ReadFile> file, std::unique_ptr<IndexCursor>* cursor);
Status OpenCdxCursor(std::unique_ptr<files::ReadFile> file, std::string_view tag,
                     std::unique_ptr<IndexCursor>* cursor);
Status OpenMdxCursor(std::unique_ptr<files::ReadFile> file, std::string_view tag,
                     std::unique_ptr<IndexCursor>* cursor);
// The tags of a compound file, in the order the file keeps them, their headers checked.
Status ReadCdxTags(std::unique_ptr<files::ReadFile> file, std::vector<IndexTag>* tags);
Status ReadMdxTags(std::unique_ptr<files::ReadFile> file, std::vector<IndexTag>* tags);

}  // namespace table
