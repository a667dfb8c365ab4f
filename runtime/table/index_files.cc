// Index files by kind: finding them, opening them by tag, listing their tags.
#include "runtime/table/index_files.h"

#include <cerrno>

#include "runtime/base/text.h"
#include "runtime/table/file_names.h"
#include "runtime/table/fox_tree.h"

namespace table {
namespace {

// Resolves a typed index name to a file and its kind, then opens that file as a cursor or lists
// its tags. FindIndexFile yields the name and kind, and the same kind then steers OpenIndexCursor
// or ReadIndexTags, which take ownership of the opened file. ChooseTag picks a position in a tag
// list already read. Nothing is kept between calls.
constexpr IndexKind kAllKinds[] = {IndexKind::kNtx, IndexKind::kNdx, IndexKind::kIdx,
                                   IndexKind::kCdx, IndexKind::kMdx};
// Looked for, after the build's own kind, for a name without extension.
constexpr IndexKind kOtherKinds[] = {IndexKind::kIdx, IndexKind::kCdx, IndexKind::kMdx};

std::string WithExtension(std::string_view typed, IndexKind kind) {
  std::string extension(".");
  extension += IndexExtension(kind);
  return FormFileName(typed, extension);
}

}  // namespace

std::optional<IndexKind> IndexKindOfName(std::string_view name) {
  name = base::Trim(name);
  size_t dot = name.rfind('.');
  // `dot` may be npos up to here; it is used only once HasExtension has accepted the name.
  if (!HasExtension(name)) return std::nullopt;
  std::string_view extension = name.substr(dot + 1);
  for (IndexKind kind : kAllKinds) {
    if (base::EqualNoCase(extension, IndexExtension(kind))) return kind;
  }
  return std::nullopt;
}

// Names come grouped by kind, IDX then CDX then MDX, and within a kind in the order List gives
// them. NTX and NDX files are left out.
std::vector<std::string> OtherIndexFiles(files::FileSystem& fs) {
  std::vector<std::string> names;
  for (IndexKind kind : kOtherKinds) {
    for (std::string& name : fs.List("*." + std::string(IndexExtension(kind)))) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

Status FindIndexFile(files::FileSystem& fs, IndexKind build_kind, std::string_view typed,
                     std::string* found, IndexKind* kind) {
  // Order is preference. With build kind kNtx and no extension typed, NTX is tried first, then
  // IDX, CDX, MDX; a plain NDX file is not tried.
  std::vector<std::pair<std::string, IndexKind>> candidates;
  if (HasExtension(typed)) {
    std::string formed = FormFileName(typed, "");
    candidates.push_back({formed, IndexKindOfName(formed).value_or(build_kind)});
  } else {
    candidates.push_back({WithExtension(typed, build_kind), build_kind});
    for (IndexKind other : kOtherKinds) candidates.push_back({WithExtension(typed, other), other});
  }
  // The first name present wins, so an IDX hides a CDX of the same base name. `found` and `kind`
  // are written only on a hit.
  for (const auto& [name, candidate_kind] : candidates) {
    if (std::optional<std::string> spelled = fs.Find(name)) {
      *found = *spelled;
      *kind = candidate_kind;
      return Status::Ok();
    }
  }
  // Both branches above push at least one candidate, so front() exists.
  return Status::OpenError(candidates.front().first, ENOENT);
}

Status OpenIndexCursor(IndexKind kind, std::unique_ptr<files::ReadFile> file, std::string_view tag,
                       std::unique_ptr<IndexCursor>* cursor) {
  switch (kind) {
    case IndexKind::kNtx:
      return OpenNtxCursor(std::move(file), cursor);
    case IndexKind::kNdx:
      return OpenNdxCursor(std::move(file), cursor);
    case IndexKind::kIdx:
      return OpenIdxCursor(std::move(file), cursor);
    case IndexKind::kCdx:
      return OpenCdxCursor(std::move(file), tag, cursor);
    case IndexKind::kMdx:
      return OpenMdxCursor(std::move(file), tag, cursor);
  }
  // Reached only by a value outside the enumerators. Each case returns after moving `file`, so it
  // is still owned here and can give its name.
  return Status::Unsupported(file->name(), "unknown index kind");
}

Status ReadIndexTags(IndexKind kind, std::unique_ptr<files::ReadFile> file,
                     std::vector<IndexTag>* tags) {
  tags->clear();
  switch (kind) {
    case IndexKind::kCdx:
      return ReadCdxTags(std::move(file), tags);
    case IndexKind::kMdx:
      return ReadMdxTags(std::move(file), tags);
    case IndexKind::kIdx: {
      IndexTag tag;
      Status s = ReadIdxTag(std::move(file), &tag);
      if (s.ok()) tags->push_back(tag);
      return s;
    }
    // Neither kind has a tag reader here: the cursor is opened just for its key expression, and
    // closing it is left to the end of the function.
    case IndexKind::kNtx:
    case IndexKind::kNdx:
      break;
  }
  std::unique_ptr<IndexCursor> cursor;
  Status s = OpenIndexCursor(kind, std::move(file), "", &cursor);
  if (!s.ok()) return s;
  IndexTag tag;
  tag.key_expression = cursor->key_expression();
  tags->push_back(tag);
  return Status::Ok();
}

Status ChooseTag(const std::string& file, const std::vector<IndexTag>& tags,
                 std::string_view wanted, size_t* chosen) {
  wanted = base::Trim(wanted);
  if (wanted.empty()) {
    // A blank name needs exactly one tag; none, or two and more, is TagNotFound.
    if (tags.size() != 1) return Status::TagNotFound(file, "");
    *chosen = 0;
    return Status::Ok();
  }
  // The first match wins. With tags NAME and CITY, " city " is trimmed and gives 1.
  for (size_t i = 0; i < tags.size(); ++i) {
    if (base::EqualNoCase(tags[i].name, wanted)) {
      *chosen = i;
      return Status::Ok();
    }
  }
  return Status::TagNotFound(file, std::string(wanted));
}

}  // namespace table
