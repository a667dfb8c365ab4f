// Whole runs on a Visual FoxPro table: the binary types printed by their rules and counted by
// their widths, the memo from the .FPT, the fields never listed left out of the directory and
// of the numbers the operator types.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/keys.h"
#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/dialect_fixtures.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace {

using flow_test::FlowRun;
using std::string_literals::operator""s;

void WriteVisualTable(files::MemoryFileSystem& memory) {
  fixtures::WriteDialectTable(
      "VFP.DBF",
      fixtures::VisualFoxProTable(
          {{"NAME", 'C', 6},
           {"PIC", 'G', 4, 0, 0x04},
           {"COUNT", 'I', 4},
           {"PRICE", 'Y', 8},
           {"RATIO", 'B', 8, 2},
           {"STAMP", 'T', 8},
           {"NOTE", 'M', 4},
           {"TAG", 'V', 5},
           fixtures::NullFlagsField(1)},
          {{false,
            {"abc", "\x01", fixtures::Int32Bytes(-5), fixtures::Int64Bytes(-12345),
             fixtures::DoubleBytes(2.675),
             fixtures::DateTimeBytes(fixtures::JulianDay(2000, 2, 29), 86399999), "two\r\nlines",
             "ab", "\0"s}},
           {false, {"zed", "", fixtures::Int32Bytes(7), "", "", "", "", "", "\x02"s}}}),
      &memory);
}

TEST(DialectReportTest, AllFieldsPrintByTheirTypesRules) {
  files::MemoryFileSystem memory;
  WriteVisualTable(memory);
  FlowRun run(table::IndexKind::kNtx, &memory);
  run.terminal.Type("VFP\r\r\r");
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  // Widths: C its length, I 11, Y 21, B 20, T 17, V its length; the memo on lines of its own.
  EXPECT_EQ(
      run.printer->bytes,
      "\r\n"
      "NAME   COUNT       PRICE                 RATIO                STAMP            \r\n"
      "NOTE TAG  \r\n"
      "------ ----------- --------------------- -------------------- ----------------- -----\r\n"
      "abc             -5               -1.2345                 2.68 02/29/00 23:59:59\r\n"
      "two\r\nlines ab   \r\n"
      "zed              7                0.0000                 0.00   /  /     :  :  \r\n"
      "      \r\n");
}

TEST(DialectReportTest, FieldNumbersCountOnlyTheListedFields) {
  files::MemoryFileSystem memory;
  WriteVisualTable(memory);
  FlowRun run(table::IndexKind::kNtx, &memory);
  run.terminal.Type("VFP\r\rN");
  for (int key : {int{'2'}, int{'\r'}, int{'7'}, int{'\r'}, console::key::kF8}) {
    run.terminal.AddKeys({key});
  }
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  EXPECT_EQ(run.state.FCNT, 7);
  const console::Snapshot* directory = run.SnapshotWithText("TAG");
  ASSERT_NE(directory, nullptr);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(directory->RowText(row).find("PIC"), std::string::npos) << row;
    EXPECT_EQ(directory->RowText(row).find("_NULL"), std::string::npos) << row;
  }
  // COUNT (11) and TAG (5) with the blank between them.
  EXPECT_NE(run.SnapshotWith(16, "Report width....: 17 "), nullptr);
  EXPECT_EQ(run.printer->bytes,
            "\r\nCOUNT       TAG  \r\n----------- -----\r\n         -5 ab   \r\n"
            "          7      \r\n");
}

}  // namespace
