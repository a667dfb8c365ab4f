// The whole run on the in-memory terminal: the start screen of each build, the endings in the
// form, opening the table (retry prompt, damaged files), the information panel and the field list.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/keys.h"
#include "runtime/files/memory_file_system.h"
#include "runtime/table/file_names.h"
#include "runtime/table/mem_file.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace {

using console::key::kEsc;
using console::key::kF3;
using flow_test::FlowRun;
using flow_test::Trimmed;
using table::IndexKind;

// Every test here runs once for each index kind. The kinds differ in the index extension and in
// the procedure name shown in error lines, so expected texts are built from Ext() and Proc()
// instead of being written out twice.
class MainFlowTest : public testing::TestWithParam<IndexKind> {
 protected:
  std::string Ext() const { return GetParam() == IndexKind::kNdx ? "NDX" : "NTX"; }
  std::string Proc() const { return GetParam() == IndexKind::kNdx ? "ZEPI" : "ZEP"; }
};

INSTANTIATE_TEST_SUITE_P(BothBuilds, MainFlowTest,
                         testing::Values(IndexKind::kNtx, IndexKind::kNdx), [](const auto& info) {
                           return info.param == IndexKind::kNdx ? "Ndx" : "Ntx";
                         });

TEST_P(MainFlowTest, StartScreenHasTitleAndFooterOfTheBuild) {
  files::MemoryFileSystem memory;
  FlowRun run(GetParam(), &memory);
  // Esc is the only key scripted, so the run ends in the form and the first frame kept is the
  // start screen.
  run.terminal.AddKeys({kEsc});
  run.Run();
  ASSERT_FALSE(run.terminal.snapshots().empty());
  const console::Snapshot& f = run.terminal.snapshots().front();
  std::string title = "ZEP: VELDROP v1.01";
  title.resize(57, ' ');
  EXPECT_EQ(f.RowText(0), title + "(c) 2026 ZEP developers");
  // The key hints take 27 columns, the gap 33 and the index note 20, again 80 in all. A longer
  // hint needs a shorter gap.
  EXPECT_EQ(f.RowText(24), "Esc=Abort  F3=Exit  F8=Next" + std::string(33, ' ') + "(." + Ext() +
                               " index version)");
  EXPECT_EQ(report::kCopyright.size(), 23u);
  // The left edge, the middle and the right edge are sampled to show that both bars run across the
  // whole width. Row 1 must be back in the normal attribute.
  for (int col : {0, 40, 79}) {
    EXPECT_EQ(f.At(0, col).attr, 0x70) << col;  // N/W
    EXPECT_EQ(f.At(24, col).attr, 0x70) << col;
  }
  EXPECT_EQ(f.At(1, 0).attr, 0x07);
  EXPECT_EQ(run.console->grid().Color(), "");
  // A first run without a settings file offers blank names and "Y".
  EXPECT_EQ(f.RowText(4).substr(24, 8), "        ");
  EXPECT_EQ(f.RowText(6).substr(24, 8), "        ");
  EXPECT_EQ(f.RowText(8).substr(24, 1), "Y");
  EXPECT_EQ(run.state.INDEXTYPE(), Ext());
}

TEST_P(MainFlowTest, EscAndF3InTheFormEndCleanlyAndLeaveTheSettingsFile) {
  for (int key : {int{kEsc}, int{kF3}}) {
    files::MemoryFileSystem memory;
    flow_test::WriteSmallTable("CUST", &memory);
    // Not a memory file at all: restored as defaults, and left as it is.
    const std::string odd = std::string("not a settings file\x1a\x00\xff", 22);
    fixtures::WriteBytes("ZEP.MEM", odd, &memory);
    FlowRun run(GetParam(), &memory);
    // A half-typed name is in the form when the key arrives, so the ending is tested with an entry
    // still being edited.
    run.terminal.Type("CU");
    run.terminal.AddKeys({key});
    run.Run();
    ASSERT_TRUE(run.ended) << key;
    EXPECT_EQ(run.end.status, 0) << key;
    EXPECT_EQ(run.end.message, "") << key;
    EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM", &memory), odd) << key;
    // F3 is expected to leave Esc as the last key as well, so code that looks at LastKey() after
    // the form sees one and the same value for both ways out.
    EXPECT_EQ(run.console->keyboard().LastKey(), kEsc) << key;
    // The sum is zero only if the printer was neither opened nor found refusing, so the run made
    // no attempt at it.
    EXPECT_EQ(run.printer->opens + run.printer->refusals, 0) << key;
    const console::Snapshot& last = run.terminal.LastSnapshot();
    // A clean ending leaves an empty screen with a visible cursor in the top left corner.
    for (int row = 0; row < console::kRows; ++row) EXPECT_EQ(Trimmed(last, row), "") << row;
    EXPECT_TRUE(last.cursor_visible);
    EXPECT_EQ(last.row, 0);
    EXPECT_EQ(last.col, 0);
    EXPECT_FALSE(run.table.IsOpen());
  }
}

TEST_P(MainFlowTest, RememberedSettingsAreOfferedAndLeftByteForByteOnEsc) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("CUST", &memory);
  flow_test::WriteSmallIndex("BYNAME." + Ext(), GetParam(), &memory);
  // The names are saved padded to eight columns, the same form in which MS_DBF is held after a
  // name is typed.
  const std::string saved = table::mem::FormatTextRecords(
      {{"MS_ALL", "Y"}, {"MS_DBF", "CUST    "}, {"MS_INDEX", "BYNAME  "}});
  fixtures::WriteBytes("ZEP.MEM", saved, &memory);
  FlowRun run(GetParam(), &memory);
  run.terminal.AddKeys({kEsc});
  run.Run();
  ASSERT_TRUE(run.ended);
  const console::Snapshot& form = run.terminal.snapshots().front();
  EXPECT_EQ(form.RowText(4).substr(24, 8), "CUST    ");
  EXPECT_EQ(form.RowText(6).substr(24, 8), "BYNAME  ");
  EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM", &memory), saved);
}

TEST_P(MainFlowTest, RememberedNamesOfAnyLengthShowInEightColumns) {
  files::MemoryFileSystem memory;
  // One name is shorter than the field and one longer: AB is filled up with blanks, and the twelve
  // letters are cut to ABCDEFGH. Nine columns are compared below, so that a ninth letter spilling
  // out of the field would show.
  fixtures::WriteBytes("ZEP.MEM",
                       table::mem::FormatTextRecords(
                           {{"MS_ALL", "N"}, {"MS_DBF", "AB"}, {"MS_INDEX", "ABCDEFGHIJKL"}}),
                       &memory);
  FlowRun run(GetParam(), &memory);
  run.terminal.AddKeys({kEsc});
  run.Run();
  const console::Snapshot& form = run.terminal.snapshots().front();
  EXPECT_EQ(form.RowText(4).substr(24, 9), "AB       ");
  EXPECT_EQ(form.RowText(6).substr(24, 9), "ABCDEFGH ");  // the start of a longer name
  // The field starts at column 24, so 31 is its eighth and last column and 32 the first one
  // outside. The attributes show the width even where the text is blank.
  for (int row : {4, 6}) {
    EXPECT_EQ(form.At(row, 31).attr, 0x70) << row;  // eight wide
    EXPECT_EQ(form.At(row, 32).attr, 0x07) << row;
  }
  EXPECT_EQ(form.RowText(8).substr(24, 2), "N ");
}

TEST_P(MainFlowTest, AnEmptyRememberedNameGivesAnEightWideField) {
  files::MemoryFileSystem memory;
  fixtures::WriteBytes(
      "ZEP.MEM", table::mem::FormatTextRecords({{"MS_ALL", "Y"}, {"MS_DBF", ""}, {"MS_INDEX", ""}}),
      &memory);
  FlowRun run(GetParam(), &memory);
  run.terminal.AddKeys({kEsc});
  run.Run();
  const console::Snapshot& form = run.terminal.snapshots().front();
  // A width taken from the remembered text would be zero here. The same two columns as above show
  // that the field still has eight.
  EXPECT_EQ(form.At(4, 31).attr, 0x70);
  EXPECT_EQ(form.At(4, 32).attr, 0x07);
}

TEST_P(MainFlowTest, PanelShowsRecordCountAndIndexKey) {
  struct Case {
    const char* index_typed;
    const char* key_row;
  };
  for (const Case& c : {Case{"BYNAME\r", "Index key.......: NAME"},
                        Case{"\r", "Index key.......: No active index"}}) {
    files::MemoryFileSystem memory;
    flow_test::WriteSmallTable("CUST", &memory);
    flow_test::WriteSmallIndex("BYNAME." + Ext(), GetParam(), &memory);
    FlowRun run(GetParam(), &memory);
    // Each Enter closes one entry: the table name, the index name, and last the all-fields answer,
    // which keeps its offered Y. In the second case the index entry is left blank, so the table
    // opens without an index.
    run.terminal.Type(std::string("CUST\r") + c.index_typed + "\r");
    run.Run();
    ASSERT_TRUE(run.ended);
    const console::Snapshot* panel = run.SnapshotWith(10, "Total records...: ");
    ASSERT_NE(panel, nullptr) << c.index_typed;
    EXPECT_EQ(Trimmed(*panel, 10), "Total records...: 3");  // the deleted record counts
    EXPECT_EQ(Trimmed(*panel, 12), c.key_row);
    EXPECT_EQ(Trimmed(*panel, 14), "Percent complete: 0");
    EXPECT_EQ(panel->RowText(2).substr(0, 37), "Enter File names (without extentions)");
    EXPECT_EQ(panel->RowText(2).substr(50, 9), "DBF files");
    EXPECT_FALSE(panel->cursor_visible);
    // The total includes the deleted record, although that record is not printed.
    EXPECT_EQ(run.state.TOTREC, 3);
    EXPECT_EQ(run.state.MS_DBF, "CUST    ");
    // FLDCNT says how many entries of FLDS are in use. The entries behind them exist but are
    // unset, so FLDS[3] can be read here and holds no value.
    EXPECT_EQ(run.state.FLDCNT, 3);
    EXPECT_EQ(run.state.FLDS[0], "NAME");
    EXPECT_EQ(run.state.FLDS[2], "NOTE");
    EXPECT_FALSE(run.state.FLDS[3].has_value());
  }
}

TEST_P(MainFlowTest, TableNameWithItsExtensionOpensThatTable) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("CUST", &memory);
  FlowRun run(GetParam(), &memory);
  // The name with its extension just fits the eight columns. MDBF must come out as CUST.DBF,
  // without a second extension added.
  run.terminal.Type("CUST.DBF\r\r\r");
  run.Run();
  const console::Snapshot* panel = run.SnapshotWith(10, "Total records...: ");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Trimmed(*panel, 10), "Total records...: 3");
  EXPECT_EQ(run.state.MDBF, "CUST.DBF");
}

TEST_P(MainFlowTest, FailedOpenPromptsAndYRetriesTheOpen) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("CUST", &memory);
  // The memo file is kept aside and then removed, so the table itself is found but the open fails
  // on CUST.DBT. The error line must name that file and not the table.
  const std::string memo = fixtures::ReadBytes("CUST.DBT", &memory);
  memory.Remove("CUST.DBT");
  FlowRun run(GetParam(), &memory);
  run.terminal.Type("CUST\r\r\r");
  // The x is no answer and must leave the prompt standing. The lower-case y then counts as yes.
  run.terminal.AddKeys({'x', 'y'});
  // The memo file comes back while the operator answers the prompt.
  run.terminal.on_key = [&memo, &memory](int key) {
    if (key == 'y') fixtures::WriteBytes("CUST.DBT", memo, &memory);
  };
  run.Run();
  const std::string line = "Proc " + Proc() + " line 9, open error CUST.DBT (2)";
  const console::Snapshot* prompt = run.SnapshotWith(0, line);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->RowText(0).substr(0, line.size()), line);
  EXPECT_EQ(prompt->RowText(0).substr(65, 12), "Retry? (Y/N)");
  const console::Snapshot* panel = run.SnapshotWith(10, "Total records...: 3");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Trimmed(*panel, 0), "");  // the row stays blank after the retry
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0);
}

TEST_P(MainFlowTest, FailedOpenAnsweredNEndsWithStatusOneAndSavesNothing) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("CUST", &memory);
  memory.Remove("CUST.DBT");
  FlowRun run(GetParam(), &memory);
  run.terminal.Type("CUST\r\r\r");
  // Nothing restores the memo file this time, so Y leads to the same failure and a second prompt,
  // which n answers. The message at the end is the error line itself, without the retry question.
  run.terminal.AddKeys({'Y', 'n'});  // the retry fails again; the prompt comes back
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(run.end.message, "Proc " + Proc() + " line 9, open error CUST.DBT (2)");
  // Settings are not stored for a table that could not be opened, so a wrong name is not offered
  // again at the next start.
  EXPECT_FALSE(memory.Find("ZEP.MEM"));
}

TEST_P(MainFlowTest, RememberedIndexThatHasGoneIsMetAtTheOpen) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("CUST", &memory);
  fixtures::WriteBytes("ZEP.MEM",
                       table::mem::FormatTextRecords(
                           {{"MS_ALL", "Y"}, {"MS_DBF", "CUST    "}, {"MS_INDEX", "GONE    "}}),
                       &memory);
  FlowRun run(GetParam(), &memory);
  // F8 leaves the form with the remembered names as they are, so the missing index is first
  // noticed when the table is opened. N then declines the retry.
  run.terminal.AddKeys({console::key::kF8, 'N'});
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(run.end.message, "Proc " + Proc() + " line 9, open error GONE." + Ext() + " (2)");
}

TEST_P(MainFlowTest, DamagedTableEndsWithTheCorruptFileLine) {
  files::MemoryFileSystem memory;
  fixtures::WriteBytes("CUST.DBF", "this is no table", &memory);
  FlowRun run(GetParam(), &memory);
  // No answer to a prompt is scripted: a damaged file ends the run at once, since trying again
  // could not repair it. The reason stays readable on row 0 of the last screen, unlike after a
  // clean ending.
  run.terminal.Type("CUST\r\r\r");
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(run.end.message, "Proc " + Proc() + " line 9, corrupt file CUST.DBF");
  const console::Snapshot& last = run.terminal.LastSnapshot();
  EXPECT_EQ(Trimmed(last, 0), run.end.message);
  EXPECT_FALSE(memory.Find("ZEP.MEM"));
}

TEST_P(MainFlowTest, AllFieldsTakesAtMostFiftyFields) {
  files::MemoryFileSystem memory;
  std::vector<fixtures::FieldSpec> fields;
  std::vector<std::string> values;
  // The values are plain numbers, so an F followed by digits on the paper can come only from a
  // heading. That is what lets the searches for F50 and F51 below tell which fields were printed.
  for (int i = 1; i <= 60; ++i) {
    fields.push_back({"F" + std::to_string(i), 'C', 4});
    values.push_back(std::to_string(i % 100));
  }
  fixtures::WriteTable("WIDE.DBF", fields, {{false, values}}, &memory);
  FlowRun run(GetParam(), &memory);
  run.terminal.Type("WIDE\r\r\r");
  run.Run();
  ASSERT_TRUE(run.ended);
  // FCNT keeps the table's real number of fields, while FLDCNT and the list stop at 50. The two
  // must not be used for each other when walking FLDS.
  EXPECT_EQ(run.state.FCNT, 60);
  EXPECT_EQ(run.state.FLDCNT, 50);
  ASSERT_EQ(run.state.FLDS.size(), 50u);
  EXPECT_EQ(run.state.FLDS[0], "F1");
  EXPECT_EQ(run.state.FLDS[49], "F50");
  EXPECT_NE(run.printer->bytes.find("F50"), std::string::npos);
  EXPECT_EQ(run.printer->bytes.find("F51"), std::string::npos);
}

TEST_P(MainFlowTest, RecordsArePrintedInTheOrderOfTheIndexWhenOneIsGiven) {
  struct Case {
    const char* index_typed;
    const char* first;
    const char* second;
  };
  // The records lie in the table as Pear, Apple, Cherry. By name Cherry comes before Pear, and
  // without an index Pear comes first, so the two cases expect opposite orders from the same
  // table.
  for (const Case& c : {Case{"BYNAME\r", "Cherry", "Pear"}, Case{"\r", "Pear", "Cherry"}}) {
    files::MemoryFileSystem memory;
    flow_test::WriteSmallTable("CUST", &memory);
    flow_test::WriteSmallIndex("BYNAME." + Ext(), GetParam(), &memory);
    FlowRun run(GetParam(), &memory);
    run.terminal.Type(std::string("CUST\r") + c.index_typed + "\r");
    run.Run();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.end.status, 0);
    const std::string& bytes = run.printer->bytes;
    size_t first = bytes.find(c.first);
    size_t second = bytes.find(c.second);
    ASSERT_NE(first, std::string::npos) << c.index_typed;
    ASSERT_NE(second, std::string::npos) << c.index_typed;
    EXPECT_LT(first, second) << c.index_typed;
    // Apple is the first key of the index and also a record of the table, so this shows that
    // deleted records are skipped in either order.
    EXPECT_EQ(bytes.find("Apple"), std::string::npos) << "a deleted record was printed";
  }
}

// A directory where ZEP.MEM cannot be written (read-only): the report prints all the same with
// nothing extra on the screen, and however the program ends it carries the line for standard
// error; where it can be written, there is no such line.
TEST_P(MainFlowTest, SettingsThatCannotBeSavedDoNotStopTheReport) {
  struct Case {
    const char* what;
    // The errno value that the in-memory file system reports when ZEP.MEM is to be replaced; 0
    // lets the save succeed.
    int replace_error;
    std::vector<int> keys;
    bool cut_short;  // the last record cut: the damage stop after the report
    int status;
    const char* notice;
  };
  // The table T, no index, and the offered Y for all fields: the shortest way to a printed report.
  const std::vector<int> all = {'T', '\r', '\r', '\r'};
  // N at the all-fields question opens the field list, and Esc leaves it. The save has been tried
  // by then, so the notice is expected although nothing is printed.
  const std::vector<int> esc_in_fields = {'T', '\r', '\r', 'N', kEsc};
  const Case cases[] = {
      {"finished", EROFS, all, false, 0, "ZEP.MEM not saved: Read-only file system"},
      {"no permission", EACCES, all, false, 0, "ZEP.MEM not saved: Permission denied"},
      {"Esc in the field list", EROFS, esc_in_fields, false, 0,
       "ZEP.MEM not saved: Read-only file system"},
      {"damage stop", EROFS, all, true, 1, "ZEP.MEM not saved: Read-only file system"},
      {"saved", 0, all, false, 0, ""},
  };
  for (const Case& c : cases) {
    files::MemoryFileSystem memory;
    fixtures::WriteTable("T.DBF", {{"NAME", 'C', 10}, {"NOTE", 'M', 10}},
                         {{false, {"Pear", "ripe"}}, {false, {"Cherry", ""}}}, &memory);
    // Five bytes off the end reach into the last record, whose row is 21 bytes long: the deletion
    // mark and two fields of ten. The first record stays whole, so Pear is still printed before
    // the damage stops the run.
    if (c.cut_short) memory.Truncate("T.DBF", memory.Get("T.DBF")->size() - 5);
    memory.replace_error = c.replace_error;
    FlowRun run(GetParam(), &memory);
    // Each key is added as a burst of its own, so that every wait gets one key and none is left
    // pending from the key before.
    for (int key : c.keys) run.terminal.AddKeys({key});
    run.Run();
    ASSERT_TRUE(run.ended) << c.what;
    EXPECT_EQ(run.end.status, c.status) << c.what << ": " << run.end.message;
    // The notice is kept apart from the message, so the damage stop can carry its own error and
    // the failed save together, and a clean ending keeps status 0.
    EXPECT_EQ(run.end.notice, c.notice) << c.what;
    // A failed save must not look like a failed open: no error line and no retry question may
    // appear in any frame.
    EXPECT_EQ(run.SnapshotWithText("open error"), nullptr) << c.what;
    EXPECT_EQ(run.SnapshotWithText("Retry?"), nullptr) << c.what;
    // This takes in the damage stop too, which prints before it ends. Only the run left in the
    // field list has no paper to check.
    if (c.keys == all) {
      EXPECT_NE(run.printer->bytes.find("Pear"), std::string::npos) << c.what;
    }
    // The settings file exists exactly when the save succeeded, so a failed one leaves no new file
    // behind.
    EXPECT_EQ(memory.Get("ZEP.MEM").has_value(), c.replace_error == 0) << c.what;
  }
}

}  // namespace
