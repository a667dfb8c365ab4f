// Which memo file belongs to a table: the one spelled as the table is, so that a directory that
// holds "Cust.DBF" with "Cust.DBT" and "CUST.dbf" with "CUST.dbt" never prints one table's records
// with the other's memos.
#pragma once

#include <string>
#include <string_view>

#include "runtime/files/file_system.h"
#include "runtime/table/dbf_reader.h"
#include "runtime/table/status.h"

namespace table {

// The memo file name in the table's own spelling: `table_name`'s base name with the memo
// extension (".DBT", or ".FPT" for `MemoKind::kFpt`) whose letters take the case of the table
// extension's letters in the same places ("CUST.dbt" for "CUST.dbf", "Cust.DBT" for "Cust.DBF").
std::string OwnMemoName(std::string_view table_name, MemoKind kind);

// Finds the memo file of the table `table_name` (as the directory spells it) in `fs`: the one of
// the table's own spelling, else the one file whose name differs from it only in the case of
// ASCII letters. OpenError (ENOENT) naming the own spelling when there is none, and naming every
// candidate when there are several and none has the table's spelling.
Status FindMemoFile(files::FileSystem& fs, std::string_view table_name, MemoKind kind,
                    std::string* found);

}  // namespace table
