// The memo file that belongs to a table: the name in the table's own spelling, the one file in
// another case, and no guess between two; on disk, tables that differ only in case each print
// with their own memos.
#include "runtime/table/memo_pairing.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"
#include "tests/fixtures/dialect_fixtures.h"
#include "tests/fixtures/fixtures.h"

namespace table {
namespace {

// The case is carried over letter by letter: in "Dbf" only the first letter is upper, so the memo
// is "Fpt". Extensions shorter than three letters still give a full one: "x" makes it all lower,
// "D1" all upper. The part before the last dot, UTF-8 bytes included, stays as it is.
TEST(MemoPairingTest, TheOwnSpellingFollowsTheCaseOfTheTablesExtension) {
  const struct {
    const char* table;
    MemoKind kind;
    const char* memo;
  } cases[] = {
      {"CUST.dbf", MemoKind::kDbt, "CUST.dbt"},
      {"Cust.DBF", MemoKind::kDbt, "Cust.DBT"},
      {"cust.Dbf", MemoKind::kFpt, "cust.Fpt"},
      {"cust.dBf", MemoKind::kDbase4, "cust.dBt"},
      {"a.b.DBF", MemoKind::kDbt, "a.b.DBT"},
      {"T.x", MemoKind::kDbt, "T.dbt"},
      {"T.D1", MemoKind::kFpt, "T.FPT"},
      {"caf\xC3\xA9.dbf", MemoKind::kDbt, "caf\xC3\xA9.dbt"},
  };
  for (const auto& c : cases) EXPECT_EQ(OwnMemoName(c.table, c.kind), c.memo) << c.table;
}

// An exact match of the table's own spelling wins however many others exist. Without it a single
// file in another case is taken, but two are an error that names both, since either could hold
// another table's memos.
TEST(MemoPairingTest, FindsTheOwnSpellingThenTheOneOtherAndNeverGuesses) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    const char* table;
    MemoKind kind;
    const char* found;  // or the name the open error gives
    bool ok;
  } cases[] = {
      {"two pairs, upper", {"Cust.DBT", "CUST.dbt"}, "Cust.DBF", MemoKind::kDbt, "Cust.DBT", true},
      {"two pairs, lower", {"Cust.DBT", "CUST.dbt"}, "CUST.dbf", MemoKind::kDbt, "CUST.dbt", true},
      {"one in another case", {"cust.dbt"}, "CUST.DBF", MemoKind::kDbt, "cust.dbt", true},
      {"none", {"CUST.FPT"}, "CUST.DBF", MemoKind::kDbt, "CUST.DBT", false},
      {"two, neither its own",
       {"cust.dbt", "Cust.Dbt"},
       "CUST.DBF",
       MemoKind::kDbt,
       "cust.dbt or Cust.Dbt",
       false},
      {"its own among others",
       {"cust.dbt", "CUST.DBT", "Cust.Dbt"},
       "CUST.DBF",
       MemoKind::kDbt,
       "CUST.DBT",
       true},
      {"FoxPro",
       {"Prod.DBT", "PROD.fpt", "Prod.FPT"},
       "Prod.DBF",
       MemoKind::kFpt,
       "Prod.FPT",
       true},
      {"a star in the name", {"axb.dbt", "a*b.dbt"}, "a*b.dbf", MemoKind::kDbt, "a*b.dbt", true},
      {"a question mark is no wildcard", {"AXB.DBT"}, "a?b.DBF", MemoKind::kDbt, "a?b.DBT", false},
  };
  for (const auto& c : cases) {
    // A new file system for each case keeps the files of earlier rows from becoming candidates.
    files::MemoryFileSystem fs;
    for (const std::string& name : c.files) fs.Put(name, "x");
    // If the directory counted, the "none" row would find it as the one file in another case, and
    // "one in another case" would have two candidates.
    fs.PutOther("cust.DBT");  // a directory is no candidate
    std::string found;
    Status s = FindMemoFile(fs, c.table, c.kind, &found);
    EXPECT_EQ(s.ok(), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(found, c.found) << c.what;
    } else {
      EXPECT_TRUE(s.IsOpenError()) << c.what;
      EXPECT_EQ(s.file(), c.found) << c.what;
      // ENOENT is also the answer when two files match and neither is chosen, so callers see a
      // missing memo file in both situations.
      EXPECT_EQ(s.error_number(), ENOENT) << c.what;
    }
  }
}

// The NAME and memo of the first record of the table `name` opens.
std::pair<std::string, std::string> FirstRecord(Table& t, const std::string& name) {
  Status s = t.Open(name, "");
  // A failed open comes back as a name that matches no table, so the caller's last branch fails
  // and prints the file from the error.
  if (!s.ok()) return {"open failed", s.file()};
  Value v;
  std::string first, memo;
  // The text is copied out because the next GetValue writes into the same v.
  if (t.GetValue(1, &v).ok()) first = std::string(v.text);
  if (t.GetValue(2, &v).ok()) memo = std::string(v.text);
  return {first, memo};
}

// Four files that differ only in case: whichever table a name opens, its memos are its own.
TEST(MemoPairingTest, TablesThatDifferOnlyInCaseEachPrintWithTheirOwnMemos) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("Cust.DBF", {{"NAME", 'C', 5}, {"NOTE", 'M', 10}},
                       {{false, {"Cust", "memo of Cust"}}}, &memory);
  fixtures::WriteTable("CUST.dbf", {{"NAME", 'C', 5}, {"NOTE", 'M', 10}},
                       {{false, {"CUST", "memo of CUST, a longer one"}}}, &memory);
  fixtures::DialectTable fox =
      fixtures::FoxPro2Table({{"NAME", 'C', 5}, {"NOTE", 'M', 10}}, {{false, {"Prod", "fox"}}});
  fixtures::WriteDialectTable("Prod.DBF", fox, &memory);
  // Only the rows change; the fields and the rest of the FoxPro description serve for the second
  // table too.
  fox.rows = {{false, {"PROD", "FOX, another"}}};
  fixtures::WriteDialectTable("PROD.dbf", fox, &memory);
  Table t(IndexKind::kNtx, memory);
  // The names without an extension may open either table of a pair. The test leaves that choice
  // open and checks only that the memo belongs to the table whose NAME was read.
  for (const char* typed :
       {"Cust.DBF", "CUST.dbf", "cust", "CUST", "Prod.DBF", "PROD.dbf", "prod"}) {
    const auto [name, memo] = FirstRecord(t, typed);
    // starts_with compares case, so "Cust" and "CUST" lead to different branches.
    if (name.starts_with("Cust")) {
      EXPECT_EQ(memo, "memo of Cust") << typed;
    } else if (name.starts_with("CUST")) {
      EXPECT_EQ(memo, "memo of CUST, a longer one") << typed;
    } else if (name.starts_with("Prod")) {
      EXPECT_EQ(memo, "fox") << typed;
    } else {
      // The blank is the padding of the 5-character field. This branch also catches every
      // unexpected name, which then fails here.
      EXPECT_EQ(name, "PROD ") << typed << ": " << memo;
      EXPECT_EQ(memo, "FOX, another") << typed;
    }
  }
  // The loop would pass even if both spellings opened the same table, so these two lines check
  // that an exact spelling opens its own file.
  EXPECT_EQ(FirstRecord(t, "CUST.dbf").first, "CUST ");
  EXPECT_EQ(FirstRecord(t, "Cust.DBF").first, "Cust ");
}

}  // namespace
}  // namespace table
