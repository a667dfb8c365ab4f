// Tables of the later dialects read by the engine: FoxPro 2 and Visual FoxPro tables with their
// .FPT memo files at every block size, dBASE IV tables with dBASE IV memo files, the binary field
// types of Visual FoxPro and the fields that are never listed; the memo file's kind told by the
// version byte and settled by the file's own header; damage to .FPT memos passed over like any
// memo's; layouts the program does not read refused as unsupported, not as corrupt.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"
#include "tests/fixtures/dialect_fixtures.h"
#include "tests/fixtures/fixtures.h"

namespace {

using fixtures::DialectField;
using fixtures::DialectRow;
using table::IndexKind;
using table::Status;
using table::Table;
using std::string_literals::operator""s;

// The listed fields as NAME:TYPE:LENGTH:DECIMALS.
std::vector<std::string> Fields(const Table& t) {
  std::vector<std::string> out;
  for (const table::Field& f : t.fields()) {
    out.push_back(f.name + ":" + f.type + ":" + std::to_string(f.length) + ":" +
                  std::to_string(f.decimals));
  }
  return out;
}

// Every record of the walk: its number, then each listed field's stored text, '|' between.
std::vector<std::string> Records(Table& t) {
  std::vector<std::string> out;
  for (int guard = 0; !t.Eof() && guard < 1000; ++guard) {
    std::string line = std::to_string(t.RecordNumber());
    for (int n = 1; n <= t.FieldCount(); ++n) {
      table::Value v;
      EXPECT_TRUE(t.GetValue(n, &v).ok());
      line += "|" + std::string(v.text);
    }
    out.push_back(line);
    EXPECT_TRUE(t.Skip().ok());
  }
  return out;
}

const std::vector<DialectField> kFoxFields = {
    {"NAME", 'C', 8}, {"AMOUNT", 'N', 7, 2}, {"NOTE", 'M', 10}, {"PIC", 'G', 10}};
// The second memo holds an end mark of dBASE III: an .FPT memo has its stated length, whole.
const std::vector<DialectRow> kFoxRows = {{false,
                                           {"first", "-1.50",
                                            "memo\x1A"
                                            "one",
                                            "\x01\x02"}},
                                          {false, {"", "", "", ""}},
                                          {true, {"gone", "1.00", "dead memo"}},
                                          {false, {"last", "2", std::string(700, 'n')}}};

TEST(DialectTest, FoxProMemosAtEveryBlockSize) {
  for (int block_size : {64, 512, 1, 0}) {
    files::MemoryFileSystem memory;
    fixtures::WriteDialectTable("FOX.DBF", fixtures::FoxPro2Table(kFoxFields, kFoxRows, block_size),
                                &memory);
    Table t(IndexKind::kNtx, memory);
    ASSERT_TRUE(t.Open("FOX", "").ok()) << block_size;
    // The general field is not listed; the numbers count only the listed fields.
    EXPECT_EQ(Fields(t), (std::vector<std::string>{"NAME:C:8:0", "AMOUNT:N:7:2", "NOTE:M:10:0"}));
    EXPECT_EQ(t.FieldNumber("PIC"), 0);
    EXPECT_EQ(Records(t),
              (std::vector<std::string>{"1|first   |  -1.50|memo\x1Aone", "2|        |       |",
                                        "4|last    |      2|" + std::string(700, 'n')}))
        << block_size;
    EXPECT_TRUE(t.damage().empty());
  }
}

const std::vector<DialectField> kVisualFields = fixtures::VisualSampleFields();

std::vector<DialectRow> VisualRows() {
  return {
      {false,
       {"abc", fixtures::Int32Bytes(-5), fixtures::Int64Bytes(-12345), fixtures::DoubleBytes(2.675),
        fixtures::DateTimeBytes(fixtures::JulianDay(2000, 2, 29), 86399999),
        std::string(150, 'x') + "\r\nend", "\x89PNG", "ab", "q!", std::string(1, '\0')}},
      {false, {"zed", fixtures::Int32Bytes(7), "", "", "", "", "", "", "", "\x02"s}}};
}

TEST(DialectTest, VisualFoxProTypesAndHiddenFields) {
  for (uint8_t version : {0x30, 0x31, 0x32}) {
    files::MemoryFileSystem memory;
    fixtures::DialectTable table = fixtures::VisualFoxProTable(kVisualFields, VisualRows());
    table.version = version;
    fixtures::WriteDialectTable("VFP.DBF", table, &memory);
    Table t(IndexKind::kNtx, memory);
    ASSERT_TRUE(t.Open("vfp", "").ok()) << int{version};
    // The picture and _NullFlags are never listed; a letter no dialect defines reads as C.
    EXPECT_EQ(Fields(t),
              (std::vector<std::string>{"NAME:C:6:0", "COUNT:I:4:0", "PRICE:Y:8:0", "RATIO:B:8:2",
                                        "STAMP:T:8:0", "NOTE:M:4:0", "TAG:V:5:0", "ODD:C:3:0"}));
    EXPECT_EQ(t.FieldNumber("_NullFlags"), 0);
    EXPECT_EQ(t.FieldNumber("TAG"), 7);
    // Offsets count the hidden fields' bytes.
    EXPECT_EQ(t.fields()[6].offset, 1 + 6 + 4 + 8 + 8 + 8 + 4 + 4);
    const std::vector<DialectRow> rows = VisualRows();
    const std::vector<std::string> records = Records(t);
    ASSERT_EQ(records.size(), 2u);
    const std::string first = "1|abc   |" + rows[0].values[1] + "|" + rows[0].values[2] + "|" +
                              rows[0].values[3] + "|" + rows[0].values[4] + "|" +
                              rows[0].values[5] + "|ab\0\0\0"s + "|q! ";
    EXPECT_EQ(records[0], first);
    EXPECT_EQ(records[1], "2|zed   |" + rows[1].values[1] + "|" + std::string(8, '\0') + "|" +
                              std::string(8, '\0') + "|" + std::string(8, '\0') + "||" +
                              std::string(5, '\0') + "|   ");
  }
}

TEST(DialectTest, DbaseFourMemosAreReadByTheirLength) {
  files::MemoryFileSystem memory;
  fixtures::WriteDialectTable(
      "D4.DBF",
      fixtures::Dbase4Table({{"NAME", 'C', 4}, {"NOTE", 'M', 10}, {"BIN", 'B', 10}},
                            {{false, {"a", std::string(600, 'm') + "\r\ntail", "\x01"}},
                             {false, {"b", "", ""}},
                             {false, {"c", "short", ""}}}),
      &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("D4", "").ok());
  // dBASE IV's binary memo is not listed.
  EXPECT_EQ(Fields(t), (std::vector<std::string>{"NAME:C:4:0", "NOTE:M:10:0"}));
  EXPECT_EQ(Records(t), (std::vector<std::string>{"1|a   |" + std::string(600, 'm') + "\r\ntail",
                                                  "2|b   |", "3|c   |short"}));
  EXPECT_TRUE(t.damage().empty());
}

// The memo file's own header decides when it disagrees with the table's version byte.
TEST(DialectTest, TheMemoFilesHeaderDecidesItsKind) {
  files::MemoryFileSystem memory;
  fixtures::WriteDialectTable("FOX.DBF", fixtures::FoxPro2Table(kFoxFields, kFoxRows), &memory);
  // A dBASE III version byte, and the .FPT under the name such a table's memo file has.
  fixtures::PatchBytes("FOX.DBF", 0, "\x83", &memory);
  memory.Put("FOX.DBT", fixtures::ReadBytes("FOX.FPT", &memory));
  memory.Remove("FOX.FPT");
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("FOX", "").ok());
  EXPECT_EQ(Records(t)[0], "1|first   |  -1.50|memo\x1Aone");

  // An .FPT whose header is neither an .FPT's nor a .DBT's.
  fixtures::WriteDialectTable("FOX.DBF", fixtures::FoxPro2Table(kFoxFields, kFoxRows), &memory);
  fixtures::PatchBytes("FOX.FPT", 4, "\x7F", &memory);
  fixtures::PatchBytes("FOX.FPT", 16, "\x07", &memory);
  Status s = t.Open("FOX", "");
  EXPECT_TRUE(s.IsCorruption()) << s.what();
  EXPECT_EQ(s.file(), "FOX.FPT");
}

struct FptDamage {
  const char* label;
  // Damages FOX.DBF / FOX.FPT, given where the memos went (the first one is record 1's NOTE).
  void (*damage)(const fixtures::DialectLayout& layout, files::MemoryFileSystem& memory);
  Status::Code code;  // kOk: the walk goes on, the first memo empty, the damage noted
  table::DamageKind kind = table::DamageKind::kMemoOutside;
  std::vector<uint32_t> records = {1};  // whose memos are passed over; none: nothing noted
  std::string first_memo = "";          // what record 1's memo reads
};

// Points record 1's NOTE at `block`.
void PointFirstMemoAt(const fixtures::DialectLayout& layout, uint64_t block,
                      files::MemoryFileSystem& memory) {
  char pointer[16];
  std::snprintf(pointer, sizeof pointer, "%10llu", static_cast<unsigned long long>(block));
  fixtures::PatchBytes("FOX.DBF", layout.memos[0].pointer_offset, pointer, &memory);
}

TEST(DialectTest, DamagedFptMemosArePassedOverAndADamagedHeaderStops) {
  using table::DamageKind;
  const FptDamage cases[] = {
      {"BlockInsideTheHeader",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         PointFirstMemoAt(l, 2, memory);
       },
       Status::Code::kOk, DamageKind::kMemoInHeader},
      {"BlockBeyondTheFile",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         PointFirstMemoAt(l, 999999, memory);
       },
       Status::Code::kOk},
      {"BlockHeaderCutOff",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         fixtures::TruncateFile("FOX.FPT", l.memos[0].block_offset + 5, &memory);
       },
       Status::Code::kOk,
       DamageKind::kMemoOutside,
       {1, 4}},  // the later memo goes too
      {"LengthBeyondTheFile",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         fixtures::PatchBytes("FOX.FPT", l.memos[0].block_offset + 4, "\x7F\xFF\xFF\xF0", &memory);
       },
       Status::Code::kOk, DamageKind::kMemoLength},
      // A pointer into the middle of the last memo's text: its "type word" is text.
      {"BlockInsideAnotherMemosText",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         PointFirstMemoAt(l, l.memos.back().block + 3, memory);
       },
       Status::Code::kOk, DamageKind::kMemoNotAMemo},
      {"TypeWordNeitherPictureNorText",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         fixtures::PatchBytes("FOX.FPT", l.memos[0].block_offset, std::string("\0\0\0\3", 4),
                              &memory);
       },
       Status::Code::kOk, DamageKind::kMemoNotAMemo},
      // A picture is a memo: its bytes are the text.
      {"TypeWordPicture",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         fixtures::PatchBytes("FOX.FPT", l.memos[0].block_offset, std::string(4, '\0'), &memory);
         fixtures::PatchBytes("FOX.FPT", l.memos[0].block_offset + 8, "MEMO", &memory);
       },
       Status::Code::kOk,
       DamageKind::kMemoOutside,
       {},
       "MEMO\x1Aone"},
      // An object (record 1's general field) prints nothing, and is no damage.
      {"TypeWordObject",
       [](const fixtures::DialectLayout& l, files::MemoryFileSystem& memory) {
         PointFirstMemoAt(l, l.memos[1].block, memory);
       },
       Status::Code::kOk,
       DamageKind::kMemoOutside,
       {}},
      {"HeaderCutShort",
       [](const fixtures::DialectLayout&, files::MemoryFileSystem& memory) {
         fixtures::TruncateFile("FOX.FPT", 300, &memory);
       },
       Status::Code::kCorruption},
  };
  for (const FptDamage& c : cases) {
    files::MemoryFileSystem memory;
    const fixtures::DialectLayout layout = fixtures::WriteDialectTable(
        "FOX.DBF", fixtures::FoxPro2Table(kFoxFields, kFoxRows), &memory);
    c.damage(layout, memory);
    Table t(IndexKind::kNtx, memory);
    Status s = t.Open("FOX", "");
    if (c.code != Status::Code::kOk) {
      EXPECT_EQ(s.code(), c.code) << c.label;
      EXPECT_EQ(s.file(), "FOX.FPT") << c.label;
      continue;
    }
    ASSERT_TRUE(s.ok()) << c.label << ": " << s.what();
    const std::vector<std::string> records = Records(t);
    ASSERT_EQ(records.size(), 3u) << c.label;
    EXPECT_EQ(records[0], "1|first   |  -1.50|" + c.first_memo) << c.label;
    if (c.records.empty()) {
      EXPECT_TRUE(t.damage().empty()) << c.label;
      continue;
    }
    if (c.kind == DamageKind::kMemoLength) {
      EXPECT_EQ(records[2], "4|last    |      2|" + std::string(700, 'n')) << c.label;
    }
    ASSERT_EQ(t.damage().size(), 1u) << c.label;
    EXPECT_EQ(t.damage()[0].kind, c.kind) << c.label;
    EXPECT_EQ(t.damage()[0].file, "FOX.FPT") << c.label;
    EXPECT_EQ(t.damage()[0].records, c.records) << c.label;
  }
}

// Indexes hold record numbers: they order these tables as any other.
TEST(DialectTest, IndexesOrderVisualFoxProTables) {
  for (IndexKind kind : {IndexKind::kNtx, IndexKind::kNdx}) {
    files::MemoryFileSystem memory;
    fixtures::WriteDialectTable(
        "VFP.DBF",
        fixtures::VisualFoxProTable(
            {{"NAME", 'C', 4}, {"NOTE", 'M', 4}},
            {{false, {"b", "memo b"}}, {false, {"c", ""}}, {false, {"a", "memo a"}}}),
        &memory);
    const std::vector<std::pair<std::string, uint32_t>> keys = {
        {"a   ", 3}, {"b   ", 1}, {"c   ", 2}};
    if (kind == IndexKind::kNtx) {
      fixtures::WriteNtx("VFP.NTX", "NAME", 4, keys, 0, &memory);
    } else {
      fixtures::WriteNdx("VFP.NDX", "NAME", 4, keys, 0, 0, &memory);
    }
    Table t(kind, memory);
    ASSERT_TRUE(t.Open("VFP", "VFP").ok());
    EXPECT_EQ(Records(t), (std::vector<std::string>{"3|a   |memo a", "1|b   |memo b", "2|c   |"}));
  }
}

// A table as a FoxPro-era writer left it, byte by byte: its field descriptors end with a line
// feed where dBASE puts a carriage return, and the header length counts that byte.
TEST(DialectTest, DescriptorsEndedByALineFeed) {
  files::MemoryFileSystem memory;
  auto descriptor = [](std::string name, char type, int offset, int length) {
    name.resize(11, '\0');
    return name + type + fixtures::U32(static_cast<uint32_t>(offset)) + static_cast<char>(length) +
           std::string(15, '\0');
  };
  const std::string dbf = "\x03\x5F\x07\x1A"s + fixtures::U32(2) + fixtures::U16(97) +
                          fixtures::U16(14) + std::string(17, '\0') + "\x01\0\0"s +
                          descriptor("NAME", 'C', 1, 8) + descriptor("QTY", 'N', 9, 5) + "\x0A" +
                          " Alpha      12" + " Beta       -3" + "\x1A";
  ASSERT_EQ(dbf.size(), 97u + 2 * 14 + 1);
  fixtures::WriteBytes("LF.DBF", dbf, &memory);
  Table t(IndexKind::kNtx, memory);
  Status s = t.Open("LF", "");
  ASSERT_TRUE(s.ok()) << s.what();
  EXPECT_EQ(Fields(t), (std::vector<std::string>{"NAME:C:8:0", "QTY:N:5:0"}));
  EXPECT_EQ(Records(t), (std::vector<std::string>{"1|Alpha   |   12", "2|Beta    |   -3"}));
  EXPECT_TRUE(t.damage().empty());
}

TEST(DialectTest, LayoutsTheProgramDoesNotReadAreUnsupported) {
  files::MemoryFileSystem memory;
  fixtures::WriteDbase7Table("SEVEN.DBF", {{"NAME", 'C', 5}}, {{false, {"x"}}}, &memory);
  fixtures::DialectTable locked = fixtures::Dbase4Table({{"NAME", 'C', 5}}, {{false, {"x"}}});
  locked.encrypted = 1;
  fixtures::WriteDialectTable("LOCKED.DBF", locked, &memory);
  Table t(IndexKind::kNtx, memory);
  const std::pair<const char*, const char*> cases[] = {{"SEVEN", "dBASE 7"},
                                                       {"LOCKED", "encrypted"}};
  for (const auto& [name, words] : cases) {
    Status s = t.Open(name, "");
    EXPECT_TRUE(s.IsUnsupported()) << name << ": " << s.what();
    EXPECT_EQ(s.file(), std::string(name) + ".DBF");
    EXPECT_NE(s.what().find(words), std::string::npos) << s.what();
  }
}

}  // namespace
