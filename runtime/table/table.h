// The table engine: one open table of the dBASE family (.DBF with its .DBT or .FPT memo file),
// read-only, optionally in the order of one index (.NTX or .NDX, the program's own kind, or a
// FoxPro .IDX or .CDX or a dBASE IV .MDX, by one of its tags). The program's
// own memory stays constant whatever the size of the table: records are read as they are
// visited, and an index walk holds only the pages on its current path (and one bit per record,
// so that no record is given twice). In index order the records are read through a read-only
// mapping of the table, whose pages are the page cache's (they count as resident while mapped,
// never as the program's own memory).
//
// Damage confined to records and memos does not stop a walk: a record the file does not hold, an
// index entry naming no record of the table (or one named before), a memo that cannot be read
// are passed over (the memo reads as empty), and the damage log says what and where. Damage to a
// file's structure (its header, descriptors, index pages) is a Corruption status.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/file_system.h"
#include "runtime/table/damage.h"
#include "runtime/table/index_tag.h"
#include "runtime/table/status.h"

namespace table {

// A program is of the kind of index it reads by default (kNtx for zep, kNdx for zepi); it reads
// the others when their extension names them, and the FoxPro and dBASE IV ones when looked for.
enum class IndexKind { kNtx, kNdx, kIdx, kCdx, kMdx };

// "NTX", "NDX", "IDX", "CDX" or "MDX": the index files' extension, without its dot.
std::string_view IndexExtension(IndexKind kind);

// The FoxPro and dBASE IV index files of `fs` (*.IDX, then *.CDX, then *.MDX, letters in any case),
// each kind in directory order, spelled as the directory holds them.
std::vector<std::string> OtherIndexFiles(files::FileSystem& fs);

struct Field {
  std::string name;  // upper case, at most 10 characters
  // As the program prints it: 'C' (also for a type letter no dialect defines), 'N' (F too),
  // 'D', 'L', 'M' (a memo of any dialect), and Visual FoxPro's 'I', 'Y', 'B' (a double), 'T', 'V'.
  char type = 'C';
  int length = 0;
  int decimals = 0;
  int offset = 0;  // of the field's first byte within the record (the deletion flag is byte 0)
};

// One field value of the current record. `text` holds the stored bytes: for C the field's bytes,
// for N the stored digits, for D the stored YYYYMMDD text, for L the one stored byte, for the
// binary types their bytes, for M the memo text (up to its end mark in a .DBT, its stated length
// in a .FPT). The view stays valid until the table moves or reads another memo.
struct Value {
  char type = 'C';
  std::string_view text;
  const Field* field = nullptr;
};

class Table {
 public:
  // Tables, memo files and indexes are the files of `fs`, which outlives the table.
  Table(IndexKind kind, files::FileSystem& fs);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  IndexKind index_kind() const { return kind_; }

  // Opens `name` (".DBF" implied, the file-name rules of file_names.h) read-only, with `index_name`
  // as the controlling index when it is not blank, read by its tag `tag` (blank: its only tag; a
  // file of one index ignores the tag). An index name with an extension names that file (and its
  // kind); one without is looked for with the program's own extension first, then .IDX, .CDX and
  // .MDX. Any open table is closed first. On success the table stands on the first record of its
  // order (past the end when there is none).
  // Errors: OpenError naming the file that failed (table, memo file or index) with its errno;
  // TagNotFound (an OpenError of the index) for a tag the index does not hold; Corruption when a
  // file is not a valid file of its kind; Unsupported for a table in a layout the program does
  // not read (dBASE 7, an encrypted table).
  Status Open(std::string_view name, std::string_view index_name, std::string_view tag = "");
  void Close();
  bool IsOpen() const;
  // Starts reading into memory, on helper threads, the files that Open(name, index_name) reads
  // whole before its first record: in index order the table, its memo file and the index; none
  // in record order, whose reads keep ahead of the disk as they go. For the time an operator
  // still answers before the open. Replaces any such reading asked for before; files that cannot
  // be found or read are passed over quietly (Open says what is wrong with them). Open ends the
  // readings of the files it did not open.
  void ReadInAhead(std::string_view name, std::string_view index_name);

  // Records marked deleted are passed over by every positioning when this is on (the default).
  void SetDeletedHidden(bool hidden);

  uint32_t RecordCount() const;         // as the header says, deleted records included; 0 closed
  uint8_t LanguageDriver() const;       // header byte 29 (names a code page); 0 when closed
  const std::string& IndexKey() const;  // key expression of the controlling index, or ""
  const std::string& IndexFor() const;  // its FOR condition (the records it holds), or ""
  // The tags of the index `index_name` (found as Open finds it), for choosing one before the
  // table is opened: one, unnamed, for a file of one index. Errors as Open's for the index.
  Status IndexTags(std::string_view index_name, std::vector<IndexTag>* tags);
  // The fields the program lists and prints (binary and system fields are not among them).
  int FieldCount() const;              // 0 when closed
  std::string FieldName(int n) const;  // n from 1; "" outside 1..FieldCount()
  // Places the names in table order into the entries of `out` from the first, as many as it
  // holds; returns how many.
  int FieldNames(std::vector<std::optional<std::string>>& out) const;
  const std::vector<Field>& fields() const;
  // Field number (from 1) of `name` (compared without regard to case, trailing blanks not
  // counting); 0 when there is none. Duplicate names: the first wins.
  int FieldNumber(std::string_view name) const;
  // The type letter of the named field, or 0 when the table has no such field.
  char FieldType(std::string_view name) const;

  bool Eof() const;
  uint32_t RecordNumber() const;  // of the current record; 0 past the end
  // Moves to the next record of the current order. Corruption when the index turns out damaged
  // while it is read.
  Status Skip();
  // The value of field n (from 1) in the current record; past the end, the blank record (and an
  // empty memo). A memo that cannot be read is empty, and noted in damage().
  Status GetValue(int n, Value* out);
  // What was passed over so far, in the order it was met.
  const std::vector<Damage>& damage() const;
  // The value of a field that is not a memo, in the current record, without a check: `field` is
  // one of fields(). For a field read for every record of a report.
  // The byte a memo field of the open table is filled with when its record has no memo: a blank,
  // or a zero in a binary block number. A field of nothing else reads as an empty memo with
  // nothing to note, as GetValue would give it.
  char NoMemoByte() const;
  // The current record's bytes as stored, the deletion flag first (a field's at its offset): for
  // reading every field of a record line in one go.
  const char* StoredRecord() const { return reinterpret_cast<const char*>(current_); }
  Value StoredValue(const Field& field) const {
    return {field.type,
            std::string_view(reinterpret_cast<const char*>(current_) + field.offset,
                             static_cast<size_t>(field.length)),
            &field};
  }

 private:
  class Impl;
  IndexKind kind_;
  std::unique_ptr<Impl> impl_;
  const unsigned char* current_ = nullptr;  // the current record's bytes, kept by the engine
};

}  // namespace table
