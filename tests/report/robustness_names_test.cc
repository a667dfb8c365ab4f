// Hostile names and bytes met by the whole program: names that reach outside the current
// directory (typed or remembered; on disk, where the parent holds real files), very long names, a
// damaged settings file, and control bytes in file names, field names and data, which reach the
// printer unchanged (in the in-memory directory).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
using console::key::kF8;
using flow_test::FlowRun;
using flow_test::Trimmed;
using table::IndexKind;

const std::string kNotFound = "File not found.  Press any key to continue...";

// A scratch directory whose subdirectory "work" is the current directory, so that the parent
// can hold files that the program must never open.
class NestedDir {
 public:
  NestedDir() {
    EXPECT_EQ(mkdir("work", 0755), 0);
    EXPECT_EQ(chdir("work"), 0);
  }
  ~NestedDir() { EXPECT_EQ(chdir(".."), 0); }

 private:
  fixtures::ScratchDir dir_;  // constructed first: the outer directory
};

std::string Remembered(const std::string& dbf, const std::string& index, const std::string& all) {
  return table::mem::FormatTextRecords({{"MS_ALL", all}, {"MS_DBF", dbf}, {"MS_INDEX", index}});
}

// Typed names that reach out of the current directory name no file there: "File not found."
TEST(RobustNamesTest, TypedNamesOutsideTheDirectoryAreNotFound) {
  for (const char* typed : {"../T", "..//T", "./T", "/T", "../../T", "..", "../-T"}) {
    NestedDir dir;
    flow_test::WriteSmallTable("../T");  // in the parent: must never be opened
    flow_test::WriteSmallTable("../-T");
    FlowRun run(IndexKind::kNtx);
    run.terminal.Type(std::string(typed) + "\r");
    run.terminal.AddKeys({' ', kEsc});
    run.Run();
    ASSERT_TRUE(run.ended) << typed;
    EXPECT_EQ(run.end.status, 0) << typed;
    EXPECT_NE(run.SnapshotWithText(kNotFound), nullptr) << typed;
    EXPECT_EQ(run.SnapshotWith(10, "Total records"), nullptr) << typed;
    EXPECT_EQ(run.printer->opens, 0) << typed;
    EXPECT_FALSE(fixtures::CurrentDirectory().Find("ZEP.MEM")) << typed;
  }
}

// A name with a leading '-' is a plain file name of the current directory.
TEST(RobustNamesTest, LeadingDashNamesAFileOfTheCurrentDirectory) {
  NestedDir dir;
  flow_test::WriteSmallTable("-T");
  FlowRun run(IndexKind::kNtx);
  run.terminal.Type("-T\r\r\r");
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  EXPECT_NE(run.printer->bytes.find("Cherry"), std::string::npos);
}

// A remembered table name that reaches outside is refused by the form like a typed one.
TEST(RobustNamesTest, RememberedTableNameOutsideTheDirectoryIsRefusedByTheForm) {
  for (const char* remembered : {"../T", "/tmp/T", "../-T"}) {
    NestedDir dir;
    flow_test::WriteSmallTable("../T");
    flow_test::WriteSmallTable("../-T");
    const std::string saved = Remembered(remembered, "        ", "Y");
    fixtures::WriteBytes("ZEP.MEM", saved);
    FlowRun run(IndexKind::kNtx);
    run.terminal.AddKeys({kF8, ' ', kEsc});
    run.Run();
    ASSERT_TRUE(run.ended) << remembered;
    EXPECT_EQ(run.end.status, 0) << remembered;
    EXPECT_NE(run.SnapshotWithText(kNotFound), nullptr) << remembered;
    EXPECT_EQ(run.SnapshotWith(10, "Total records"), nullptr) << remembered;
    EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM"), saved) << remembered;
  }
}

// A remembered index name that reaches outside is not validated by F8 in the table-name field;
// the open then fails cleanly with the open-error prompt, and the file outside stays unopened.
TEST(RobustNamesTest, RememberedIndexNameOutsideTheDirectoryFailsToOpen) {
  for (IndexKind kind : {IndexKind::kNtx, IndexKind::kNdx}) {
    const std::string ext = kind == IndexKind::kNtx ? "NTX" : "NDX";
    const std::string proc = kind == IndexKind::kNtx ? "ZEP" : "ZEPI";
    NestedDir dir;
    flow_test::WriteSmallTable("T");
    flow_test::WriteSmallIndex("../I." + ext, kind);
    const std::string saved = Remembered("T       ", "../I    ", "Y");
    fixtures::WriteBytes("ZEP.MEM", saved);
    FlowRun run(kind);
    run.terminal.AddKeys({kF8, 'N'});
    run.Run();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.end.status, 1);
    EXPECT_EQ(run.end.message, "Proc " + proc + " line 9, open error ../I." + ext + " (2)");
    EXPECT_EQ(run.printer->opens, 0);
    EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM"), saved);
  }
}

// A settings file whose length fields promise more than the file holds: the values it could not
// read keep their defaults, and the file is left as it was.
TEST(RobustNamesTest, SettingsFileWithLengthBeyondItsEndGivesDefaults) {
  struct Case {
    const char* label;
    int record;  // which record's length is patched (0, 1, 2)
    uint16_t length;
    const char* dbf_shown;  // the table-name field as offered
    const char* all_shown;
  };
  for (const Case& c :
       {Case{"first", 0, 0xFFFF, "        ", "Y"}, Case{"second", 1, 0xFFFF, "        ", "N"},
        Case{"third", 2, 0x8000, "T       ", "N"},
        Case{"second, one byte over", 1, 0x200, "        ", "N"}}) {
    files::MemoryFileSystem memory;
    std::string saved = Remembered("T       ", "T       ", "N");
    // Records start at 0, 34 (32 + 2) and 75 (34 + 32 + 9).
    const size_t at[] = {0, 34, 75};
    saved.replace(at[c.record] + 16, 2, fixtures::U16(c.length));
    fixtures::WriteBytes("ZEP.MEM", saved, &memory);
    FlowRun run(IndexKind::kNtx, &memory);
    run.terminal.AddKeys({kEsc});
    run.Run();
    ASSERT_TRUE(run.ended) << c.label;
    EXPECT_EQ(run.end.status, 0) << c.label;
    const console::Snapshot& form = run.terminal.snapshots().front();
    EXPECT_EQ(form.RowText(4).substr(24, 8), c.dbf_shown) << c.label;
    EXPECT_EQ(form.RowText(8).substr(24, 1), c.all_shown) << c.label;
    EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM", &memory), saved) << c.label;
  }
}

// 200 characters typed into the 8-character name field: the field takes 8, the rest is dropped
// with the "File not found." box.
TEST(RobustNamesTest, TwoHundredCharactersTyped) {
  files::MemoryFileSystem memory;
  flow_test::WriteSmallTable("T", &memory);
  FlowRun run(IndexKind::kNtx, &memory);
  run.terminal.Type(std::string(200, 'A'));
  run.terminal.AddKeys({' ', kEsc});
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0);
  const console::Snapshot* box = run.SnapshotWithText(kNotFound);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->RowText(4).substr(24, 9), "AAAAAAAA ");
  EXPECT_FALSE(memory.Find("ZEP.MEM"));
}

// A remembered name of 200 characters fills the field's 64: shown in its eight columns, the name
// of those 64 characters opens that table, and it is remembered at its new length.
TEST(RobustNamesTest, TwoHundredCharacterNameRemembered) {
  files::MemoryFileSystem memory;
  const std::string long_name = "LONG" + std::string(196, 'X');
  const std::string kept = long_name.substr(0, 64);
  flow_test::WriteSmallTable(kept, &memory);
  fixtures::WriteBytes("ZEP.MEM", Remembered(long_name, "        ", "Y"), &memory);
  FlowRun run(IndexKind::kNtx, &memory);
  run.terminal.AddKeys({console::key::kEnd, kF8});
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  const console::Snapshot& form = run.terminal.snapshots().front();
  EXPECT_EQ(form.RowText(4).substr(24, 9), "LONGXXXX ");
  EXPECT_NE(run.printer->bytes.find("Cherry"), std::string::npos);
  EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM", &memory), Remembered(kept, "        ", "Y"));
}

// A file of the directory with a 200-character name is listed within its column, cut with '»'.
TEST(RobustNamesTest, TwoHundredCharacterFileNameListed) {
  files::MemoryFileSystem memory;
  const std::string long_name = "LONG" + std::string(196, 'X') + ".DBF";
  fixtures::WriteBytes(long_name, "not a table", &memory);
  fixtures::WriteBytes("A.DBF", "not a table", &memory);
  FlowRun run(IndexKind::kNtx, &memory);
  run.terminal.AddKeys({kEsc});
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0);
  const console::Snapshot& form = run.terminal.snapshots().front();
  EXPECT_EQ(Trimmed(form, 4).substr(50), "A.DBF");
  EXPECT_EQ(Trimmed(form, 5).substr(50), "LONGXXXXXXXX\xAF");
  EXPECT_EQ(Trimmed(form, 6), "NTX Name (optional)...:");
}

// Control bytes (1-31, 0x1B among them) in field names and data, and an escape sequence in a
// file name: the screen cells hold the bytes as characters (the terminal shows each as its
// glyph) and the printer receives them unchanged.
TEST(RobustNamesTest, ControlBytesInNamesAndDataReachThePrinterUnchanged) {
  files::MemoryFileSystem memory;
  std::string all_controls;
  for (int b = 1; b < 32; ++b) all_controls += static_cast<char>(b);
  const std::string name1 = "A\x1b[2J";          // 6 bytes
  const std::string name2 = "\x07\x08\x0d\x0a";  // bell, backspace, CR, LF
  fixtures::WriteTable("C.DBF", {{name1, 'C', 31}, {name2, 'C', 4}, {"M", 'M', 10}},
                       {{false, {all_controls, "\x1b]0;", std::string("\x1b[31m\x00x", 7)}}},
                       &memory);
  const std::string escaped = "\x1b]0;pwned\x07\x1b[2J";
  fixtures::WriteBytes(escaped + ".DBF", "not a table", &memory);
  FlowRun run(IndexKind::kNtx, &memory);
  run.terminal.Type("C\r\r\r");
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  const std::string& paper = run.printer->bytes;
  EXPECT_NE(paper.find(name1), std::string::npos);
  EXPECT_NE(paper.find(name2), std::string::npos);
  EXPECT_NE(paper.find(all_controls + " \x1b]0;"), std::string::npos);
  EXPECT_NE(paper.find(std::string("\r\n\x1b[31m\x00x", 9)), std::string::npos);
  // The control characters of the file name are listed as '?' (no key types them), sorted before
  // "C.DBF" (0x1B before "C"), and cut at the list's column.
  const console::Snapshot& form = run.terminal.snapshots().front();
  EXPECT_EQ(form.RowText(4).substr(50, 14), "?]0;pwned??[\xAF ");
  EXPECT_EQ(Trimmed(form, 5).substr(50), "C.DBF");
}

}  // namespace
