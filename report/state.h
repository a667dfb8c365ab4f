// The program-state record that every procedure of the report program shares: what the program
// remembers from one stage to the next (the form's answers, the field list, the totals), and the
// services the stages work with. The names are the program's own, so they stay upper case.
//
// One spelling differs from the program's: its true result NULL is NULL_ here, since NULL is taken
// by the language.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/charset/printer_charset.h"
#include "runtime/charset/text_converter.h"
#include "runtime/console/console.h"
#include "runtime/files/file_system.h"
#include "runtime/printing/report_stream.h"
#include "runtime/table/table.h"

namespace report {

// A one-based list of a fixed number of entries, each either unset or a text. Entry i is [i - 1].
using TextList = std::vector<std::optional<std::string>>;

// The 23-character copyright notice of the title line.
inline constexpr std::string_view kCopyright = "(c) 2026 ZEP developers";
static_assert(kCopyright.size() == 23);

struct State {
  // The report goes to `printer`, through the stream, whose refusals go to `printer_not_ready`.
  State(console::Console& console_in, printing::Printer& printer, table::Table& table_in,
        files::FileSystem& files_in);

  console::Console& console;
  table::Table& table;
  files::FileSystem& files;       // the current directory
  printing::ReportStream stream;  // the report's output
  // What a printer that is not ready leads to: the printer prompt (returns after Y, ends the
  // program after N). Batch printing, which has no one to ask, ends the program instead.
  std::function<void(const printing::OutputTag& refused_first)> printer_not_ready;
  // What the settings chose for table text on paper, and the converter made from it for the
  // open table (raw until then).
  charset::CharacterChoice characters;
  charset::TextConverter converter = charset::TextConverter::Raw();
  // The open table's text as code page 437 cells, for its field names on the screen.
  charset::TextConverter screen_text = charset::TextConverter::Raw();
  // Why the settings file could not be written ("" when it was or was not tried): said on
  // standard error once the program has ended, whatever the ending.
  std::string settings_not_saved;

  // --- what the index kind of the table engine decides
  // "NTX" (zep) or "NDX" (zepi).
  std::string_view INDEXTYPE() const { return table::IndexExtension(table.index_kind()); }
  // The main procedure's name in run-time prompts: "ZEP" or "ZEPI".
  std::string_view PROCNAME() const;

  static constexpr bool NULL_ = true;  // the true result of procedures without a meaningful one
  bool ABORT = false;                  // the operator cancelled the report

  // --- entry and table state
  std::string MDBF;                      // table name as entered, blank-padded
  std::string MINDEX;                    // index name as entered; all blanks: no index
  std::string MALL;                      // "Y" all fields, "N" select fields
  std::string MTAG;                      // the index's tag; blank: its only one (or none)
  std::string MS_DBF, MS_INDEX, MS_ALL;  // the remembered copies of the settings file
  std::string MS_TAG;
  int MROW = 2;
  int MCOL = 0;
  int CNTDBF = 0;
  std::vector<std::string> ADBF;
  int CNTINDEX = 0;
  std::vector<std::string> AINDEX;
  long TOTREC = 0;

  // --- field list
  int MAXFN = 50;
  int FCNT = 0;
  TextList FLDS;
  TextList FLDNBR;
  int LAST_SS = 0;
  int FLDCNT = 0;

  // The table's name as opened (UTF-8): a print queue lists the report's job by it.
  std::string job_name;

  // --- print run: the percentage last drawn and the one the printer has reached
  int LASTPCT = 0;
  int CURPCT = 0;
};

// The main procedure's name of the program for `kind`: "ZEP" (NTX indexes) or "ZEPI" (NDX).
std::string_view ProcedureNameOf(table::IndexKind kind);

}  // namespace report
