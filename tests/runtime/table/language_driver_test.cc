// The language-driver byte (header byte 29) as the open table reports it.
#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"

namespace {

TEST(CodePageByteTest, TableReportsHeaderByte29WhileOpen) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("T.DBF", {{"NAME", 'C', 8}}, {{false, {"x"}}}, &memory);
  table::Table t(table::IndexKind::kNtx, memory);
  EXPECT_EQ(t.LanguageDriver(), 0);
  ASSERT_TRUE(t.Open("T", "").ok());
  EXPECT_EQ(t.LanguageDriver(), 0);  // dBASE III leaves it 0
  t.Close();
  fixtures::PatchBytes("T.DBF", 29, "\xC9", &memory);
  ASSERT_TRUE(t.Open("T", "").ok());
  EXPECT_EQ(t.LanguageDriver(), 0xC9);
  t.Close();
  EXPECT_EQ(t.LanguageDriver(), 0);
}

}  // namespace
