// The .DBF side of a table: the header and field descriptors checked at open, and the records
// read by number, through a large buffer when they are visited in record-number order.
//
// Header (32 bytes): version u8 @0, record count u32 @4, header length u16 @8 (also the offset
// of record 1), record length u16 @10, encryption flag u8 @15, language driver u8 @29. Field
// descriptors of 32 bytes follow from offset 32 (name @0..10, type @11, length @16, decimals @17),
// ended by 0x0D.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/file_system.h"
#include "runtime/table/status.h"
#include "runtime/table/table.h"

namespace table {

struct DbfHeader {
  uint8_t version = 0;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t language_driver = 0;  // byte 29: the code page the text is in, when recorded
  std::vector<Field> fields;
  bool has_memo = false;     // an M field is present
  bool dbase4_memo = false;  // the version byte says the memo file has dBASE IV blocks
};

// Reads and checks the header and the descriptors of `file`. Corruption names the file.
Status ReadDbfHeader(const files::ReadFile& file, DbfHeader* header);

// Records of an open table by number, each `record_length` bytes (deletion flag first).
class RecordReader {
 public:
  static constexpr size_t kChunkBytes = 256 * 1024;

  void Reset(const files::ReadFile* file, const DbfHeader& header);
  // Points `*record` at record `recno` (1..record_count). With `ahead` the records after it are
  // read into the buffer too, for a walk in record-number order. The bytes stay valid until the
  // next call. Corruption when the file no longer holds the record.
  Status Read(uint32_t recno, bool ahead, const unsigned char** record);

 private:
  const files::ReadFile* file_ = nullptr;
  uint64_t header_length_ = 0;
  size_t record_length_ = 0;
  uint32_t record_count_ = 0;
  std::vector<unsigned char> buffer_;
  uint32_t first_ = 0;  // record number of the buffer's first record; 0 when it holds none
  uint32_t held_ = 0;   // records in the buffer
};

}  // namespace table
