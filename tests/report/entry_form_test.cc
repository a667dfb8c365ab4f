// The entry form on the in-memory terminal: its screen, the file lists, the editing rules and the
// two validation messages of CHK4FILE.
#include "report/entry_form.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/keys.h"
#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace {

using console::key::kEnter;
using console::key::kEsc;
using console::key::kF3;
using console::key::kF8;
using flow_test::FlowRun;
using flow_test::Trimmed;
using table::IndexKind;

// The tests look for these texts in the captured screens, so they must match the form's wording
// exactly, down to the two blanks after the full stop.
const std::string kEmptyMessage = "Must specify a Filename.  Press any key to continue...";
const std::string kNotFoundMessage = "File not found.  Press any key to continue...";
// 37 is the length of the heading "Enter File names (without extentions)", which the rule
// underlines; the same rule closes the block on row 9.
const std::string kRule37(37, '\xC4');

// A form run as the start-up leaves the program: F3 and F8 bound, blank names, answer "Y".
struct FormRun : FlowRun {
  // The FlowRun base is built first, so its console and state exist when this body fills them. A
  // null `memory` is passed by the one case that works on the real disk. F3 then reaches the form
  // as Esc and F8 as code 3, so tests compare LastKey() with those codes.
  explicit FormRun(files::MemoryFileSystem* memory, IndexKind kind = IndexKind::kNtx)
      : FlowRun(kind, memory) {
    console->keyboard().Bind(kF3, "\x1b");
    console->keyboard().Bind(kF8, "\x03");
    // Names are held padded with blanks to 8 characters, so an untouched name is eight blanks, not
    // an empty string, and a typed T25 comes back as "T25     ".
    state.MDBF = std::string(8, ' ');
    state.MINDEX = std::string(8, ' ');
    state.MALL = "Y";
  }
  // Runs the form; true when it returned (rather than ending the program).
  bool Form() {
    // RunStep answers true when the step ended the program, hence the negation.
    return !RunStep([](report::State& s) { report::EntryForm(s); });
  }
  int LastKey() { return console->keyboard().LastKey(); }
};

// One byte is no readable table. That is enough here because the tests that use it leave with Esc
// before any name is validated, and the lists show names only.
void Touch(files::MemoryFileSystem& memory, const std::string& name) { memory.Put(name, "x"); }

TEST(EntryFormTest, ScreenHasLabelsRulesAndSortedListsInTheirColours) {
  files::MemoryFileSystem memory;
  // The names go in unsorted. One table has a lower-case extension and must still be listed, while
  // the .TXT and the .NDX belong in neither list, which gives the counts 4 and 2 checked at the
  // end.
  for (const char* name :
       {"ZETA.DBF", "ALPHA.DBF", "MID.dbf", "AB.DBF", "X.NTX", "B.NTX", "A.NDX", "NOTES.TXT"}) {
    Touch(memory, name);
  }
  FormRun run(&memory);
  // With Esc as the only key, the first frame is the untouched form as it stood while waiting for
  // input.
  run.terminal.AddKeys({kEsc});
  ASSERT_TRUE(run.Form());
  ASSERT_FALSE(run.terminal.snapshots().empty());
  const console::Snapshot& f = run.terminal.snapshots().front();

  EXPECT_EQ(f.RowText(2).substr(0, 37), "Enter File names (without extentions)");
  EXPECT_EQ(f.RowText(3).substr(0, 37), kRule37);
  EXPECT_EQ(f.RowText(4).substr(0, 23), "DBF Name .............:");
  EXPECT_EQ(f.RowText(6).substr(0, 23), "NTX Name (optional)...:");
  EXPECT_EQ(f.RowText(8).substr(0, 23), "Print ALL Fields (Y/N)?");
  EXPECT_EQ(f.RowText(9).substr(0, 37), kRule37);
  EXPECT_EQ(f.RowText(2).substr(50, 9), "DBF files");
  EXPECT_EQ(f.RowText(3).substr(50, 9), std::string(9, '\xC4'));
  EXPECT_EQ(f.RowText(2).substr(64, 11), "NTX Indexes");
  EXPECT_EQ(f.RowText(3).substr(64, 11), std::string(11, '\xC4'));

  // Sorted by character code: upper case before lower case, the shorter of two alike first.
  const std::vector<std::string> tables = {"AB.DBF", "ALPHA.DBF", "MID.dbf", "ZETA.DBF"};
  // Lists start on row 4, so the four tables fill rows 4 to 7 and row 8 must be blank.
  for (size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(f.RowText(4 + i).substr(50, tables[i].size()), tables[i]);
  }
  EXPECT_EQ(f.RowText(8).substr(50, 14), std::string(14, ' '));
  EXPECT_EQ(f.RowText(4).substr(64, 5), "B.NTX");
  EXPECT_EQ(f.RowText(5).substr(64, 5), "X.NTX");
  EXPECT_EQ(f.RowText(6).substr(64, 5), "     ");  // A.NDX is not this build's kind

  EXPECT_EQ(f.At(2, 0).attr, 0x0F);  // W+/N
  EXPECT_EQ(f.At(3, 0).attr, 0x0F);
  EXPECT_EQ(f.At(2, 50).attr, 0x0F);
  EXPECT_EQ(f.At(4, 50).attr, 0x07);  // file names in the default colour
  EXPECT_EQ(f.At(4, 64).attr, 0x07);
  EXPECT_EQ(f.At(4, 24).attr, 0x70);  // entry fields in the enhanced colour
  // Column 31 is the last cell of the 8-character field that starts at column 24, so this also
  // checks the field's width.
  EXPECT_EQ(f.At(6, 31).attr, 0x70);
  EXPECT_EQ(f.At(8, 24).attr, 0x70);
  EXPECT_EQ(f.At(8, 24).ch, 'Y');
  // The frame was taken while the form waited, with the cursor on; the live grid on the next line
  // is read after the return, when the form must have hidden it again.
  EXPECT_TRUE(f.cursor_visible);
  EXPECT_FALSE(run.console->grid().CursorVisible());
  EXPECT_EQ(run.state.CNTDBF, 4);
  EXPECT_EQ(run.state.CNTINDEX, 2);
}

TEST(EntryFormTest, IndexBuildShowsItsKindInLabelHeadingAndList) {
  files::MemoryFileSystem memory;
  // Both files share the base name, so only the extension can decide which one is listed.
  Touch(memory, "CUST.NDX");
  Touch(memory, "CUST.NTX");
  FormRun run(&memory, IndexKind::kNdx);
  run.terminal.AddKeys({kEsc});
  ASSERT_TRUE(run.Form());
  const console::Snapshot& f = run.terminal.snapshots().front();
  EXPECT_EQ(f.RowText(6).substr(0, 23), "NDX Name (optional)...:");
  EXPECT_EQ(f.RowText(2).substr(64, 11), "NDX Indexes");
  EXPECT_EQ(f.RowText(4).substr(64, 8), "CUST.NDX");
  EXPECT_EQ(f.RowText(5).substr(64, 8), "        ");
}

TEST(EntryFormTest, TwentyFiveTablesListTheFirstTwentyAndAnyMayBeTyped) {
  files::MemoryFileSystem memory;
  // Files are created from 25 down, the reverse of the expected order. The zero in front keeps
  // character order equal to number order; without it T10 would sort before T2.
  for (int i = 25; i >= 1; --i) {
    flow_test::WriteSmallTable("T" + std::string(i < 10 ? "0" : "") + std::to_string(i), &memory);
  }
  FormRun run(&memory);
  // The first Enter ends the table name, the second passes the empty index name and the third
  // keeps the answer "Y".
  run.terminal.Type("T25\r\r\r");
  ASSERT_TRUE(run.Form());
  const console::Snapshot& f = run.terminal.snapshots().front();
  for (int i = 1; i <= 20; ++i) {
    std::string name = "T" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DBF";
    // Entry 1 is on row 4 and entry 20 on row 23. The name has 7 characters, and the blank added
    // to it checks that nothing follows in the eighth cell.
    EXPECT_EQ(f.RowText(3 + i).substr(50, 8), name + " ") << "row " << 3 + i;
  }
  EXPECT_EQ(Trimmed(f, 24), "");  // the list stops at row 23
  EXPECT_EQ(run.state.CNTDBF, 25);
  EXPECT_EQ(run.state.MDBF, "T25     ");
  EXPECT_EQ(run.SnapshotWithText(kNotFoundMessage), nullptr);
}

TEST(EntryFormTest, NoFilesShowsHeadingsOnly) {
  files::MemoryFileSystem memory;
  FormRun run(&memory);
  run.terminal.AddKeys({kEsc});
  ASSERT_TRUE(run.Form());
  const console::Snapshot& f = run.terminal.snapshots().front();
  EXPECT_EQ(f.RowText(2).substr(50, 9), "DBF files");
  // The 30 cells from column 50 reach the right edge, so both lists are covered at once.
  EXPECT_EQ(f.RowText(4).substr(50, 30), std::string(30, ' '));
  EXPECT_EQ(run.state.CNTDBF, 0);
  EXPECT_EQ(run.state.ADBF.size(), 1u);  // the list keeps one entry
}

TEST(EntryFormTest, EmptyTableNameIsRefusedWithItsMessageAndTheFormStaysIntact) {
  files::MemoryFileSystem memory;
  FormRun run(&memory);
  run.terminal.AddKeys({kEnter, 'x', kEsc});  // 'x' closes the message box
  ASSERT_TRUE(run.Form());
  const std::vector<console::Snapshot>& frames = run.terminal.snapshots();
  // There are at least three waits: the name field, the message box, and the name field again.
  ASSERT_GE(frames.size(), 3u);
  const console::Snapshot* message = run.SnapshotWithText(kEmptyMessage);
  ASSERT_NE(message, nullptr);
  // After the key the screen is as it was before the message, the cursor back in the name field.
  EXPECT_EQ(frames.front().cells, frames.back().cells);
  EXPECT_EQ(frames.back().row, 4);
  EXPECT_EQ(frames.back().col, 24);
  EXPECT_EQ(run.LastKey(), kEsc);
}

TEST(EntryFormTest, UnknownNamesAreRefusedWithTheNotFoundMessage) {
  struct Case {
    const char* typed;
    const char* why;
    bool on_disk = false;  // where a path would reach the real file
  };
  // CUST exists in every case, so the second and third refusals come from the way the name is
  // typed, not from a table that is absent.
  for (const Case& c :
       {Case{"NOSUCH\r", "no such table"}, Case{"./CUST\r", "a path names no file", true},
        Case{"CUST.DB\r", "an extension of its own is kept"}}) {
    // Declared first in the loop body, the scratch directory outlives the run that uses it. The
    // optional stays empty for the in-memory cases.
    std::optional<fixtures::ScratchDir> disk;
    if (c.on_disk) disk.emplace();
    files::MemoryFileSystem memory;
    files::MemoryFileSystem* into = c.on_disk ? nullptr : &memory;
    flow_test::WriteSmallTable("CUST", into);
    FormRun run(into);
    run.terminal.Type(c.typed);
    // The blank closes the message and Esc then leaves the form, so the last frame shows where the
    // cursor went after the refusal: the start of the table name field.
    run.terminal.AddKeys({' ', kEsc});
    ASSERT_TRUE(run.Form()) << c.why;
    const console::Snapshot* message = run.SnapshotWithText(kNotFoundMessage);
    ASSERT_NE(message, nullptr) << c.why;
    EXPECT_EQ(run.terminal.snapshots().back().row, 4) << c.why;
    EXPECT_EQ(run.terminal.snapshots().back().col, 24) << c.why;
  }
}

TEST(EntryFormTest, UnknownIndexIsRefusedAndAnEmptyOnePasses) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("CUST", &memory);
  FormRun run(&memory);
  // CUST passes and the cursor moves to the index field, where GONE is refused. The next blank
  // only closes the message and does not enter the field.
  run.terminal.Type("CUST\rGONE\r");
  run.terminal.AddKeys({' '});
  // Back in the index field: blank it from its start (Home), then finish.
  run.terminal.Type("\x01    \r\r");
  ASSERT_TRUE(run.Form());
  // Kept as a reference because `message` points into this same vector, and its index is found
  // below by subtracting the two pointers.
  const std::vector<console::Snapshot>& frames = run.terminal.snapshots();
  const console::Snapshot* message = run.SnapshotWithText(kNotFoundMessage);
  ASSERT_NE(message, nullptr);
  // The first frame after the message box closed: back in the index field, the text as typed.
  size_t i = static_cast<size_t>(message - frames.data());
  // The box may stand in more than one frame, so frames are skipped until one no longer shows the
  // text; the range check after the loop protects the indexing.
  auto shows_message = [](const console::Snapshot& frame) {
    for (int row = 0; row < console::kRows; ++row) {
      if (frame.RowText(row).find("File not found.") != std::string::npos) return true;
    }
    return false;
  };
  while (i < frames.size() && shows_message(frames[i])) ++i;
  ASSERT_LT(i, frames.size());
  EXPECT_EQ(frames[i].row, 6);
  EXPECT_EQ(frames[i].RowText(6).substr(24, 8), "GONE    ");
  EXPECT_EQ(run.state.MDBF, "CUST    ");
  EXPECT_EQ(run.state.MINDEX, "        ");
  EXPECT_EQ(run.LastKey(), kEnter);
}

TEST(EntryFormTest, NameWithBlanksOrWithItsExtensionIsAccepted) {
  // The second spelling is exactly 8 characters long and fills the whole field; the third must
  // find the table although its case differs from the file's.
  for (const char* typed : {"CUST\r", "CUST.DBF\r", "cust\r"}) {
    files::MemoryFileSystem memory;
    flow_test::WriteSmallTable("CUST", &memory);
    FormRun run(&memory);
    run.terminal.Type(typed);
    run.terminal.Type("\r\r");
    ASSERT_TRUE(run.Form()) << typed;
    EXPECT_EQ(run.SnapshotWithText(kNotFoundMessage), nullptr) << typed;
    EXPECT_EQ(run.SnapshotWithText(kEmptyMessage), nullptr) << typed;
    EXPECT_EQ(run.LastKey(), kEnter) << typed;
  }
}

TEST(EntryFormTest, AnswerFieldTakesOnlyYesOrNoStoredUpperCase) {
  struct Case {
    const char* keys;
    const char* stored;
  };
  // In the first case x, q, 1 and the blank are all turned away and only y is taken, stored as
  // "Y".
  for (const Case& c : {Case{"xq1 y", "Y"}, Case{"n", "N"}, Case{"zN", "N"}}) {
    files::MemoryFileSystem memory;
    flow_test::WriteSmallTable("CUST", &memory);
    FormRun run(&memory);
    // The form starts from the opposite answer, so the expected value can only come from the typed
    // keys.
    run.state.MALL = c.stored[0] == 'Y' ? "N" : "Y";
    run.terminal.Type("CUST\r\r");
    run.terminal.Type(c.keys);  // typing into the one position finishes the form
    ASSERT_TRUE(run.Form()) << c.keys;
    EXPECT_EQ(run.state.MALL, c.stored) << c.keys;
    // No key may be left over: the form has to finish on the accepted letter, without an Enter.
    EXPECT_EQ(run.terminal.PendingKeys(), 0u) << c.keys;
    EXPECT_EQ(run.terminal.BurstsLeft(), 0u) << c.keys;
  }
}

TEST(EntryFormTest, F3InTheMiddleOfABadNameAbandonsWithoutValidation) {
  files::MemoryFileSystem memory;
  FormRun run(&memory);
  // ZZ matches no file, so any validation on the way out would have shown the message.
  run.terminal.Type("ZZ");
  run.terminal.AddKeys({kF3});
  ASSERT_TRUE(run.Form());
  EXPECT_EQ(run.SnapshotWithText(kNotFoundMessage), nullptr);
  EXPECT_EQ(run.LastKey(), kEsc);  // the bound code, not F3's own
}

TEST(EntryFormTest, F8AtOnceWithRememberedNamesValidatesOnlyTheTableName) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("CUST", &memory);
  FormRun run(&memory);
  run.state.MDBF = "CUST    ";
  run.state.MINDEX = "GONE    ";  // no such index: met only when it is opened
  // F8 ends the form from its first field, so the index field is never entered and its name goes
  // unchecked, while the table name must still exist.
  run.terminal.AddKeys({kF8});
  ASSERT_TRUE(run.Form());
  EXPECT_EQ(run.SnapshotWithText(kNotFoundMessage), nullptr);
  EXPECT_EQ(run.LastKey(), console::key::kPgDn);  // 3, the bound code
  EXPECT_EQ(run.state.MINDEX, "GONE    ");
}

TEST(EntryFormTest, F8WithARememberedTableThatHasGoneIsRefused) {
  files::MemoryFileSystem memory;
  FormRun run(&memory);
  run.state.MDBF = "GONE    ";
  // F8 is refused because the remembered table is not there; the blank closes the message and Esc
  // abandons the form.
  run.terminal.AddKeys({kF8, ' ', kEsc});
  ASSERT_TRUE(run.Form());
  EXPECT_NE(run.SnapshotWithText(kNotFoundMessage), nullptr);
  EXPECT_EQ(run.LastKey(), kEsc);
}

}  // namespace
