// The entry form: the table name, the index name and the all-fields answer, with the lists of the
// directory's tables and indexes beside them; CHK4FILE, the validation of the two name fields.
#include "report/entry_form.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "report/name_fields.h"
#include "report/tag_list.h"
#include "runtime/base/text.h"
#include "runtime/console/cell_text.h"
#include "runtime/console/data_entry.h"
#include "runtime/table/file_names.h"
#include "runtime/table/index_files.h"
#include "screen/popmsg.h"

namespace report {
namespace {

constexpr int kListRows = 20;
constexpr int kTableListCol = 50;
constexpr int kIndexListCol = 64;
// The lists' columns: the table list stops a blank short of the index list, which runs to the
// screen's edge.
constexpr int kTableListWidth = kIndexListCol - kTableListCol - 1;
constexpr int kIndexListWidth = 80 - kIndexListCol;

// A rule of `count` line characters (code page 437 character 196).
std::string Rule(int count) { return std::string(count, '\xC4'); }

// The names of the directory's files matching `pattern`, sorted; the list keeps at least one
// entry, as the program's lists always do.
std::vector<std::string> SortedFiles(State& s, std::string_view pattern, int* count) {
  std::vector<std::string> names = s.files.List(pattern);
  *count = static_cast<int>(names.size());
  table::SortNames(names);
  if (names.empty()) names.emplace_back();
  return names;
}

void FileNotFound(State& s) {
  POPMSG(s.console, std::string("File not found.  Press any key to continue..."));
}

bool CheckFileName(State& s, const std::string& name, std::string_view extension,
                   bool check_empty) {
  if (base::IsBlank(name)) {
    if (!check_empty) return true;  // no index wanted
    POPMSG(s.console, std::string("Must specify a Filename.  Press any key to continue..."));
    return false;
  }
  if (!s.files.Find(TypedFileName(name, extension))) {
    FileNotFound(s);
    return false;
  }
  return true;
}

// The index field: a name of any index kind the program reads, found as the table engine finds
// it; a compound index of several tags asks for the tag, and Esc there goes back to the field.
bool CheckIndexName(State& s, const std::string& name) {
  s.MTAG.clear();
  if (base::IsBlank(name)) return true;  // no index wanted
  const std::string typed = console::NameOfCells(name);
  std::string found;
  table::IndexKind kind;
  if (!table::FindIndexFile(s.files, s.table.index_kind(), typed, &found, &kind).ok()) {
    FileNotFound(s);
    return false;
  }
  return ChooseIndexTag(s, typed, &s.MTAG);
}

// The files the names so far give are read into memory while the operator answers the rest: in
// index order the open reads them whole before its first line.
void ReadInAhead(State& s, const std::string& table_text, const std::string& index_text) {
  s.table.ReadInAhead(console::NameOfCells(NameAnswer(table_text)),
                      console::NameOfCells(NameAnswer(index_text)));
}

}  // namespace

void EntryForm(State& s) {
  console::CellGrid& screen = s.console.grid();
  const int row = s.MROW;
  const int col = s.MCOL;

  screen.SetColor("W+/N");
  screen.Say(row, col, "Enter File names (without extentions)");
  screen.Say(row + 1, col, Rule(37));
  screen.Say(row + 2, col, "DBF Name .............:");
  screen.Say(row + 4, col, std::string(s.INDEXTYPE()) + " Name (optional)...:");
  screen.Say(row + 6, col, "Print ALL Fields (Y/N)?");
  screen.Say(row + 7, col, Rule(37));

  s.ADBF = SortedFiles(s, "*.DBF", &s.CNTDBF);
  s.AINDEX = SortedFiles(s, "*." + std::string(s.INDEXTYPE()), &s.CNTINDEX);
  // The build's own kind first, then the index files of the other kinds it reads.
  std::vector<std::string> others = table::OtherIndexFiles(s.files);
  table::SortNames(others);
  if (!others.empty()) {
    s.AINDEX.resize(s.CNTINDEX);
    s.AINDEX.insert(s.AINDEX.end(), others.begin(), others.end());
    s.CNTINDEX = static_cast<int>(s.AINDEX.size());
  }

  screen.Say(row, kTableListCol, "DBF files");
  screen.Say(row + 1, kTableListCol, Rule(9));
  const std::string index_title =
      others.empty() ? std::string(s.INDEXTYPE()) + " Indexes" : std::string("Indexes");
  screen.Say(row, kIndexListCol, index_title);
  screen.Say(row + 1, kIndexListCol, Rule(static_cast<int>(index_title.size())));

  screen.SetColor("");
  for (int CNT = 1; CNT <= std::min(s.CNTDBF, kListRows); ++CNT) {
    screen.Say(row + 1 + CNT, kTableListCol, ListedName(s.ADBF[CNT - 1], kTableListWidth));
  }
  for (int CNT = 1; CNT <= std::min(s.CNTINDEX, kListRows); ++CNT) {
    screen.Say(row + 1 + CNT, kIndexListCol, ListedName(s.AINDEX[CNT - 1], kIndexListWidth));
  }

  // The names are edited at their full length, kept and remembered as NameAnswer gives them.
  std::string table_text = NameFieldText(s.MDBF);
  std::string index_text = NameFieldText(s.MINDEX);

  console::Form form(screen, s.console.keyboard());
  form.Add({row + 2, col + 24, &table_text, "",
            [&](std::string& text) {
              if (!CHK4FILE(s, text, ".DBF", true)) return false;
              ReadInAhead(s, text, index_text);
              return true;
            },
            kNameColumns});
  form.Add({row + 4, col + 24, &index_text, "",
            [&](std::string& text) {
              if (!CheckIndexName(s, text)) return false;
              ReadInAhead(s, table_text, text);
              return true;
            },
            kNameColumns});
  form.Add({row + 6, col + 24, &s.MALL, "@! Y", nullptr});
  screen.SetCursorVisible(true);
  form.Read();
  screen.SetCursorVisible(false);
  s.MDBF = NameAnswer(table_text);
  s.MINDEX = NameAnswer(index_text);
}

bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT) {
  return CheckFileName(s, MFILE, MEXT, /*check_empty=*/false);
}

bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT, bool CHKEMPTY) {
  return CheckFileName(s, MFILE, MEXT, CHKEMPTY);
}

}  // namespace report
