// The main flow of the report program: start-up, entry form, opening the table, the information
// panel, the field list and the print run.
#include "report/main_flow.h"

#include <string>
#include <string_view>

#include "report/endings.h"
#include "report/entry_form.h"
#include "report/field_selection.h"
#include "report/print_run.h"
#include "report/settings_file.h"
#include "report/version.h"
#include "runtime/base/text.h"
#include "runtime/charset/printer_charset.h"
#include "runtime/charset/screen_text.h"
#include "runtime/console/cell_text.h"
#include "runtime/console/errors.h"
#include "runtime/console/keys.h"
#include "runtime/console/program_end.h"
#include "runtime/table/status.h"

namespace report {
namespace {

void DrawStartScreen(State& s) {
  console::CellGrid& screen = s.console.grid();
  screen.SetColor("N/W");
  std::string title = "ZEP: VELDROP v" + std::string(kVersionNumber);
  title.resize(57, ' ');
  screen.Say(0, 0, title + std::string(kCopyright));
  std::string footer = "Esc=Abort  F3=Exit  F8=Next";
  footer += std::string(33, ' ');
  footer += "(." + std::string(s.INDEXTYPE()) + " index version)";
  screen.Say(24, 0, footer);
  screen.SetColor("");
}

// Remembered names, or the defaults when the settings file has none.
void RestoreNames(State& s) {
  RestoreSettings(s);
  s.MDBF = s.MS_DBF;
  s.MINDEX = s.MS_INDEX;
  std::string_view all = base::TrimRight(s.MS_ALL);
  s.MALL = (all == "N" || all == "n") ? "N" : "Y";
}

// Opens the table (and its index when one is named) read-only, by the characters the answers
// show. A failed open asks whether to try again; a damaged file ends the program.
void OpenTable(State& s) {
  const std::string table_name = console::NameOfCells(s.MDBF);
  const std::string index_name = console::NameOfCells(s.MINDEX);
  for (;;) {
    table::Status status = s.table.Open(table_name, index_name, s.MTAG);
    s.job_name = table_name;
    if (status.ok()) return;
    if (status.IsCorruption() || status.IsUnsupported()) {
      FileStop(s, s.PROCNAME(), kOpenStep, status);
    }
    console::OpenErrorPrompt(s.console, s.PROCNAME(), kOpenStep, status.file(),
                             status.error_number());
  }
}

void ShowPanel(State& s) {
  console::CellGrid& screen = s.console.grid();
  s.TOTREC = static_cast<long>(s.table.RecordCount());
  screen.Say(10, 0, "Total records...: " + std::to_string(s.TOTREC));
  const std::string& key = s.table.IndexKey();
  std::string shown = key.empty() ? std::string("No active index") : key;
  // A tag that holds some of the records says which, as far as the line goes.
  if (!key.empty() && !s.table.IndexFor().empty()) shown += " FOR " + s.table.IndexFor();
  shown.resize(std::min<size_t>(shown.size(), console::kCols - 18));
  screen.Say(12, 0, "Index key.......: " + shown);
  screen.Say(14, 0, "Percent complete: 0");
  // The operator sees the panel at once, while the field list is being prepared.
  s.console.Refresh();
}

}  // namespace

void RunMain(State& s) {
  console::CellGrid& screen = s.console.grid();
  console::Keyboard& keyboard = s.console.keyboard();

  // Automatic field exit and no status line are how the data entry always works.
  screen.SetCursorVisible(false);
  s.table.SetDeletedHidden(true);

  keyboard.Bind(console::key::kF3, "\x1b");
  keyboard.Bind(console::key::kF8, "\x03");

  screen.Clear();

  DrawStartScreen(s);
  RestoreNames(s);

  EntryForm(s);
  if (keyboard.LastKey() == console::key::kEsc) EXIT2DOS(s);

  OpenTable(s);
  // The table's text for the printer: from ZEP_CODEPAGE's code page, or the one its header names.
  s.converter = charset::MakeConverter(s.characters, s.table.LanguageDriver());
  s.screen_text = charset::ScreenConverter(s.characters.code_page, s.table.LanguageDriver());
  ShowPanel(s);

  s.MS_DBF = s.MDBF;
  s.MS_INDEX = s.MINDEX;
  s.MS_ALL = s.MALL;
  s.MS_TAG = s.MTAG;
  SaveSettings(s);

  try {
    SelectFields(s);  // ends the program itself after Esc, or when no field was chosen
    PrintRun(s);
  } catch (console::ProgramEnd& end) {
    // However the program ends, a settings file that could not be written is said once the
    // terminal is restored.
    end.notice = s.settings_not_saved;
    throw;
  }
}

}  // namespace report
