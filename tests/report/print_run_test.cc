// The print run's exact printer bytes for every field type and layout, the percentage shown, the
// Esc confirmation, keys typed during the run, a printer that refuses, and damaged files.
#include <string>

#include <gtest/gtest.h>

#include "report/heading.h"
#include "runtime/console/keys.h"
#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/print_harness.h"

namespace {

using print_test::PrintHarness;

// One column of each type, with widths small enough to force the edge cases in the rows below. The
// printed width can differ from the stored one: OK is stored in 1 character but prints as .T. or
// .F., so its column is 3 wide. Changing a width or the order here changes the expected bytes in
// several tests.
const std::vector<fixtures::FieldSpec> kEveryType = {{"NAME", 'C', 6},  {"AMT", 'N', 6, 2},
                                                     {"BORN", 'D', 8},  {"OK", 'L', 1},
                                                     {"NOTE", 'M', 10}, {"CITY", 'C', 4}};
// AMT has 6 places with 2 decimals, so 12.5 prints as " 12.50", -2.675 rounds to " -2.68", and
// 999999 would need 9 characters and prints as six asterisks.
const std::vector<fixtures::Row> kEveryTypeRows = {
    {false, {"Ann", "12.5", "20240131", "T", "line1\r\nline2", "Oslo"}},
    {false, {"Bob", "999999", "", "", "", "Rome"}},  // too wide, empty date, blank logical, no memo
    {false, {"Cy", "-2.675", "19991231", "y", "x", ""}},
};

// A table of `count` records numbered 1.., those in `deleted` marked deleted.
void WriteNumbered(files::MemoryFileSystem& memory, const std::string& dbf, int count,
                   std::vector<int> deleted = {}) {
  std::vector<fixtures::Row> rows;
  for (int i = 1; i <= count; ++i) {
    bool gone = std::find(deleted.begin(), deleted.end(), i) != deleted.end();
    rows.push_back({gone, {std::to_string(i)}});
  }
  // N is 3 wide, so record 4 prints as "  4" and record 10 as " 10".
  fixtures::WriteTable(dbf, {{"N", 'N', 3}}, rows, &memory);
}

// The search resumes one character after each hit, so overlapping matches would count separately;
// the CR LF pairs counted here cannot overlap.
int CountOf(const std::string& text, std::string_view part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each test gets a new fixture object and so its own files, which lets a test add or patch a table
// without affecting the others. A test opens a table through a harness, adjusts state, printer or
// keys, and then calls Print; the order matters because Print runs the whole report and the checks
// read what it left behind.
class PrintRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::WriteTable("ALL.DBF", kEveryType, kEveryTypeRows, &memory);
    WriteNumbered(memory, "TEN.DBF", 10, {3, 7});
  }
  files::MemoryFileSystem memory;
};

// Each line begins with CR LF instead of ending with one, and a last CR LF closes the report. A
// memo that is not the first column starts on a new line, in the labels too, and has no dashes in
// the underline; the columns after it continue on the memo's last line. Bob's empty memo still
// breaks the line, leaving just the separating blank before the empty date "  /  /  ".
const char kMemoInTheMiddle[] =
    "\r\nNAME   AMT   \r\nNOTE BORN     OK  CITY\r\n------ ------ -------- --- ----"
    "\r\nAnn     12.50\r\nline1\r\nline2 01/31/24 .T. Oslo"
    "\r\nBob    ******\r\n   /  /   .F. Rome"
    "\r\nCy      -2.68\r\nx 12/31/99 .T.     "
    "\r\n";

TEST_F(PrintRunTest, EveryTypeWithAMemoInTheMiddle) {
  PrintHarness h(memory);
  h.Open("ALL", {"NAME", "AMT", "NOTE", "BORN", "OK", "CITY"});
  h.Print();
  // The end status is meaningful only once the run has ended, so the test stops here otherwise.
  ASSERT_TRUE(h.ended);
  EXPECT_EQ(h.end.status, 0) << h.end.message;
  EXPECT_EQ(h.printer->bytes, kMemoInTheMiddle);
  EXPECT_EQ(h.printer->finishes, 1);
  EXPECT_FALSE(h.state.ABORT);
  EXPECT_EQ(h.state.stream.RecordsTaken(), 3u);
}

// A memo in first place behaves differently from one further on: it gets a 12-character label and
// underline, and no extra line break before its text. Skipped entries leave no separating blank
// either, so OK and NAME stand one blank apart.
TEST_F(PrintRunTest, OtherLayouts) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> fields;
    const char* bytes;
  } cases[] = {
      {"a memo first",
       {"NOTE", "NAME", "AMT"},
       "\r\nNOTE         NAME   AMT   \r\n------------ ------ ------"
       "\r\nline1\r\nline2 Ann     12.50"
       "\r\n Bob    ******"
       "\r\nx Cy      -2.68"
       "\r\n"},
      {"an empty memo in entry 2",
       {"NAME", "NOTE", "CITY"},
       "\r\nNAME  \r\nNOTE CITY\r\n------ ----"
       "\r\nAnn   \r\nline1\r\nline2 Oslo"
       "\r\nBob   \r\n Rome"
       "\r\nCy    \r\nx     "
       "\r\n"},
      {"empty and unset entries print nothing",
       {"OK", "", std::nullopt, "NAME", "   "},
       "\r\nOK  NAME  \r\n--- ------"
       "\r\n.T. Ann   "
       "\r\n.F. Bob   "
       "\r\n.T. Cy    "
       "\r\n"},
  };
  for (const Case& c : cases) {
    // A new harness for each case starts with an empty printer, so bytes from one layout cannot
    // run into the next.
    PrintHarness h(memory);
    h.Open("ALL", c.fields);
    h.Print();
    EXPECT_EQ(h.end.status, 0) << c.what << ": " << h.end.message;
    EXPECT_EQ(h.printer->bytes, c.bytes) << c.what;
  }
}

TEST_F(PrintRunTest, OnlyTheFirstFldcntEntriesCount) {
  PrintHarness h(memory);
  h.Open("ALL", {"NAME", "CITY"});
  // FLDS counts from 0, so this is the third entry while two are in use.
  h.state.FLDS[2] = "AMT";  // beyond FLDCNT
  h.Print();
  EXPECT_EQ(h.printer->bytes,
            "\r\nNAME   CITY\r\n------ ----\r\nAnn    Oslo\r\nBob    Rome\r\nCy         \r\n");
}

TEST_F(PrintRunTest, TheFirstEntryPrintsEvenWithAZeroCount) {
  PrintHarness h(memory);
  h.Open("ALL", {"CITY", "NAME"});
  // Set after Open, so that it replaces the count for the two fields given there.
  h.state.FLDCNT = 0;
  h.Print();
  EXPECT_EQ(h.end.status, 0) << h.end.message;
  EXPECT_EQ(h.printer->bytes, "\r\nCITY\r\n----\r\nOslo\r\nRome\r\n    \r\n");
}

TEST_F(PrintRunTest, DeletedRecordsAreSkippedAndThePercentageEndsAt80) {
  PrintHarness h(memory);
  h.Open("TEN", {"N"});
  h.Print();
  EXPECT_EQ(h.end.status, 0);
  EXPECT_EQ(h.printer->bytes,
            "\r\nN  \r\n---\r\n  1\r\n  2\r\n  4\r\n  5\r\n  6\r\n  8\r\n  9\r\n 10\r\n");
  // The percentage is records printed over all records in the table, deleted ones included: 8 of
  // 10 gives 80, and the run ends without ever showing 100.
  EXPECT_EQ(h.Percentages(), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_EQ(h.state.stream.RecordsTaken(), 8u);
}

TEST_F(PrintRunTest, ThreeRecordsShow33And66And100) {
  WriteNumbered(memory, "THREE.DBF", 3);
  PrintHarness h(memory);
  h.Open("THREE", {"N"});
  h.Print();
  // Fractions are cut off, not rounded: 2 of 3 is 66.7 and shows as 66.
  EXPECT_EQ(h.Percentages(), (std::vector<int>{0, 33, 66, 100}));
  // Shown before the first byte went to the printer.
  ASSERT_FALSE(h.terminal.snapshots().empty());
  EXPECT_EQ(h.terminal.snapshots().front().RowText(19).substr(0, 33),
            "PRINTING... (Press ESC to Abort) ");
}

TEST_F(PrintRunTest, AnEmptyTablePrintsTheHeadingAndOneLineEnd) {
  fixtures::WriteTable("NONE.DBF", {{"NAME", 'C', 5}, {"AGE", 'N', 2}}, {}, &memory);
  PrintHarness h(memory);
  h.Open("NONE", {"NAME", "AGE"});
  h.Print();
  EXPECT_EQ(h.end.status, 0);
  // A label is cut to its column's width, so AGE over a 2-character number becomes AG.
  EXPECT_EQ(h.printer->bytes, "\r\nNAME  AG\r\n----- --\r\n");
  // With no records there is nothing to divide by, and the first 0 is the one percentage shown.
  EXPECT_EQ(h.Percentages(), (std::vector<int>{0}));
}

// Esc is looked for after a record, so record 1 is complete on paper before the box appears. A
// confirmed cancel still writes the closing line end and counts as a normal end, status 0, with
// ABORT telling it apart.
TEST_F(PrintRunTest, EscThenYStopsAfterTheRecordAlreadyPrinted) {
  PrintHarness h(memory);
  h.Open("TEN", {"N"});
  h.terminal.raw = {console::key::kEsc};  // typed while the heading printed
  h.terminal.AddKeys({'x', 'y'});         // the box ignores x; y answers
  h.Print();
  EXPECT_EQ(h.end.status, 0);
  EXPECT_TRUE(h.state.ABORT);
  EXPECT_EQ(h.printer->bytes, "\r\nN  \r\n---\r\n  1\r\n");
  EXPECT_EQ(h.Percentages(), (std::vector<int>{0, 10}));  // still updated for that record
  const console::Snapshot* box = nullptr;
  for (const console::Snapshot& f : h.terminal.snapshots()) {
    // The question is 50 characters long, so column 15 centers it in the 80-column row.
    if (f.RowText(21).find("Are you sure you want to CANCEL this report? (Y/N)") == 15) box = &f;
  }
  EXPECT_NE(box, nullptr);
}

// An uninterrupted run of the same report serves as the reference, for the paper and for row 21,
// which the box covered and must give back.
TEST_F(PrintRunTest, EscThenNLeavesNoTrace) {
  PrintHarness plain(memory);
  plain.Open("ALL", {"NAME", "AMT", "NOTE", "BORN", "OK", "CITY"});
  plain.Print();

  PrintHarness h(memory);
  h.Open("ALL", {"NAME", "AMT", "NOTE", "BORN", "OK", "CITY"});
  h.terminal.raw = {console::key::kEsc};
  h.terminal.AddKeys({'N'});
  h.Print();
  EXPECT_EQ(h.end.status, 0);
  EXPECT_FALSE(h.state.ABORT);
  EXPECT_EQ(h.printer->bytes, plain.printer->bytes);
  EXPECT_EQ(h.terminal.LastSnapshot().RowText(21), plain.terminal.LastSnapshot().RowText(21));
}

TEST_F(PrintRunTest, OtherKeysAreConsumedOneAtEachCheck) {
  PrintHarness h(memory);
  h.Open("TEN", {"N"});
  // F3 is not the Esc code at this check: it is consumed like any other key.
  h.terminal.raw = {'a', console::key::kF3, 0, 'b', console::key::kEsc};
  h.terminal.AddKeys({'Y'});
  h.Print();
  EXPECT_TRUE(h.state.ABORT);
  // Each of the five entries in raw uses up one check, and there is one check per record, so Esc
  // is met after the fifth record.
  EXPECT_EQ(h.state.stream.RecordsTaken(), 5u);
  // Two line ends for the heading, one for each of the five records and the closing one.
  EXPECT_EQ(CountOf(h.printer->bytes, "\r\n"), 2 + 5 + 1);
}

TEST_F(PrintRunTest, TypeAheadEscBehindTwoKeysIsFoundAtTheThirdCheck) {
  PrintHarness h(memory);
  h.Open("TEN", {"N"});
  // These keys go into the console's own type-ahead queue instead of the terminal's raw keys; the
  // checks must drain both in order.
  h.console->keyboard().Queue("ab\x1b");
  h.terminal.AddKeys({'Y'});
  h.Print();
  EXPECT_EQ(h.state.stream.RecordsTaken(), 3u);
  // The third record printed is number 4, because record 3 is deleted.
  EXPECT_EQ(h.printer->bytes, "\r\nN  \r\n---\r\n  1\r\n  2\r\n  4\r\n");
}

// The printer refuses after `capacity` bytes; each Y gives it `more` bytes (0: all).
struct RefusingRun {
  std::string bytes;
  std::vector<std::string> prompts;  // row 0 of each prompt shown
  console::ProgramEnd end;
};

// Runs the six-column report against a limited printer, answering Y once for each entry in `more`
// and then N. The key callback refers to locals of this function, so it must not be called after
// the return.
RefusingRun RunRefusing(files::MemoryFileSystem& memory, size_t capacity, std::vector<size_t> more,
                        size_t chunk = 0) {
  PrintHarness h(memory);
  h.Open("ALL", {"NAME", "AMT", "NOTE", "BORN", "OK", "CITY"});
  h.printer->capacity = capacity;
  h.printer->chunk = chunk;
  RefusingRun run;
  size_t granted = 0;
  h.terminal.on_key = [&](int key) {
    // Recorded on each key, while the prompt it answers is still the last frame; an N is recorded
    // as well.
    run.prompts.push_back(h.terminal.LastSnapshot().RowText(0));
    if (key == 'Y') {
      size_t grant = more.at(granted++);
      // The capacity is a total, not a remainder, so the grant is added to what is already on
      // paper; 0 lifts the limit.
      h.printer->capacity = grant == 0 ? 0 : h.printer->bytes.size() + grant;
    }
  };
  std::vector<int> keys;
  for (size_t i = 0; i < more.size(); ++i) keys.push_back('Y');
  keys.push_back('N');  // only reached when the printer keeps refusing
  for (int key : keys) h.terminal.AddKeys({key});
  h.Print();
  run.bytes = h.printer->bytes;
  run.end = h.end;
  return run;
}

// Builds a full 80-column row: the message padded or cut to 65, the 12-character question and 3
// blanks.
std::string Row0(std::string_view text) {
  std::string row(text);
  row.resize(65, ' ');
  return row + "Retry? (Y/N)" + std::string(3, ' ');
}

TEST_F(PrintRunTest, APrinterThatRefusesInTheHeadingComesBackWithoutLossOrRepetition) {
  // Ten bytes end just after the A of the AMT label, so the rest must resume in the middle of a
  // word.
  RefusingRun run = RunRefusing(memory, 10, {0});
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  EXPECT_EQ(run.bytes, kMemoInTheMiddle);
  ASSERT_EQ(run.prompts.size(), 1u);
  EXPECT_EQ(run.prompts[0], Row0("Proc HEADING line 4, printer not ready"));
}

TEST_F(PrintRunTest, APrinterThatRefusesInARecordLineAgainAndAgain) {
  // Byte 90 lies in the second record line; each Y lets 7 more bytes through, twice.
  RefusingRun run = RunRefusing(memory, 90, {7, 7, 0}, 3);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  EXPECT_EQ(run.bytes, kMemoInTheMiddle);
  ASSERT_EQ(run.prompts.size(), 3u);
  for (const std::string& prompt : run.prompts) {
    EXPECT_TRUE(prompt.starts_with("Proc ZEP line 2")) << prompt;
    EXPECT_NE(prompt.find(", printer not ready"), std::string::npos) << prompt;
  }
}

TEST_F(PrintRunTest, NAtThePrinterPromptIsAnErrorStop) {
  // One byte short of the whole report, with no grants, so the first answer is N.
  RefusingRun run = RunRefusing(memory, std::string(kMemoInTheMiddle).size() - 1, {});
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(run.end.message, "Proc ZEP line 30, printer not ready");  // the final line end
  // However much was accepted, it must be a true beginning of the report.
  EXPECT_EQ(run.bytes, std::string(kMemoInTheMiddle).substr(0, run.bytes.size()));
}

TEST_F(PrintRunTest, ThePromptNamesTheProcedureOfTheBuild) {
  PrintHarness h(memory, table::IndexKind::kNdx);
  h.Open("TEN", {"N"});
  // The limit falls inside the first record's line, past the heading, so the main procedure is
  // named and not HEADING.
  h.printer->capacity = 14;  // the heading is 12 bytes
  h.terminal.AddKeys({'n'});
  h.Print();
  EXPECT_EQ(h.end.status, 1);
  EXPECT_EQ(h.end.message, "Proc ZEPI line 21, printer not ready");
}

TEST_F(PrintRunTest, APrinterCommandThatFailsIsReported) {
  PrintHarness h(memory);
  h.Open("TEN", {"N"});
  // All bytes are accepted and the failure comes when the job is finished, which gives "printer
  // error" instead of the "not ready" prompt.
  h.printer->finish_result = false;
  h.Print();
  EXPECT_EQ(h.end.status, 1);
  EXPECT_EQ(h.end.message, "Proc ZEP line 30, printer error");
}

TEST_F(PrintRunTest, AMemoBeyondTheMemoFilePrintsEmptyAndTheReportEndsWithTheError) {
  // Point record 3's memo at a block far past the end of the memo file.
  std::string dbf = fixtures::ReadBytes("ALL.DBF", &memory);
  // Reads a little-endian 16-bit number; without the casts a byte of 0x80 or more could turn
  // negative and spoil the result.
  auto u16 = [&](size_t at) {
    return static_cast<unsigned char>(dbf[at]) | static_cast<unsigned char>(dbf[at + 1]) << 8;
  };
  // A DBF header keeps its own length at byte 8 and the record length at byte 10.
  size_t header = u16(8), record = u16(10);
  table::Table probe(table::IndexKind::kNtx, memory);
  ASSERT_TRUE(probe.Open("ALL", "").ok());
  // Field 4, counting from 0, is NOTE; asking the table for its offset avoids repeating the record
  // layout here.
  size_t memo_offset = static_cast<size_t>(probe.fields()[4].offset);
  probe.Close();
  // Two whole records are stepped over to reach the third, and the new pointer fills exactly the
  // field's 10 characters, so its neighbors stay intact.
  fixtures::PatchBytes("ALL.DBF", header + 2 * record + memo_offset, "    999999", &memory);

  PrintHarness h(memory);
  h.Open("ALL", {"NAME", "NOTE"});
  h.Print();
  EXPECT_EQ(h.end.status, 1);
  EXPECT_EQ(h.end.message, "Proc ZEP line 30, corrupt file ALL.DBT");
  EXPECT_NE(h.end.details.find("memo block 999999 beyond the end of ALL.DBT"), std::string::npos)
      << h.end.details;
  EXPECT_NE(h.end.details.find("memo printed empty in record 3 (1 record)"), std::string::npos)
      << h.end.details;
  // Every record was printed (the first memo holds a line end of its own), the third without
  // its memo.
  EXPECT_EQ(CountOf(h.printer->bytes, "\r\n"), 3 + 3 * 2 + 1 + 1);
  EXPECT_NE(h.printer->bytes.find("Cy"), std::string::npos);
  // The lost memo was the single letter x, which appears nowhere else in this report.
  EXPECT_EQ(h.printer->bytes.find('x'), std::string::npos);
}

}  // namespace
