// A table's memo file, read by block number: the .DBT of dBASE (dbt_reader.h) or the .FPT of
// FoxPro (fpt_reader.h). Which of them a table has follows its version byte; the memo file's own
// header confirms it, and decides when the two disagree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/files/file_system.h"
#include "runtime/table/dbf_reader.h"
#include "runtime/table/status.h"

namespace table {

// What became of a memo read.
enum class MemoRead {
  kOk,
  kOutside,   // its block lies beyond the end of the memo file
  kInHeader,  // its block lies in the memo file's header
  kNotAMemo,  // its block holds no memo (an .FPT block of a type no memo has)
  kLength,    // its length runs past the end of the memo file (or beyond any memo)
};

class MemoFile {
 public:
  // The longest memo text held: far beyond any memo a table holds, so that a damaged memo file
  // cannot take the program's memory. A longer one counts as damaged.
  static constexpr size_t kMaxText = 64 * 1024 * 1024;

  virtual ~MemoFile() = default;
  virtual const files::ReadFile& file() const = 0;
  // Reads the memo starting at `block` (not 0) into a buffer of the reader's; `*text` views it
  // until the next call. On damage `*text` is empty and `*rule` says what is wrong, in words.
  virtual MemoRead Read(uint64_t block, std::string_view* text, std::string* rule) = 0;
  // Maps the file, for memos read at random places (index order).
  void Map() { mapped_file().Map(); }
  // Fills the mapping's page tables now (see ReadFile::FillMapping).
  void FillMapping(int threads) { mapped_file().FillMapping(threads); }
  void EndFill() { mapped_file().EndFill(); }
  // Asks for the start of the memo at `block` to be fetched into the processor's cache, for a
  // Read soon after (index order); nothing when the file is not mapped.
  void Prefetch(uint64_t block) { mapped_file().Prefetch(block * block_size(), kPrefetchBytes); }

 protected:
  static constexpr size_t kPrefetchBytes = 512;
  virtual files::ReadFile& mapped_file() = 0;
  virtual uint64_t block_size() const = 0;
};

// The block number that a memo field's stored bytes name, 0 for none: a u32 in Visual FoxPro
// (`binary`), otherwise ten digits in blanks. False when the field holds no block number.
bool MemoBlock(std::string_view field, bool binary, uint64_t* block);

// Opens the memo file `name` of `fs` for a table whose version byte names `expected`, and reads
// its header. OpenError; Corruption when the header is short, names a bad block size, or is
// neither a .DBT's nor a .FPT's.
Status OpenMemoFile(files::FileSystem& fs, const std::string& name, MemoKind expected,
                    std::unique_ptr<MemoFile>* memo);

}  // namespace table
