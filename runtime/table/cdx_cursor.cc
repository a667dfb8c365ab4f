// FoxPro compound index (.CDX): several compact indexes (tags) in one file. The file starts with a
// compact header whose tree is the tag directory: its keys are the tag names (upper case, blank
// padded), and the "record number" of each entry is the offset of that tag's own 1024-byte
// compact header. Each tag is then a compact index like a compact .IDX (fox_tree.h).
#include <memory>

#include "runtime/base/text.h"
#include "runtime/table/fox_tree.h"
#include "runtime/table/index_cursor.h"

namespace table {
namespace {

struct CdxTag {
  IndexTag tag;
  uint64_t header = 0;
};

// Walks the tag directory (checked whole), then reads and checks the header of every tag it
// names. The file is handed back in *file.
Status ReadDirectory(std::unique_ptr<files::ReadFile>* file, std::vector<CdxTag>* tags) {
  FoxTree directory(std::move(*file));
  Status s = directory.ReadCompactHeader(0, true);
  if (s.ok() && !(directory.options() & kFoxCompound)) {
    s = Status::Corruption(directory.file().name(), "not a compound index (no tag directory)");
  }
  if (s.ok()) s = directory.CheckAndStart();
  std::string name;
  for (bool end = false; s.ok();) {
    uint32_t header = 0;
    s = directory.NextEntry(&header, &name, &end);
    if (!s.ok() || end) break;
    CdxTag entry;
    entry.tag.name = std::string(base::TrimRight(name));
    entry.header = header;
    tags->push_back(entry);
  }
  FoxTree reader(directory.TakeFile());
  for (size_t i = 0; s.ok() && i < tags->size(); ++i) {
    CdxTag& entry = (*tags)[i];
    // Every tag header lies on the node grid, past the file's own header.
    if (entry.header % 512 != 0 || entry.header < 1024) {
      s = Status::Corruption(reader.file().name(),
                             "the header of tag " + entry.tag.name + " at offset " +
                                 std::to_string(entry.header) + " lies off the node grid");
      break;
    }
    s = reader.ReadCompactHeader(entry.header, false);
    if (!s.ok()) break;
    const std::string name = entry.tag.name;
    entry.tag = reader.tag();
    entry.tag.name = name;
  }
  *file = reader.TakeFile();
  return s;
}

}  // namespace

Status ReadCdxTags(std::unique_ptr<files::ReadFile> file, std::vector<IndexTag>* tags) {
  std::vector<CdxTag> found;
  Status s = ReadDirectory(&file, &found);
  if (!s.ok()) return s;
  for (const CdxTag& entry : found) tags->push_back(entry.tag);
  return Status::Ok();
}

Status OpenCdxCursor(std::unique_ptr<files::ReadFile> file, std::string_view tag,
                     std::unique_ptr<IndexCursor>* cursor) {
  file->Map();
  std::vector<CdxTag> found;
  Status s = ReadDirectory(&file, &found);
  if (!s.ok()) return s;
  std::vector<IndexTag> tags;
  for (const CdxTag& entry : found) tags.push_back(entry.tag);
  size_t chosen = 0;
  s = ChooseTag(file->name(), tags, tag, &chosen);
  if (!s.ok()) return s;
  auto tree = std::make_unique<FoxTree>(std::move(file));
  s = tree->ReadCompactHeader(found[chosen].header, false);
  if (s.ok()) s = tree->CheckAndStart();
  if (!s.ok()) return s;
  *cursor = std::move(tree);
  return Status::Ok();
}

}  // namespace table
