// The in-memory directory, file writes and the table walk shared by the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace fuzz {
namespace {

// Aborting makes the fuzzer keep the input as a crash. The meaning of `a` and `b` depends on the
// check that failed, such as a record number and the table's count.
[[noreturn]] void Broken(const char* what, uint64_t a, uint64_t b) {
  std::fprintf(stderr, "fuzz: engine broke a promise: %s (%llu, %llu)\n", what,
               static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
  std::abort();
}

}  // namespace

bool Verbose() {
  // Read once, at the first call; changing the variable later in the process has no effect.
  static const bool verbose = std::getenv("ZEP_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

void Report(const char* step, const table::Status& s) {
  if (!Verbose()) return;
  std::fprintf(stderr, "fuzz: %s: %s %s %s\n", step, s.ok() ? "ok" : "failed", s.file().c_str(),
               s.what().c_str());
}

files::MemoryFileSystem& Directory() {
  // One directory for the whole process, so what WriteFile puts here is what a table opened
  // through DirectoryForInput sees.
  static files::MemoryFileSystem directory;
  return directory;
}

// Empties only the logs of names, which would otherwise grow from input to input; the files stay,
// so they may be written before this call.
files::MemoryFileSystem& DirectoryForInput() {
  files::MemoryFileSystem& directory = Directory();
  directory.opened.clear();
  directory.replaced.clear();
  directory.read_in.clear();
  return directory;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  Directory().Put(name, std::string(reinterpret_cast<const char*>(data), size));
}

// Builds a well-formed T.DBF and T.DBT in memory, so that in an index run only the index bytes are
// arbitrary. Every seventh record is marked deleted and every third has a memo.
void WriteIndexTable() {
  struct Column {
    const char* name;
    char type;
    int length;
    int decimals;
  };
  const Column columns[] = {{"NAME", 'C', 10, 0},
                            {"QTY", 'N', 6, 2},
                            {"WHEN", 'D', 8, 0},
                            {"OK", 'L', 1, 0},
                            {"NOTE", 'M', 10, 0}};
  const int nfields = 5;
  // 32 bytes of header, 32 for each field and the closing 0x0D: 193 for five fields. It must agree
  // with the bytes appended below.
  const int header_len = 32 + 32 * nfields + 1;
  // The deletion mark plus the five field lengths, 36 bytes; each pass of the record loop must
  // append exactly that many.
  const int record_len = 1 + 10 + 6 + 8 + 1 + 10;
  auto u16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  std::string dbf;
  dbf += '\x83';
  dbf += "\x7C\x01\x0F";
  // The record count takes four bytes, low half first; the zero after it is the high half, so this
  // layout holds at most 65535 records.
  u16(dbf, kIndexTableRecords);
  u16(dbf, 0);
  u16(dbf, header_len);
  u16(dbf, record_len);
  dbf.resize(32, '\0');
  for (const Column& s : columns) {
    std::string name = s.name;
    name.resize(11, '\0');
    dbf += name;
    dbf += s.type;
    dbf += std::string(4, '\0');
    dbf += static_cast<char>(s.length);
    dbf += static_cast<char>(s.decimals);
    dbf += std::string(14, '\0');
  }
  dbf += '\x0D';
  std::string dbt(512, '\0');
  for (uint32_t r = 1; r <= kIndexTableRecords; ++r) {
    char buf[64];
    dbf += r % 7 == 0 ? '*' : ' ';
    std::snprintf(buf, sizeof buf, "NAME%04u  ", r);
    dbf.append(buf, 10);
    std::snprintf(buf, sizeof buf, "%6.2f", r * 1.25);
    dbf.append(buf, 6);
    // Months run 1 to 12 and days 1 to 28, so every date exists: record 12 gives 20240113.
    std::snprintf(buf, sizeof buf, "2024%02u%02u", r % 12 + 1, r % 28 + 1);
    dbf.append(buf, 8);
    dbf += r % 2 ? 'T' : 'F';
    if (r % 3 == 0) {
      // The block number is taken before the memo is appended, while the size is still a whole
      // number of blocks. Block 0 is the header, so record 3 points to block 1.
      std::snprintf(buf, sizeof buf, "%10zu", dbt.size() / 512);
      dbf.append(buf, 10);
      dbt += "memo of record " + std::to_string(r) + "\r\nsecond line\x1A\x1A";
      // Rounds up to a full block: the first memo's 31 bytes take the size from 512 to 543, then
      // to 1024.
      dbt.resize((dbt.size() + 511) / 512 * 512, '\0');
    } else {
      dbf.append(10, ' ');
    }
  }
  dbf += '\x1A';
  // The next free block, known only once all memos are in, goes into the header's first four
  // bytes, low byte first.
  uint32_t next = static_cast<uint32_t>(dbt.size() / 512);
  for (int i = 0; i < 4; ++i) dbt[i] = static_cast<char>((next >> (8 * i)) & 0xFF);
  dbt[16] = '\x03';
  WriteFile("T.DBF", reinterpret_cast<const uint8_t*>(dbf.data()), dbf.size());
  WriteFile("T.DBT", reinterpret_cast<const uint8_t*>(dbt.data()), dbt.size());
}

// Opens table T, which must already be in the directory, for instance from WriteIndexTable. An
// index that is refused is a valid outcome and ends the run quietly.
void FuzzIndex(table::IndexKind kind, const std::string& index_name, const uint8_t* data,
               size_t size, const std::string& tag) {
  WriteFile(index_name, data, size);
  table::Table t(kind, DirectoryForInput());
  table::Status s = t.Open("T", index_name, tag);
  Report("open", s);
  if (!s.ok()) return;
  // Every emitted record comes from an entry of at least 9 bytes of the index file.
  WalkTable(t, size / 9 + 2, /*natural_order=*/false);
}

void WalkTable(table::Table& t, uint64_t max_steps, bool natural_order) {
  const uint32_t count = t.RecordCount();
  const int fields = t.FieldCount();
  // Being volatile, it keeps the compiler from dropping the reads of the text, so a memory checker
  // sees every byte touched.
  volatile uint8_t sink = 0;
  uint64_t steps = 0;
  uint32_t previous = 0;
  std::unordered_set<uint32_t> given;  // index order: each record at most once
  // An error status ends the walk without aborting, since damaged input may fail; only a broken
  // invariant goes to Broken.
  auto stop = [&](const char* step, const table::Status& s) {
    Report(step, s);
    if (Verbose())
      std::fprintf(stderr, "fuzz: %llu records walked\n", static_cast<unsigned long long>(steps));
  };
  for (;;) {
    const bool eof = t.Eof();
    const uint32_t recno = t.RecordNumber();
    if (!eof && (recno < 1 || recno > count))
      Broken("record number outside the table", recno, count);
    // `previous` starts at 0, so the first record passes. Gaps are allowed, as when deleted
    // records are hidden.
    if (!eof && natural_order && recno <= previous)
      Broken("natural order went back", recno, previous);
    if (!eof && !natural_order && !given.insert(recno).second)
      Broken("index order gave a record twice", recno, steps);
    previous = recno;
    // Past the end the blank record is read too: it must be as safe as any other.
    for (int n = 1; n <= fields; ++n) {
      table::Value v;
      table::Status s = t.GetValue(n, &v);
      if (!s.ok()) return stop("value", s);
      for (char c : v.text) sink = static_cast<uint8_t>(sink + static_cast<uint8_t>(c));
    }
    if (fields > 0) {
      table::Value v;
      table::Status s = t.GetValue(t.FieldNumber(t.FieldName(1)), &v);
      if (!s.ok()) return stop("value by name", s);
    }
    if (eof) return stop("end", table::Status::Ok());
    // The end is tested first, so the blank record is not counted: a walk of exactly `max_steps`
    // records passes and one more aborts.
    if (++steps > max_steps) Broken("walk did not end", steps, max_steps);
    table::Status s = t.Skip();
    if (!s.ok()) return stop("skip", s);
  }
}

}  // namespace fuzz
