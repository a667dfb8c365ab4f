// Index files by kind: the kind a file's extension tells, finding the file an operator names, and
// opening it by one of its tags.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/file_system.h"
#include "runtime/table/index_cursor.h"
#include "runtime/table/index_tag.h"
#include "runtime/table/table.h"

namespace table {

// The kind that the extension of `name` names (NTX, NDX, IDX, CDX, MDX in any case); nothing
// for any other extension, or none.
std::optional<IndexKind> IndexKindOfName(std::string_view name);

// Finds the index `typed` names (blanks around it not counting) in `fs`, as the directory spells
// it, and its kind. A name with an extension names that file, of the kind its extension tells
// (an extension of no index kind: the build's own kind). A name without one is looked for with
// the build's own extension first, then .IDX, .CDX and .MDX. OpenError (ENOENT) naming the file
// looked for first when there is none.
Status FindIndexFile(files::FileSystem& fs, IndexKind build_kind, std::string_view typed,
                     std::string* found, IndexKind* kind);

// Opens the index `file` of kind `kind` by its tag `tag` (blank: the only one; a file of one
// index takes no name and ignores one given).
Status OpenIndexCursor(IndexKind kind, std::unique_ptr<files::ReadFile> file, std::string_view tag,
                       std::unique_ptr<IndexCursor>* cursor);
// The tags of the index `file` of kind `kind`: one, unnamed, for a file of one index.
Status ReadIndexTags(IndexKind kind, std::unique_ptr<files::ReadFile> file,
                     std::vector<IndexTag>* tags);

}  // namespace table
