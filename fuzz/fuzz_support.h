// Shared parts of the fuzz targets: the in-memory directory the inputs are put into, and a bounded
// walk of an open table that reads every field of every record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"

namespace fuzz {

// The directory the inputs are put into; the tables are opened from it.
files::MemoryFileSystem& Directory();
// The same directory with its record of the names opened and written cleared: for each input's
// table, as the record would otherwise grow without end over a campaign.
files::MemoryFileSystem& DirectoryForInput();

// With ZEP_FUZZ_VERBOSE set, the steps of each input and their statuses go to stderr (for
// looking at one input by hand).
bool Verbose();
void Report(const char* step, const table::Status& s);

// Replaces the file `name` of the directory with `size` bytes from `data`.
void WriteFile(const std::string& name, const uint8_t* data, size_t size);

// Writes the table T.DBF with its memo file T.DBT for the index targets: kIndexTableRecords
// records of NAME C 10, QTY N 6.2, WHEN D, OK L, NOTE M; every seventh one deleted, every third one
// with a memo. The index seeds are keyed on NAME ("NAME0001" ...).
constexpr uint32_t kIndexTableRecords = 40;
void WriteIndexTable();

// Opens T with the index `index_name` (by its tag `tag`) and walks it; the input is the index
// file.
void FuzzIndex(table::IndexKind kind, const std::string& index_name, const uint8_t* data,
               size_t size, const std::string& tag = "");

// Walks the open table from its current record to the end, reading every field's value and
// touching every byte of it; stops at the first non-ok status. Aborts when the engine breaks its
// own promises: a record number outside 1..RecordCount() before the end, more than `max_steps`
// records, in natural order record numbers that do not increase, in index order a record given
// twice. (A walk may pass over damaged records; it never invents one or repeats one.)
void WalkTable(table::Table& t, uint64_t max_steps, bool natural_order);

}  // namespace fuzz
