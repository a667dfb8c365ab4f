// The program-state record that every procedure of the report program shares. The names are the
// program's own, so they stay upper case. A stage reads what earlier stages left here and writes
// its own results here; every value lives until the program ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.h"
#include "runtime/files/file_system.h"
#include "runtime/table/table.h"

namespace report {

// A one-based list of a fixed number of entries, each either unset or a text. Entry i is [i - 1].
using TextList = std::vector<std::optional<std::string>>;

struct State {
  State(console::Console& console_in, table::Table& table_in, files::FileSystem& files_in);

  console::Console& console;
  table::Table& table;
  files::FileSystem& files;  // the current directory

  // --- constants, set once at start
  std::string VERSION = "Version 1.01";
  std::string COPYRIGHT;  // 23 characters
  std::string INDEXTYPE;  // "NTX" (zep) or "NDX" (zepi)
  // The main procedure's name in run-time prompts: "ZEP" or "ZEPI".
  std::string PROCNAME;
  // The program's true result of procedures without a meaningful one. (Named NULL in the program;
  // NULL is taken by the language.)
  bool NULL_ = true;
  bool ABORT = false;

  // --- key codes
  int DELETE = 7;
  int ENTER = 13;
  int ESC = 27;
  int INSERT = 22;
  int HOME = 1;
  int END = 6;
  int LEFTARROW = 19;
  int RIGHTARROW = 4;
  int UPARROW = 5;
  int DOWNARROW = 24;

  // --- entry and table state
  std::string MDBF;                      // table name as entered, 8 characters, blank-padded
  std::string MINDEX;                    // index name as entered; all blanks: no index
  std::string MALL;                      // "Y" all fields, "N" select fields
  std::string MS_DBF, MS_INDEX, MS_ALL;  // the remembered copies of the settings file
  int MROW = 2;
  int MCOL = 0;
  int CNTDBF = 0;
  std::vector<std::string> ADBF;
  int CNTINDEX = 0;
  std::vector<std::string> AINDEX;
  long TOTREC = 0;
  int CNT = 0;

  // --- field list
  int MAXFN = 50;
  int FCNT = 0;
  TextList FLDS;
  TextList FLDNBR;
  int LAST_SS = 0;
  int FLDCNT = 0;

  // --- print run
  int LASTPCT = 0;
  long RECCNT = 0;
  int CURPCT = 0;
  std::string MDATA;
  std::string MTEXT;
  int POPKEY = 0;
};

// The index kind of the program, "NTX" or "NDX", and its main procedure's name.
std::string_view IndexTypeOf(table::IndexKind kind);
std::string_view ProcedureNameOf(table::IndexKind kind);

}  // namespace report
