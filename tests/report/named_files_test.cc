// The names users give their tables, through the whole form on the in-memory terminal and
// directory: long names, UTF-8 names, names that are not UTF-8, names that differ only in case and
// names wider than their list's column are listed, typed as listed, found, printed with their own
// memo file, remembered in ZEP.MEM and offered again; the field names of a table in another code
// page are listed by their characters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/keys.h"
#include "runtime/files/memory_file_system.h"
#include "runtime/table/mem_file.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace {

using flow_test::FlowRun;
using table::IndexKind;

// A table `file` whose one record names it (padded to 70), with a memo that names it too.
void PutTable(files::MemoryFileSystem& memory, const std::string& file) {
  fixtures::WriteTable(file, {{"NAME", 'C', 70}, {"NOTE", 'M', 10}},
                       {{false, {file, "memo of " + file}}}, &memory);
}

std::string RememberedTable(const files::MemoryFileSystem& memory) {
  for (const table::mem::Record& r : table::mem::ParseRecords(memory.Get("ZEP.MEM").value_or(""))) {
    if (r.name == "MS_DBF") return r.text;
  }
  return "<none>";
}

struct NameCase {
  const char* what;
  std::vector<std::string> files;   // tables in the directory, each with its memo file
  std::string typed;                // the keys, in code page 437
  std::string opened;               // the table the name finds
  std::vector<std::string> listed;  // the table list, as shown
  std::string remembered;           // MS_DBF
};

TEST(NamedFilesTest, EveryListedTableOpensByTypingItsNameAsShown) {
  const std::string name64 = std::string(60, 'L') + "ONG6";
  const NameCase cases[] = {
      {"longer than eight",
       {"customers.dbf", "custom.dbf"},
       "customers",
       "customers.dbf",
       {"custom.dbf", "customers.dbf"},
       "customers"},
      {"64 characters, which fill the field",
       {name64 + ".DBF"},
       name64,
       name64 + ".DBF",
       {std::string(12, 'L') + "\xAF"},
       name64},
      {"UTF-8",
       {"caf\xC3\xA9.dbf", "cafe.dbf"},
       "caf\x82",
       "caf\xC3\xA9.dbf",
       {"cafe.dbf", "caf\x82.dbf"},
       "caf\x82    "},
      {"not UTF-8", {"caf\xE9.dbf"}, "caf?", "caf\xE9.dbf", {"caf?.dbf"}, "caf?    "},
      {"no glyph on the screen",
       {"\xE6\x97\xA5\xE6\x9C\xAC.dbf"},
       "??",
       "\xE6\x97\xA5\xE6\x9C\xAC.dbf",
       {"??.dbf"},
       "??      "},
      {"differing in case, one",
       {"Cust.DBF", "CUST.dbf"},
       "CUST.dbf",
       "CUST.dbf",
       {"CUST.dbf", "Cust.DBF"},
       "CUST.dbf"},
      {"differing in case, other",
       {"Cust.DBF", "CUST.dbf"},
       "Cust",
       "Cust.DBF",
       {"CUST.dbf", "Cust.DBF"},
       "Cust    "},
      {"a tail longer than the column",
       {"verylongtablename.dbf"},
       "verylongtablename",
       "verylongtablename.dbf",
       {"verylongtabl\xAF"},
       "verylongtablename"},
  };
  for (const NameCase& c : cases) {
    files::MemoryFileSystem memory;
    for (const std::string& file : c.files) PutTable(memory, file);
    {
      FlowRun run(IndexKind::kNtx, &memory);
      run.terminal.Type(c.typed);
      if (c.typed.size() < 64) run.terminal.Type("\r");  // a full field moves on by itself
      run.terminal.Type("\r\r");
      run.Run();
      ASSERT_TRUE(run.ended) << c.what;
      EXPECT_EQ(run.end.status, 0) << c.what << ": " << run.end.message;
      const console::Snapshot& form = run.terminal.snapshots().front();
      for (size_t i = 0; i < c.listed.size(); ++i) {
        EXPECT_EQ(form.RowText(4 + i).substr(50, 14),
                  c.listed[i] + std::string(14 - c.listed[i].size(), ' '))
            << c.what;
      }
      const std::string& paper = run.printer->bytes;
      EXPECT_NE(paper.find(c.opened + "  "), std::string::npos) << c.what;
      EXPECT_NE(paper.find("memo of " + c.opened), std::string::npos) << c.what;
      EXPECT_EQ(paper.find("memo of ", paper.find("memo of ") + 1), std::string::npos) << c.what;
      EXPECT_EQ(RememberedTable(memory), c.remembered) << c.what;
    }
    {
      // Read back: the remembered name is offered, and F8 prints the same table again.
      FlowRun again(IndexKind::kNtx, &memory);
      again.terminal.AddKeys({console::key::kF8});
      again.Run();
      EXPECT_EQ(again.end.status, 0) << c.what << ": " << again.end.message;
      EXPECT_EQ(again.terminal.snapshots().front().RowText(4).substr(24, 8),
                c.remembered.substr(0, 8))
          << c.what;
      EXPECT_NE(again.printer->bytes.find("memo of " + c.opened), std::string::npos) << c.what;
    }
  }
}

// Two memo files that could be the table's, neither spelled as it is: an open error naming both.
TEST(NamedFilesTest, TwoMemoFilesInOtherCasesAreAnOpenErrorNamingBoth) {
  files::MemoryFileSystem memory;
  PutTable(memory, "CUST.DBF");
  const std::string memo = *memory.Get("CUST.DBT");
  memory.Remove("CUST.DBT");
  memory.Put("cust.dbt", memo);
  memory.Put("Cust.Dbt", memo);
  FlowRun run(IndexKind::kNtx, &memory);
  run.terminal.Type("CUST\r\r\r");
  run.terminal.AddKeys({'N'});
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(run.end.message, "Proc ZEP line 9, open error cust.dbt or Cust.Dbt (2)");
  EXPECT_EQ(run.printer->opens, 0);
  EXPECT_FALSE(memory.Get("ZEP.MEM"));
}

// Field names of a table in another code page are listed by their characters: Cyrillic, which
// the screen lacks, as '?', and a Western accent as its code page 437 glyph.
TEST(NamedFilesTest, FieldNamesAreListedByTheirCharacters) {
  const struct {
    uint8_t language_driver;
    std::string field;
    std::string listed;
  } cases[] = {
      {0x26, "\x88\x8C\x9F", "???"},           // ИМЯ, code page 866
      {0x03, "CAF\xC9", "CAF\x90"},            // CAFÉ, code page 1252
      {0x01, "\x88\x8C\x9F", "\x88\x8C\x9F"},  // code page 437 as it is
  };
  for (const auto& c : cases) {
    files::MemoryFileSystem memory;
    fixtures::WriteTable("T.DBF", {{c.field, 'C', 5}, {"QTY", 'N', 3}}, {{false, {"a", "1"}}},
                         &memory);
    std::string bytes = *memory.Get("T.DBF");
    bytes[29] = static_cast<char>(c.language_driver);
    memory.Put("T.DBF", bytes);
    FlowRun run(IndexKind::kNtx, &memory);
    run.terminal.Type("T\r\rN");
    run.terminal.AddKeys({console::key::kEsc});
    run.Run();
    const console::Snapshot* fields = run.SnapshotWith(24, "F8=Finished List");
    ASSERT_NE(fields, nullptr) << c.field;
    EXPECT_EQ(fields->RowText(2).substr(60, 4 + c.listed.size()), " 1 " + c.listed + " ")
        << c.field;
  }
}

}  // namespace
