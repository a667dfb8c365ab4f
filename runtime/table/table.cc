// The table engine: opens a table with its memo file and index, keeps the current record, and
// moves through the records in record-number or index order, passing over deleted ones.
#include "runtime/table/table.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include "runtime/base/quiet_thread.h"
#include "runtime/base/text.h"
#include "runtime/table/byte_reader.h"
#include "runtime/table/dbf_reader.h"
#include "runtime/table/dbt_reader.h"
#include "runtime/table/file_names.h"
#include "runtime/table/index_batch.h"
#include "runtime/table/index_cursor.h"
#include "runtime/table/index_files.h"
#include "runtime/table/key_fields.h"
#include "runtime/table/memo_file.h"
#include "runtime/table/memo_pairing.h"

namespace table {
namespace {

// Opens `formed` as the directory spells it; a name the directory does not hold fails as a
// missing file would, and so does any name with a '/' (it names no file of this directory).
Status OpenByName(files::FileSystem& fs, const std::string& formed,
                  std::unique_ptr<files::ReadFile>* file) {
  std::optional<std::string> found = fs.Find(formed);
  if (!found) return Status::OpenError(formed, ENOENT);
  if (int error = fs.Open(*found, file); error != 0) return Status::OpenError(*found, error);
  return Status::Ok();
}

}  // namespace

std::string_view IndexExtension(IndexKind kind) {
  switch (kind) {
    case IndexKind::kNtx:
      return "NTX";
    case IndexKind::kNdx:
      return "NDX";
    case IndexKind::kIdx:
      return "IDX";
    case IndexKind::kCdx:
      return "CDX";
    case IndexKind::kMdx:
      return "MDX";
  }
  return "";
}

class Table::Impl {
 public:
  Impl(IndexKind kind, files::FileSystem& fs) : kind_(kind), fs_(fs) {}

  Status Open(std::string_view name, std::string_view index_name, std::string_view tag);
  void ReadInAhead(std::string_view name, std::string_view index_name);
  // Finds and opens the index file `index_name` names.
  Status OpenIndexFile(std::string_view index_name, std::unique_ptr<files::ReadFile>* file,
                       IndexKind* kind);
  void Close();
  Status Skip();
  Status GetValue(int n, Value* out);
  int FieldNumber(std::string_view name) const;

  // Moves to the first visible record at or after the one the order gives next, passing over the
  // records that cannot be read.
  Status Advance(bool first);
  // Index order: the next record number the index gives that names a record of the table not
  // given before, with its bytes (nullptr when the file no longer holds them); the others are
  // noted as damage. *at_end once there is none.
  Status NextFromIndex(uint32_t* recno, const unsigned char** record, bool* at_end);
  // Fills the page tables of the table's and memo file's mappings, before a batch walk.
  void FillMappings();
  // Index order: the batch that reads the records and memos ahead.
  void StartBatch(std::unique_ptr<IndexCursor> cursor);
  // Notes that record `recno` is one the file does not hold.
  void NotHeld(uint32_t recno, uint64_t count = 1);
  void SetEnd() {
    at_end_ = true;
    record_ = reinterpret_cast<const unsigned char*>(blank_.data());
  }

  IndexKind kind_;
  files::FileSystem& fs_;
  std::unique_ptr<files::ReadFile> dbf_;
  std::unique_ptr<MemoFile> memo_;
  DbfHeader header_;
  RecordReader records_;
  std::unique_ptr<IndexBatch> index_;
  std::vector<int> memo_slot_;  // per field: its place among the memo fields, or -1
  DamageLog damage_;
  std::string empty_key_;
  std::string blank_;            // the blank record shown past the end
  std::vector<int> name_slots_;  // open hash of field names to field numbers
  bool deleted_hidden_ = true;
  bool open_ = false;
  bool at_end_ = false;  // past the last record of the order
  uint32_t recno_ = 0;   // of the current record, or the last one visited
  const unsigned char* record_ = nullptr;
};

namespace {

// Field names are compared without regard to case, trailing blanks not counting.
uint32_t HashName(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : base::TrimRight(name)) {
    h = (h ^ static_cast<unsigned char>(base::AsciiUpper(c))) * 16777619u;
  }
  return h;
}

bool SameName(std::string_view stored, std::string_view asked) {
  return base::EqualNoCase(stored, base::TrimRight(asked));
}

// Memo damage of each rule is a kind of its own, so that the account gives each its records.
DamageKind MemoDamageKind(MemoRead read) {
  switch (read) {
    case MemoRead::kInHeader:
      return DamageKind::kMemoInHeader;
    case MemoRead::kNotAMemo:
      return DamageKind::kMemoNotAMemo;
    case MemoRead::kLength:
      return DamageKind::kMemoLength;
    default:
      return DamageKind::kMemoOutside;
  }
}

}  // namespace

Status Table::Impl::OpenIndexFile(std::string_view index_name,
                                  std::unique_ptr<files::ReadFile>* file, IndexKind* kind) {
  std::string found;
  Status s = FindIndexFile(fs_, kind_, index_name, &found, kind);
  if (!s.ok()) return s;
  if (int error = fs_.Open(found, file); error != 0) return Status::OpenError(found, error);
  return Status::Ok();
}

void Table::Impl::ReadInAhead(std::string_view name, std::string_view index_name) {
  std::vector<std::string> names;
  std::unique_ptr<files::ReadFile> dbf;
  DbfHeader header;
  std::string found;
  IndexKind kind = kind_;
  if (!base::IsBlank(index_name) && OpenByName(fs_, FormFileName(name, ".DBF"), &dbf).ok() &&
      ReadDbfHeader(*dbf, &header).ok() &&
      FindIndexFile(fs_, kind_, index_name, &found, &kind).ok()) {
    names.push_back(dbf->name());
    names.push_back(found);
    if (header.memo != MemoKind::kNone &&
        FindMemoFile(fs_, dbf->name(), header.memo, &found).ok()) {
      names.push_back(found);
    }
  }
  fs_.ReadIn(names);
}

Status Table::Impl::Open(std::string_view name, std::string_view index_name, std::string_view tag) {
  Status s = OpenByName(fs_, FormFileName(name, ".DBF"), &dbf_);
  if (!s.ok()) return s;
  s = ReadDbfHeader(*dbf_, &header_);
  if (!s.ok()) return s;
  if (header_.memo != MemoKind::kNone) {
    std::string memo;
    s = FindMemoFile(fs_, dbf_->name(), header_.memo, &memo);
    if (!s.ok()) return s;
    s = OpenMemoFile(fs_, memo, header_.memo, &memo_);
    if (!s.ok()) return s;
  }
  if (!base::IsBlank(index_name)) {
    std::unique_ptr<files::ReadFile> file;
    IndexKind kind = kind_;
    s = OpenIndexFile(index_name, &file, &kind);
    if (!s.ok()) return s;
    // In index order the records and memos are read at random places: through mappings, when
    // the system gives them, instead of one read each. Mapping a file not yet in memory reads
    // all of it in on helper threads: the three files come in side by side, and the index's
    // structure is checked as soon as the index is in.
    file->Map();
    dbf_->Map();
    if (memo_) memo_->Map();
    // The table's and the memo file's page tables are filled while the index is checked; an
    // index found damaged or made for another table ends the fills (and the files' reading in).
    std::thread fills = base::StartQuietThread([this] { FillMappings(); });
    struct EndFills {
      Impl& impl;
      std::thread& thread;
      ~EndFills() {
        if (!thread.joinable()) return;
        impl.dbf_->EndFill();
        if (impl.memo_) impl.memo_->EndFill();
        thread.join();
      }
    } end_fills{*this, fills};
    std::unique_ptr<IndexCursor> cursor;
    s = OpenIndexCursor(kind, std::move(file), tag, &cursor);
    if (!s.ok()) return s;
    // An index made for another table: its order is not this table's.
    s = CheckKeyFields(cursor->key_expression(), header_.all_names, dbf_->name(),
                       cursor->file().name());
    if (!s.ok()) return s;
    fills.join();
    StartBatch(std::move(cursor));
  }
  records_.Reset(dbf_.get(), header_);
  blank_.assign(header_.record_length, ' ');

  size_t slots = 16;
  while (slots < 2 * header_.fields.size()) slots *= 2;
  name_slots_.assign(slots, 0);
  for (size_t i = 0; i < header_.fields.size(); ++i) {
    size_t at = HashName(header_.fields[i].name) & (slots - 1);
    while (name_slots_[at] != 0) {
      if (header_.fields[name_slots_[at] - 1].name == header_.fields[i].name) break;
      at = (at + 1) & (slots - 1);
    }
    if (name_slots_[at] == 0) name_slots_[at] = static_cast<int>(i) + 1;  // the first one wins
  }
  open_ = true;
  return Advance(true);
}

void Table::Impl::FillMappings() {
  // The batch walk reads the table and the memo file at random places, and would fill the
  // mappings' page tables a few pages at each first touch, in its reader's way: they are filled
  // now instead, the table and the memo file side by side, each by several threads.
  constexpr int kThreadsEach = 4;
  std::thread table_fill = base::StartQuietThread([this] { dbf_->FillMapping(kThreadsEach); });
  if (memo_) memo_->FillMapping(kThreadsEach);
  table_fill.join();
}

void Table::Impl::StartBatch(std::unique_ptr<IndexCursor> cursor) {
  std::vector<MemoField> memo_fields;
  memo_slot_.assign(header_.fields.size(), -1);
  for (size_t i = 0; i < header_.fields.size(); ++i) {
    const Field& f = header_.fields[i];
    if (f.type != 'M') continue;
    memo_slot_[i] = static_cast<int>(memo_fields.size());
    memo_fields.push_back({static_cast<size_t>(f.offset), static_cast<size_t>(f.length),
                           header_.binary_memo_pointers});
  }
  const RecordLayout layout{header_.header_length, header_.record_length, header_.records_held};
  index_ = std::make_unique<IndexBatch>(std::move(cursor), *dbf_, layout, memo_.get(),
                                        std::move(memo_fields), deleted_hidden_);
}

void Table::Impl::Close() {
  open_ = false;
  index_.reset();
  memo_slot_.clear();
  memo_.reset();
  dbf_.reset();
  damage_.Clear();
  header_ = DbfHeader();
  blank_.clear();
  name_slots_.clear();
  recno_ = 0;
  at_end_ = false;
  record_ = nullptr;
}

void Table::Impl::NotHeld(uint32_t recno, uint64_t count) {
  damage_.Add(
      DamageKind::kRecordNotHeld, dbf_->name(), recno,
      [this] {
        if (header_.records_held < header_.record_count &&
            dbf_->size() <
                header_.header_length + uint64_t{header_.record_count} * header_.record_length) {
          return "record count " + std::to_string(header_.record_count) + " but the file holds " +
                 RecordsText(header_.records_held);
        }
        return std::string("the file was cut short while it was read");
      },
      count);
}

Status Table::Impl::NextFromIndex(uint32_t* recno, const unsigned char** record, bool* at_end) {
  for (;;) {
    uint32_t next = 0;
    bool again = false;
    Status s = index_->Next(&next, record, &again, at_end);
    if (!s.ok() || *at_end) return s;
    if (next < 1 || next > header_.record_count) {
      damage_.Add(DamageKind::kIndexEntryOutside, index_->cursor().file().name(), next, [&] {
        return "an entry names record " + std::to_string(next) + ", but the table has " +
               RecordsText(header_.record_count);
      });
      continue;
    }
    if (next > header_.records_held) {
      NotHeld(next);
      continue;
    }
    if (again) {
      damage_.Add(DamageKind::kIndexEntryAgain, index_->cursor().file().name(), next, [&] {
        return "record " + std::to_string(next) + " is named by more than one entry";
      });
      continue;
    }
    *recno = next;
    return Status::Ok();
  }
}

Status Table::Impl::Advance(bool first) {
  if (first) {
    recno_ = 0;
    at_end_ = false;
  }
  for (;;) {
    uint32_t next;
    bool held;
    if (index_ && index_->NextCopied(&next, &record_)) {
      held = true;  // an ordinary entry: a record of the file, named once
    } else if (index_) {
      bool at_end = false;
      Status s = NextFromIndex(&next, &record_, &at_end);
      if (!s.ok() || at_end) {
        SetEnd();
        return s;
      }
      held = record_ != nullptr;
    } else {
      if (recno_ >= header_.records_held) {
        // The records the header counts beyond the end of the file.
        if (recno_ < header_.record_count) {
          NotHeld(recno_ + 1, header_.record_count - recno_);
          recno_ = header_.record_count;
        }
        SetEnd();
        return Status::Ok();
      }
      next = recno_ + 1;
      held = records_.Read(next, &record_);
    }
    recno_ = next;
    if (!held) {
      NotHeld(next);  // the file was cut short while open
      continue;
    }
    if (!deleted_hidden_ || record_[0] != '*') return Status::Ok();
  }
}

Status Table::Impl::Skip() {
  if (!open_ || at_end_) return Status::Ok();
  return Advance(false);
}

int Table::Impl::FieldNumber(std::string_view name) const {
  if (name_slots_.empty()) return 0;
  size_t mask = name_slots_.size() - 1;
  for (size_t at = HashName(name) & mask; name_slots_[at] != 0; at = (at + 1) & mask) {
    int n = name_slots_[at];
    if (SameName(header_.fields[n - 1].name, name)) return n;
  }
  return 0;
}

Status Table::Impl::GetValue(int n, Value* out) {
  if (n < 1 || n > static_cast<int>(header_.fields.size()) || record_ == nullptr) {
    *out = Value();
    return Status::Ok();
  }
  const Field& f = header_.fields[n - 1];
  std::string_view bytes(reinterpret_cast<const char*>(record_) + f.offset,
                         static_cast<size_t>(f.length));
  out->type = f.type;
  out->field = &f;
  if (f.type != 'M') {
    out->text = bytes;
    return Status::Ok();
  }
  out->text = std::string_view();
  uint64_t block = 0;
  if (!MemoBlock(bytes, header_.binary_memo_pointers, &block)) {
    damage_.Add(DamageKind::kMemoPointer, dbf_->name(), recno_, [&] {
      return "memo field " + f.name + " of record " + std::to_string(recno_) +
             " holds no block number";
    });
    return Status::Ok();
  }
  if (block == 0 || !memo_) return Status::Ok();
  // In index order the memo was read with its record's batch, unless it did not fit.
  HeldMemo held;
  if (index_ && !at_end_ && index_->Memo(static_cast<size_t>(memo_slot_[n - 1]), &held)) {
    out->text = held.text;
    if (held.read != MemoRead::kOk) {
      damage_.Add(MemoDamageKind(held.read), memo_->file().name(), recno_,
                  [&] { return *held.rule; });
    }
    return Status::Ok();
  }
  std::string rule;
  MemoRead read =
      index_ ? index_->ReadMemo(block, &out->text, &rule) : memo_->Read(block, &out->text, &rule);
  if (read != MemoRead::kOk) {
    damage_.Add(MemoDamageKind(read), memo_->file().name(), recno_, [&] { return rule; });
  }
  return Status::Ok();
}

Table::Table(IndexKind kind, files::FileSystem& fs)
    : kind_(kind), impl_(std::make_unique<Impl>(kind, fs)) {}
Table::~Table() = default;

Status Table::Open(std::string_view name, std::string_view index_name, std::string_view tag) {
  Close();
  Status s = impl_->Open(name, index_name, tag);
  impl_->fs_.ReadIn({});  // a file opened keeps its own reading in going
  if (!s.ok()) Close();
  current_ = impl_->record_;
  return s;
}

void Table::ReadInAhead(std::string_view name, std::string_view index_name) {
  impl_->ReadInAhead(name, index_name);
}

void Table::Close() {
  impl_->Close();
  current_ = nullptr;
}
bool Table::IsOpen() const { return impl_->open_; }
void Table::SetDeletedHidden(bool hidden) { impl_->deleted_hidden_ = hidden; }
uint32_t Table::RecordCount() const { return impl_->open_ ? impl_->header_.record_count : 0; }
uint8_t Table::LanguageDriver() const { return impl_->open_ ? impl_->header_.language_driver : 0; }
const std::string& Table::IndexKey() const {
  return impl_->index_ ? impl_->index_->cursor().key_expression() : impl_->empty_key_;
}
const std::string& Table::IndexFor() const {
  return impl_->index_ ? impl_->index_->cursor().for_expression() : impl_->empty_key_;
}
Status Table::IndexTags(std::string_view index_name, std::vector<IndexTag>* tags) {
  tags->clear();
  std::unique_ptr<files::ReadFile> file;
  IndexKind kind = kind_;
  Status s = impl_->OpenIndexFile(index_name, &file, &kind);
  if (!s.ok()) return s;
  return ReadIndexTags(kind, std::move(file), tags);
}
int Table::FieldCount() const { return static_cast<int>(impl_->header_.fields.size()); }
std::string Table::FieldName(int n) const {
  if (n < 1 || n > FieldCount()) return "";
  return impl_->header_.fields[n - 1].name;
}
int Table::FieldNames(std::vector<std::optional<std::string>>& out) const {
  int placed = std::min<int>(FieldCount(), static_cast<int>(out.size()));
  for (int i = 0; i < placed; ++i) out[i] = impl_->header_.fields[i].name;
  return placed;
}
const std::vector<Field>& Table::fields() const { return impl_->header_.fields; }
char Table::NoMemoByte() const { return impl_->header_.binary_memo_pointers ? '\0' : ' '; }
int Table::FieldNumber(std::string_view name) const { return impl_->FieldNumber(name); }
char Table::FieldType(std::string_view name) const {
  int n = FieldNumber(name);
  return n == 0 ? 0 : impl_->header_.fields[n - 1].type;
}
bool Table::Eof() const { return !impl_->open_ || impl_->at_end_; }
uint32_t Table::RecordNumber() const { return Eof() ? 0 : impl_->recno_; }
Status Table::Skip() {
  Status s = impl_->Skip();
  current_ = impl_->record_;
  return s;
}
Status Table::GetValue(int n, Value* out) { return impl_->GetValue(n, out); }
const std::vector<Damage>& Table::damage() const { return impl_->damage_.entries(); }

}  // namespace table
