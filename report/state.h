// The program-state record that every procedure of the report program shares. The names are the
// program's own, so they stay upper case. A stage reads what earlier stages left here and writes
// its own results here; every value lives until the program ends.
//
// One spelling differs from the program's: its true result NULL is NULL_ here, since NULL is taken
// by the language.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/charset/text_converter.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/report_stream.h"
#include "runtime/files/file_system.h"
#include "runtime/table/table.h"

namespace report {

// A one-based list of a fixed number of entries, each either unset or a text. Entry i is [i - 1].
using TextList = std::vector<std::optional<std::string>>;

struct ListEditor;

// What decides how table text reaches the printer: the ZEP_CODEPAGE and ZEP_PRINTER_CHARSET
// values ("" when unset), and whether the printer is the default spooler.
struct CharacterSettings {
  std::string codepage;
  std::string printer_charset;
  bool default_spooler = false;
};

struct State {
  // The constants below are set here, once, for the index kind of `table`.
  State(console::Console& console_in, table::Table& table_in, files::FileSystem& files_in);

  console::Console& console;
  table::Table& table;
  files::FileSystem& files;           // the current directory
  console::ReportStream stream;       // the report's output; its printer prompt is the print run's
  ListEditor* list_editor = nullptr;  // the field-number editor while GETLIST runs
  CharacterSettings characters;       // as the program was started
  // Table text into the printer's character set, made for the open table (raw until then).
  charset::TextConverter converter = charset::TextConverter::Raw();

  // --- constants, set once at start
  std::string COPYRIGHT;  // 23 characters
  std::string INDEXTYPE;  // "NTX" (zep) or "NDX" (zepi)
  // The main procedure's name in run-time prompts: "ZEP" or "ZEPI".
  std::string PROCNAME;
  bool NULL_ = true;  // the true result of procedures without a meaningful one
  bool ABORT = false;

  // --- the key codes the field selection reads
  int DELETE = console::key::kDel;
  int ENTER = console::key::kEnter;
  int ESC = console::key::kEsc;
  int INSERT = console::key::kIns;
  int DOWNARROW = console::key::kDown;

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
  std::string MTEXT;
  int POPKEY = 0;
};

// The main procedure's name of the program for `kind`: "ZEP" (NTX indexes) or "ZEPI" (NDX).
std::string_view ProcedureNameOf(table::IndexKind kind);

}  // namespace report
