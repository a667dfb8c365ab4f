// The .DBF side of a table: the header and field descriptors checked at open, for every dialect
// of the dBASE family the program reads, and the records read by number, through a large buffer
// when they are visited in record-number order.
//
// Header (32 bytes): version u8 @0, record count u32 @4, header length u16 @8 (also the offset
// of record 1), record length u16 @10, encryption flag u8 @15 (dBASE IV), language driver u8 @29.
// Field descriptors of 32 bytes follow from offset 32 (name @0..10, type @11, length @16,
// decimals @17, flags @18 in Visual FoxPro), ended by 0x0D (0x0A from some writers) or by a header
// length that leaves no room for another; Visual FoxPro keeps 263 more bytes (a back-link) before
// the records, counted in the header length. A longer header is padding, unless the file's size
// says the records start where the descriptors end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/file_system.h"
#include "runtime/table/status.h"
#include "runtime/table/table.h"

namespace table {

// The member of the family that wrote a table, as its version byte says.
enum class Dialect { kDbase3, kDbase4, kDbase5, kFoxBase, kFoxPro, kVisualFoxPro };

// The memo file that the memo fields point into, as the version byte names it.
enum class MemoKind {
  kNone,    // no memo field to print
  kDbt,     // .DBT (dBASE III blocks, or dBASE IV blocks)
  kDbase4,  // .DBT with dBASE IV blocks
  kFpt,     // .FPT (FoxPro, Visual FoxPro)
};

struct DbfHeader {
  uint8_t version = 0;
  Dialect dialect = Dialect::kDbase3;
  uint32_t record_count = 0;  // as the header says
  uint32_t records_held = 0;  // records the file holds whole: at most record_count
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t language_driver = 0;
  // The fields the program lists and prints, in table order. Binary and system fields (G, P, W,
  // Q, B outside Visual FoxPro, _NullFlags) are not among them; their bytes are still counted in
  // the offsets of the fields after them.
  std::vector<Field> fields;
  // Every descriptor's name, the hidden fields' too: the names an index key may use.
  std::vector<std::string> all_names;
  MemoKind memo = MemoKind::kNone;
  bool binary_memo_pointers = false;  // Visual FoxPro: a memo field holds a u32 block number
};

// Reads and checks the header and the descriptors of `file`. Corruption or Unsupported names the
// file and says what is wrong in words.
Status ReadDbfHeader(const files::ReadFile& file, DbfHeader* header);

// Records of an open table by number, each `record_length` bytes (deletion flag first).
class RecordReader {
 public:
  static constexpr size_t kChunkBytes = 256 * 1024;

  void Reset(const files::ReadFile* file, const DbfHeader& header);
  // Points `*record` at record `recno` (1..records held), reading the records after it into the
  // buffer too, for a walk in record-number order (index order reads its records in batches of
  // its own). The bytes stay valid until the next call. False when the file no longer holds the
  // record (it was cut short while open).
  bool Read(uint32_t recno, const unsigned char** record);

 private:
  const files::ReadFile* file_ = nullptr;
  uint64_t header_length_ = 0;
  size_t record_length_ = 0;
  uint32_t records_ = 0;
  std::vector<unsigned char> buffer_;
  uint32_t first_ = 0;  // record number of the buffer's first record; 0 when it holds none
  uint32_t held_ = 0;   // records in the buffer
};

}  // namespace table
