// Opening a memo file: which kind it is, from the table's version byte and the file's own header.
#include "runtime/table/memo_file.h"

#include <cstring>

#include "runtime/table/byte_reader.h"
#include "runtime/table/dbt_reader.h"
#include "runtime/table/fpt_reader.h"

namespace table {

bool MemoBlock(std::string_view field, bool binary, uint64_t* block) {
  if (binary) {
    *block = field.size() < 4 ? 0 : LoadU32(reinterpret_cast<const unsigned char*>(field.data()));
    return true;
  }
  // Most records of most tables have no memo: a field of blanks, told at a glance.
  size_t blanks = 0;
  for (uint64_t word; blanks + 8 <= field.size(); blanks += 8) {
    std::memcpy(&word, field.data() + blanks, 8);
    if (word != 0x2020202020202020) break;
  }
  while (blanks < field.size() && field[blanks] == ' ') ++blanks;
  if (blanks == field.size()) {
    *block = 0;
    return true;
  }
  uint32_t number = 0;
  if (!ParseMemoBlock(field, &number)) return false;
  *block = number;
  return true;
}

Status OpenMemoFile(files::FileSystem& fs, const std::string& name, MemoKind expected,
                    std::unique_ptr<MemoFile>* memo) {
  std::unique_ptr<files::ReadFile> file;
  if (int error = fs.Open(name, &file); error != 0) return Status::OpenError(name, error);
  unsigned char head[512];
  if (!file->ReadAt(0, sizeof head, head)) {
    return Status::Corruption(name, "the memo file has " + std::to_string(file->size()) +
                                        " bytes, fewer than its 512-byte header");
  }
  // What the header looks like. An .FPT keeps bytes 4-5 zero and its block size big-endian at
  // 6; a dBASE III .DBT has 0x03 at byte 16; a dBASE IV .DBT has 0 there and its block size, a
  // multiple of 512, little-endian at 20 (and at 4).
  const bool fpt_like = head[4] == 0 && head[5] == 0 && (head[6] != 0 || head[7] != 0);
  const bool dbase3 = head[16] == 0x03;
  const uint16_t dbase4_block = LoadU16(head + 20);
  const bool dbase4 = head[16] == 0x00 && dbase4_block != 0 && dbase4_block % 512 == 0;
  if (expected == MemoKind::kFpt) {
    // A block size of 0 is one byte to a few writers, unless the header is a dBASE III one.
    if (fpt_like || (head[4] == 0 && head[5] == 0 && !dbase3)) {
      return FptReader::Open(std::move(file), head, memo);
    }
    // The header decides: a .DBT's after all.
    if (dbase3 || head[16] == 0x00) {
      return DbtReader::Open(std::move(file), head, /*dbase4=*/head[16] == 0x00, memo);
    }
    return Status::Corruption(name, "the header of the memo file is neither a .FPT's nor a .DBT's");
  }
  // A .DBT is expected: dBASE III files often keep leftover bytes in their header, so anything
  // but a clear .FPT header is read as one, with dBASE IV's block size where it says so.
  if (fpt_like && !dbase3 && !dbase4) return FptReader::Open(std::move(file), head, memo);
  const bool with_dbase4_header = head[16] == 0x00 && (expected == MemoKind::kDbase4 || dbase4);
  return DbtReader::Open(std::move(file), head, with_dbase4_header, memo);
}

}  // namespace table
