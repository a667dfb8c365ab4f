// The table engine on well-formed tables: field types, deleted records, long character fields,
// memos, the blank record past the end, and field names.
#include "runtime/table/table.h"

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/runtime/table/table_test_util.h"

namespace {

using fixtures::FieldSpec;
using fixtures::Row;
using table::IndexKind;
using table::Status;
using table::Table;
using table::Value;

// Goes from name to field number to value at the current record, and returns the text with its
// padding. EXPECT is used because gtest's ASSERT macros cannot return from a function that has a
// result; after a failure the caller still gets whatever text v holds.
std::string Text(Table& t, std::string_view name) {
  Value v;
  Status s = t.GetValue(t.FieldNumber(name), &v);
  EXPECT_TRUE(s.ok()) << s.what();
  return std::string(v.text);
}

TEST(TableTest, ReadsEveryFieldType) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("TYPES.DBF",
                       {{"NAME", 'C', 10},
                        {"AMOUNT", 'N', 8, 2},
                        {"RATE", 'F', 6, 1},
                        {"WHEN", 'D', 8},
                        {"PAID", 'L', 1},
                        {"NOTE", 'M', 10}},
                       {{false, {"Smith", "-12.50", "3.5", "20240131", "T", "first memo"}},
                        {false, {"", "", "", "", "", ""}}},
                       &memory);
  Table t(IndexKind::kNtx, memory);
  // The name is typed in lower case and without extension, yet finds TYPES.DBF.
  Status s = t.Open("types", "");
  ASSERT_TRUE(s.ok()) << s.what();
  EXPECT_EQ(t.RecordCount(), 2u);
  EXPECT_EQ(t.FieldCount(), 6);
  EXPECT_EQ(t.IndexKey(), "");
  EXPECT_EQ(t.FieldType("rate"), 'N');  // F is read as N
  EXPECT_EQ(t.FieldType("NOTE"), 'M');
  // 0 is the type of a field the table does not have.
  EXPECT_EQ(t.FieldType("NOPE"), 0);
  EXPECT_EQ(Text(t, "NAME"), "Smith     ");
  // Values keep the full width of the field: "-12.50" is 6 characters, right-aligned in 8. A memo
  // has no width and comes back without padding.
  EXPECT_EQ(Text(t, "AMOUNT"), "  -12.50");
  EXPECT_EQ(Text(t, "RATE"), "   3.5");
  EXPECT_EQ(Text(t, "WHEN"), "20240131");
  EXPECT_EQ(Text(t, "PAID"), "T");
  EXPECT_EQ(Text(t, "NOTE"), "first memo");
  Value v;
  // Case and trailing blanks do not count in a field name.
  ASSERT_TRUE(t.GetValue(t.FieldNumber("amount "), &v).ok());
  EXPECT_EQ(v.type, 'N');
  ASSERT_NE(v.field, nullptr);
  EXPECT_EQ(v.field->decimals, 2);
  ASSERT_TRUE(t.Skip().ok());
  EXPECT_EQ(t.RecordNumber(), 2u);
  // An empty character value is still ten blanks, but a memo field without a memo gives an empty
  // text.
  EXPECT_EQ(Text(t, "NAME"), std::string(10, ' '));
  EXPECT_EQ(Text(t, "NOTE"), "");
  ASSERT_TRUE(t.Skip().ok());
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecordNumber(), 0u);  // no current record
  // Past the end: the blank record.
  EXPECT_EQ(Text(t, "AMOUNT"), std::string(8, ' '));
  EXPECT_EQ(Text(t, "NOTE"), "");
  // Skip at the end is no error and stays at the end, so a loop that goes one step too far does no
  // harm.
  ASSERT_TRUE(t.Skip().ok());
  EXPECT_TRUE(t.Eof());
}

TEST(TableTest, FieldNamesAndLookups) {
  files::MemoryFileSystem memory;
  std::vector<FieldSpec> fields;
  for (int i = 1; i <= 60; ++i) fields.push_back({"f" + std::to_string(i), 'C', 2});
  fields.push_back({"F1", 'N', 3});  // a duplicate name: the first one wins
  fixtures::WriteTable("MANY.DBF", fields, {}, &memory);
  Table t(IndexKind::kNdx, memory);
  // An index name of blanks only means no index, like an empty one.
  ASSERT_TRUE(t.Open("MANY", "   ").ok());
  EXPECT_EQ(t.FieldName(1), "F1");
  EXPECT_EQ(t.FieldName(60), "F60");
  EXPECT_EQ(t.FieldName(0), "");
  // The duplicate makes 61 fields, so 62 is the first number past the end, as 0 is the one before
  // the start. Both give an empty name.
  EXPECT_EQ(t.FieldName(62), "");
  // Room for 50 names in a table of 61 fields: FieldNames fills what it is given and returns that
  // count.
  std::vector<std::optional<std::string>> names(50);
  EXPECT_EQ(t.FieldNames(names), 50);
  EXPECT_EQ(names[49], "F50");
  EXPECT_EQ(t.FieldNumber("f1"), 1);
  EXPECT_EQ(t.FieldNumber("F59  "), 59);
  // Only trailing blanks are dropped; one inside the name makes it another name, and 0 means not
  // found.
  EXPECT_EQ(t.FieldNumber("F6 0"), 0);
  EXPECT_EQ(t.FieldNumber(""), 0);
  // Byte 0 of a record is the deletion flag, so F1 takes bytes 1 and 2 and F2 starts at 3.
  EXPECT_EQ(t.fields()[1].offset, 3);
  EXPECT_TRUE(t.Eof());  // an empty table stands past the end at once
  t.Close();
  EXPECT_FALSE(t.IsOpen());
  EXPECT_EQ(t.FieldCount(), 0);
  EXPECT_EQ(t.RecordCount(), 0u);
}

// One walk: the deletion flag of each record in file order, whether deleted records are hidden,
// and the record numbers, counted from 1, that must be visited.
struct DeletedCase {
  std::vector<bool> deleted;
  bool hidden;
  std::vector<uint32_t> expected;
};

class DeletedTest : public testing::TestWithParam<DeletedCase> {};

TEST_P(DeletedTest, NaturalOrder) {
  files::MemoryFileSystem memory;
  std::vector<Row> rows;
  for (bool d : GetParam().deleted) rows.push_back({d, {"x"}});
  fixtures::WriteTable("DEL.DBF", {{"A", 'C', 1}}, rows, &memory);
  Table t(IndexKind::kNtx, memory);
  // Set before Open, because Open already places the table on its first visible record. With
  // records 1 and 2 deleted the walk must start at 3, and WalkNumbers takes the current record
  // without skipping first.
  t.SetDeletedHidden(GetParam().hidden);
  ASSERT_TRUE(t.Open("DEL", "").ok());
  Status s = Status::Ok();
  EXPECT_EQ(table_test::WalkNumbers(t, &s), GetParam().expected);
  EXPECT_TRUE(s.ok());
}

// Hidden records lie in the middle, at the start, at the end and everywhere; the last case shows
// deleted records, so all three numbers come back.
INSTANTIATE_TEST_SUITE_P(Cases, DeletedTest,
                         testing::Values(DeletedCase{{false, true, false}, true, {1, 3}},
                                         DeletedCase{{true, true, false}, true, {3}},
                                         DeletedCase{{false, true, true}, true, {1}},
                                         DeletedCase{{true, true, true}, true, {}},
                                         DeletedCase{{true, false, true}, false, {1, 2, 3}}));

// Only '*' marks a record deleted, whatever other flag byte a writer left; a 0x1A inside the
// records is data, not the end of the table.
TEST(TableTest, OnlyAsteriskDeletesAndEndMarkInDataIsData) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("FLAG.DBF", {{"A", 'C', 1}},
                       {{false, {"a"}}, {false, {"b"}}, {false, {"c"}}, {false, {"d"}}}, &memory);
  // Header 65 bytes, records of 2 bytes.
  fixtures::PatchBytes("FLAG.DBF", 65, std::string(1, '\0'), &memory);
  // Records start at 65, 67, 69 and 71, each a flag byte and a data byte. Record 2 gets the flag
  // "D" and stays visible; record 3 gets '*' and a 0x1A as data; byte 72 is the data of record 4.
  fixtures::PatchBytes("FLAG.DBF", 67, "D", &memory);
  fixtures::PatchBytes("FLAG.DBF", 69, "*\x1A", &memory);
  fixtures::PatchBytes("FLAG.DBF", 72, "\x1A", &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("FLAG", "").ok());
  Status s = Status::Ok();
  // Record 3 is missing because deleted records are hidden unless SetDeletedHidden says otherwise.
  // Record 4 behind it proves that neither 0x1A ended the table.
  EXPECT_EQ(table_test::Walk(t, 1, &s), (std::vector<std::string>{"a", "b", "\x1A"}));
  EXPECT_TRUE(s.ok());
}

TEST(TableTest, ManyRecordsCrossTheReadBuffer) {
  files::MemoryFileSystem memory;
  std::vector<Row> rows;
  // Every fifth record is deleted, 600 of 3000, which leaves 2400. Record 3000 is one of them, so
  // the last visible one is 2999, right-aligned behind 96 blanks.
  for (int i = 1; i <= 3000; ++i) rows.push_back({i % 5 == 0, {std::to_string(i)}});
  fixtures::WriteTable("BIG.DBF", {{"N", 'N', 100}}, rows,
                       &memory);  // 101-byte records, several chunks
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("BIG", "").ok());
  Status s = Status::Ok();
  std::vector<std::string> got = table_test::Walk(t, 1, &s);
  ASSERT_TRUE(s.ok()) << s.what();
  ASSERT_EQ(got.size(), 2400u);
  EXPECT_EQ(got.back(), std::string(96, ' ') + "2999");
}

TEST(TableTest, LongCharacterFields) {
  files::MemoryFileSystem memory;
  // 303 characters in a field of 600 leave 297 blanks of padding.
  std::string long_text(300, 'a');
  long_text += "end";
  fixtures::WriteTable("LONG.DBF", {{"BIG", 'C', 600}, {"TAIL", 'C', 2}},
                       {{false, {long_text, "zz"}}}, &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("LONG", "").ok());
  // A length of 600 does not fit the one length byte, so the decimals byte carries the high part:
  // 600 = 2 * 256 + 88. The field must then report 0 decimals.
  EXPECT_EQ(t.fields()[0].length, 600);
  EXPECT_EQ(t.fields()[0].decimals, 0);
  EXPECT_EQ(Text(t, "BIG"), long_text + std::string(297, ' '));
  // TAIL lies behind the long field, so it reads correctly only if its offset counts all 600
  // bytes.
  EXPECT_EQ(Text(t, "TAIL"), "zz");
}

TEST(TableTest, CharacterDecimalsIgnoredWhenRecordLengthSaysSo) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("FALL.DBF", {{"A", 'C', 5}, {"B", 'C', 3}}, {{false, {"hello", "abc"}}},
                       &memory);
  // A non-zero decimal byte on a C field, with a record length that fits only without the
  // extension: the extension is dropped for the whole table.
  fixtures::PatchBytes("FALL.DBF", 32 + 17, std::string(1, '\x02'), &memory);
  Table t(IndexKind::kNtx, memory);
  Status s = t.Open("FALL", "");
  ASSERT_TRUE(s.ok()) << s.what();
  EXPECT_EQ(t.fields()[0].length, 5);
  EXPECT_EQ(Text(t, "A"), "hello");
  EXPECT_EQ(Text(t, "B"), "abc");
}

TEST(TableTest, Memos) {
  files::MemoryFileSystem memory;
  // The blank line inside the memo must survive: two line ends in a row do not end the text.
  std::string multi = "line one\r\nline two\r\n\r\nline four";
  std::string huge;
  // 300 lines of 13 to 15 bytes make 4390 bytes, so this memo runs over several 512-byte blocks,
  // and the short one after it starts well past them.
  for (int i = 0; i < 300; ++i) huge += "memo text " + std::to_string(i) + "\r\n";
  ASSERT_GT(huge.size(), 2000u);
  fixtures::WriteTable(
      "MEMO.DBF", {{"ID", 'N', 2}, {"NOTE", 'M', 10}},
      {{false, {"1", ""}}, {false, {"2", multi}}, {false, {"3", huge}}, {false, {"4", "short"}}},
      &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("MEMO", "").ok());
  EXPECT_EQ(Text(t, "NOTE"), "");
  ASSERT_TRUE(t.Skip().ok());
  EXPECT_EQ(Text(t, "NOTE"), multi);
  ASSERT_TRUE(t.Skip().ok());
  EXPECT_EQ(Text(t, "NOTE"), huge);
  ASSERT_TRUE(t.Skip().ok());
  EXPECT_EQ(Text(t, "NOTE"), "short");
}

TEST(TableTest, MemoWithoutTerminatorEndsAtEndOfFile) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("OPEN.DBF", {{"NOTE", 'M', 10}}, {{false, {"abc"}}}, &memory);
  // Keeps the 512-byte header block and puts 16 bytes in place of block 1, where the record's memo
  // starts. With no 0x1A and no full block, only the end of the file can stop the read.
  std::string dbt = fixtures::ReadBytes("OPEN.DBT", &memory).substr(0, 512) + "no end mark here";
  fixtures::WriteBytes("OPEN.DBT", dbt, &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("OPEN", "").ok());
  EXPECT_EQ(Text(t, "NOTE"), "no end mark here");
}

TEST(TableTest, MemoFieldFormsOfNoMemo) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("FORMS.DBF", {{"NOTE", 'M', 10}},
                       {{false, {"one"}}, {false, {""}}, {false, {""}}, {false, {""}}}, &memory);
  // Record 2: leading zeros; 3: all NULs; 4: the value 0.
  auto field = [](uint64_t recno) { return 65 + (recno - 1) * 11 + 1; };
  // Each record is a flag and 10 bytes, so the field of record 2 is at 65 + 11 + 1 = 77. Its
  // zero-padded 1 points to the same block as record 1, hence "one" twice in the result.
  fixtures::PatchBytes("FORMS.DBF", field(2), "0000000001", &memory);
  fixtures::PatchBytes("FORMS.DBF", field(3), std::string(10, '\0'), &memory);
  fixtures::PatchBytes("FORMS.DBF", field(4), "         0", &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("FORMS", "").ok());
  Status s = Status::Ok();
  EXPECT_EQ(table_test::Walk(t, 1, &s), (std::vector<std::string>{"one", "one", "", ""}));
  EXPECT_TRUE(s.ok()) << s.what();
}

TEST(TableTest, DbaseFourMemoBlockHeader) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("IV.DBF", {{"NOTE", 'M', 10}}, {{false, {"x"}}, {false, {"y"}}}, &memory);
  std::string dbt(512, '\0');
  // The header gives 3 as the next free block, after the two memos in blocks 1 and 2, and 512 as
  // the block size at byte 20.
  dbt.replace(0, 4, fixtures::U32(3));
  dbt.replace(20, 2, fixtures::U16(512));
  // The length in a block header counts the 8 header bytes as well, so "hello world" is stored as
  // 8 + 11 = 19. The NUL is added as its own string because one in a plain literal would end it.
  std::string block1 =
      "\xFF\xFF\x08" + std::string(1, '\0') + fixtures::U32(8 + 11) + "hello world";
  block1.resize(512, 'G');  // garbage after the counted length
  // The count here claims 40 bytes of text, but the 0x1A after "cut" ends the memo earlier, so the
  // shorter of the two limits holds.
  std::string block2 =
      "\xFF\xFF\x08" + std::string(1, '\0') + fixtures::U32(8 + 40) + "cut\x1A" + "rest";
  block2.resize(512, '\0');
  fixtures::WriteBytes("IV.DBT", dbt + block1 + block2, &memory);
  // The first byte of the table tells its dialect. Changing it to the dBASE IV memo form is what
  // makes the table read block headers instead of plain text.
  fixtures::PatchBytes("IV.DBF", 0, "\x8B", &memory);
  Table t(IndexKind::kNtx, memory);
  Status s = t.Open("IV", "");
  ASSERT_TRUE(s.ok()) << s.what();
  EXPECT_EQ(Text(t, "NOTE"), "hello world");
  ASSERT_TRUE(t.Skip().ok());
  EXPECT_EQ(Text(t, "NOTE"), "cut");
}

TEST(TableTest, ReopenClosesTheFirstTable) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("ONE.DBF", {{"A", 'C', 3}}, {{false, {"one"}}}, &memory);
  fixtures::WriteTable("two.dbf", {{"B", 'C', 3}}, {{false, {"two"}}, {false, {"2"}}}, &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("ONE", "").ok());
  ASSERT_TRUE(t.Open("TWO", "").ok());  // found without regard to case
  EXPECT_EQ(t.FieldName(1), "B");
  // Fields, count and current record all come from the second table; nothing of ONE remains.
  EXPECT_EQ(t.RecordCount(), 2u);
  EXPECT_EQ(Text(t, "B"), "two");
  // A failed open leaves no table open.
  EXPECT_TRUE(t.Open("THREE", "").IsOpenError());
  // The open of THREE fails while TWO is open, and TWO is closed all the same. Callers cannot go
  // on with the former table after an error.
  EXPECT_FALSE(t.IsOpen());
  EXPECT_TRUE(t.Eof());
}

// On the real directory: a name with a '/' names no file of the current directory, even when
// the path exists.
TEST(TableTest, ANameWithASlashNamesNoFileEvenWhenThePathExists) {
  // Declared before the table, so the directory is still there when the table is destroyed.
  fixtures::ScratchDir dir;
  fixtures::WriteTable("ONE.DBF", {{"A", 'C', 3}}, {{false, {"one"}}});
  Table t(IndexKind::kNtx, fixtures::CurrentDirectory());
  // This open proves that the file exists and can be read, so the refusal below can come only from
  // the slash in the name.
  ASSERT_TRUE(t.Open("ONE", "").ok());
  std::string elsewhere = dir.path() + "/ONE";
  Status s = t.Open(elsewhere, "");
  EXPECT_TRUE(s.IsOpenError());
  // The error gives the name as typed with the extension added, not a shortened one.
  EXPECT_EQ(s.file(), elsewhere + ".DBF");
  EXPECT_FALSE(t.IsOpen());
  EXPECT_TRUE(t.Eof());
}

}  // namespace
