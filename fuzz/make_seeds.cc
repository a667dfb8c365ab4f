// Writes the seed corpora of the fuzz targets with the test fixture writers:
//   make_seeds DIR   ->  DIR/dbf_fuzzer/*, ntx_fuzzer/*, ndx_fuzzer/*, tag_index_fuzzer/*,
//                        mem_fuzzer/*, flow_fuzzer/*
// The index seeds fit the fixed table of the index targets (fuzz_support.cc).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "runtime/files/memory_file_system.h"
#include "runtime/table/mem_file.h"
#include "tests/fixtures/dialect_fixtures.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/tag_index_fixtures.h"

namespace {

using fixtures::FieldSpec;
using fixtures::Row;
using Keys = std::vector<std::pair<std::string, uint32_t>>;

// Set once by main, as an absolute path, before the first seed is written. The functions below
// that write seeds build their paths from it, so none of them may run earlier.
std::string out_dir;

// A DBF seed: the length word, the table, then its memo file when there is one.
void DbfSeed(const std::string& name, const std::vector<FieldSpec>& fields,
             const std::vector<Row>& rows, bool show_deleted = false) {
  // A fresh in-memory directory for each seed: S.DBT is looked up by name below, and one left by
  // an earlier table would end up in the seed of a table that has no memo field.
  files::MemoryFileSystem memory;
  fixtures::WriteTable("S.DBF", fields, rows, &memory);
  std::string dbf = fixtures::ReadBytes("S.DBF", &memory);
  // A table without a memo field, such as the "no_memo" seed, yields no S.DBT; its seed then ends
  // with the table.
  std::string dbt = memory.Get("S.DBT").value_or("");
  // The low 31 bits hold the table's length and the top bit asks for deleted records to be shown,
  // so a 400-byte table gives 0x00000190 or 0x80000190. The memo file needs no length, being
  // whatever follows the table.
  uint32_t head = static_cast<uint32_t>(dbf.size()) | (show_deleted ? 0x80000000u : 0);
  std::string seed = fixtures::U32(head) + dbf + dbt;
  fixtures::WriteBytes(out_dir + "/dbf_fuzzer/" + name, seed);
}

// A DBF seed of a later dialect, with its .FPT or .DBT when it has one.
void DialectSeed(const std::string& name, const fixtures::DialectTable& table) {
  files::MemoryFileSystem memory;
  // The layout tells where the memo file went, as its extension depends on the dialect; an empty
  // path means the table has none.
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable("S.DBF", table, &memory);
  std::string dbf = fixtures::ReadBytes("S.DBF", &memory);
  std::string memo = layout.memo_path.empty() ? "" : fixtures::ReadBytes(layout.memo_path, &memory);
  fixtures::WriteBytes(out_dir + "/dbf_fuzzer/" + name,
                       fixtures::U32(static_cast<uint32_t>(dbf.size())) + dbf + memo);
}

void DialectSeeds() {
  using fixtures::DialectField;
  using fixtures::DialectRow;
  const std::vector<DialectField> fox = {
      {"NAME", 'C', 8}, {"AMOUNT", 'N', 7, 2}, {"NOTE", 'M', 10}, {"PIC", 'G', 10}};
  // Rows may give fewer values than there are fields: the second gives none, and the deleted one
  // leaves out PIC. The 700-byte memo is longer than one block at either 64 or 512 bytes.
  const std::vector<DialectRow> fox_rows = {{false, {"first", "-1.50", "memo one", "\x01\x02"}},
                                            {false, {}},
                                            {true, {"gone", "1.00", "dead memo"}},
                                            {false, {"last", "2", std::string(700, 'n')}}};
  for (int block_size : {64, 512, 0}) {
    DialectSeed("foxpro_block_" + std::to_string(block_size),
                fixtures::FoxPro2Table(fox, fox_rows, block_size));
  }
  const std::vector<DialectField> visual = fixtures::VisualSampleFields();
  // Each row gives its ten values in the order of fixtures::VisualSampleFields(), so a change of
  // the fields there needs the same change here. 86399999 is the last millisecond of a day, here
  // 29 February of a leap year. The final NUL is built by count because the literal "\0" would
  // convert to an empty string.
  const std::vector<DialectRow> visual_rows = {
      {false,
       {"abc", fixtures::Int32Bytes(-5), fixtures::Int64Bytes(-12345), fixtures::DoubleBytes(2.675),
        fixtures::DateTimeBytes(fixtures::JulianDay(2000, 2, 29), 86399999), "two\r\nlines",
        "\x89PNG", "ab", "q!", std::string(1, '\0')}},
      {false,
       {"zed", fixtures::Int32Bytes(7), "", fixtures::DoubleBytes(1e300), "", "", "", "", "",
        "\x02"}}};
  DialectSeed("visual", fixtures::VisualFoxProTable(visual, visual_rows));
  // Same fields and rows as "visual"; only the 512 passed here and the version byte, replaced once
  // the table is built, set this seed apart.
  fixtures::DialectTable visual_db = fixtures::VisualFoxProTable(visual, visual_rows, 512);
  visual_db.version = 0x32;
  DialectSeed("visual_varchar", visual_db);
  DialectSeed("dbase4",
              fixtures::Dbase4Table({{"NAME", 'C', 4}, {"NOTE", 'M', 10}, {"BIN", 'B', 10}},
                                    {{false, {"a", std::string(600, 'm'), "\x01"}},
                                     {false, {"b", "", ""}},
                                     {false, {"c", "short", ""}}}));
  // The dBASE 7 fixture writes its file directly instead of returning a DialectTable, so
  // DialectSeed cannot take it. The seed is put together here in the same form, length word first,
  // with no memo part.
  files::MemoryFileSystem memory;
  fixtures::WriteDbase7Table("S.DBF", {{"NAME", 'C', 5}}, {{false, {"x"}}}, &memory);
  const std::string seven = fixtures::ReadBytes("S.DBF", &memory);
  fixtures::WriteBytes(out_dir + "/dbf_fuzzer/dbase7",
                       fixtures::U32(static_cast<uint32_t>(seven.size())) + seven);
}

// Gives one key per record for records 1 to `count`, in rising key order. A count below
// kIndexTableRecords makes an index that covers only the start of the table.
Keys TableKeys(bool shuffled, uint32_t count = fuzz::kIndexTableRecords) {
  Keys keys;
  for (uint32_t r = 1; r <= count; ++r) {
    char buf[16];
    // Four letters, four digits and two blanks fill the 10 characters of NAME, which is also the
    // key length main passes to the index writers: record 7 gives "NAME0007  ".
    std::snprintf(buf, sizeof buf, "NAME%04u  ", r);
    keys.emplace_back(buf, r);
  }
  if (shuffled) {
    // Same keys, record numbers in a scrambled but fixed order: the walk never compares keys.
    for (size_t i = 0; i < keys.size(); ++i)
      keys[i].second = static_cast<uint32_t>((i * 17) % count + 1);
  }
  return keys;
}

// Seeds of the FoxPro and dBASE IV index target: the selector byte (0 .IDX, 1 .CDX, 2 .MDX; 0x80
// names the tag NAME), then the file, over the fixed table's NAME, QTY and WHEN.
void TagIndexSeeds() {
  using fixtures::TagSpec;
  // Builds a tag whose expression is simply the field of the same name, with keys for records 1 to
  // `count`. Callers then adjust the copy they get, for instance to make it descending or to add a
  // condition.
  auto tag = [](const char* name, char type, uint32_t count = fuzz::kIndexTableRecords,
                int max_entries = 0) {
    TagSpec t;
    t.name = name;
    t.expression = name;
    t.type = type;
    t.max_entries = max_entries;
    for (uint32_t r = 1; r <= count; ++r) {
      char value[16];
      // `value` is filled only for the types C, N and D, so a tag of another type needs its own
      // line here. Unlike the keys of TableKeys, the text is not padded to the field's width.
      if (type == 'C') std::snprintf(value, sizeof value, "NAME%04u", r);
      // Record 3 gives "3.75", and the values rise with the record number.
      if (type == 'N') std::snprintf(value, sizeof value, "%.2f", r * 1.25);
      // Month and day stay within 1..12 and 1..28, so every date exists. They do not rise with the
      // record number: record 11 gives 20241212 and record 12 gives 20240113.
      if (type == 'D') std::snprintf(value, sizeof value, "2024%02u%02u", r % 12 + 1, r % 28 + 1);
      t.keys.push_back({value, r});
    }
    return t;
  };
  const TagSpec name = tag("NAME", 'C'), deep = tag("NAME", 'C', 12, 2), when = tag("WHEN", 'D');
  TagSpec qty = tag("QTY", 'N', 12, 3);
  qty.descending = true;
  TagSpec some = tag("SOME", 'C', 7);
  // The condition and the count of 7 belong together: the tag has keys for just those records for
  // which RECNO() < 8 holds. Change one and the other must follow.
  some.for_expression = "RECNO() < 8";
  const TagSpec none = tag("NONE", 'C', 0);
  const std::string dir = out_dir + "/tag_index_fuzzer/";
  files::MemoryFileSystem memory;
  // Seeds stay within the target's 16384-byte inputs (scripts/fuzz).
  auto seed = [&dir, &memory](const std::string& file, char selector) {
    fixtures::WriteBytes(dir + file,
                         std::string(1, selector) + fixtures::ReadBytes("SEED", &memory));
  };
  fixtures::WriteStandardIdx("SEED", name, &memory);
  seed("standard_idx", 0);
  fixtures::WriteStandardIdx("SEED", deep, &memory);
  seed("standard_idx_deep", 0);
  fixtures::WriteCompactIdx("SEED", name, &memory);
  seed("compact_idx", 0);
  fixtures::WriteCompactIdx("SEED", qty, &memory);
  seed("compact_idx_deep_descending", 0);
  fixtures::WriteCompactIdx("SEED", none, &memory);
  seed("compact_idx_empty", 0);
  fixtures::WriteCdx("SEED", {name, qty, when, some}, &memory);
  // 0x81 is kind 1 (.CDX) with the bit that asks for the tag NAME; 0x82 below does the same for
  // .MDX. Files of several tags need that bit, as opening them without a tag name is refused. The
  // files of one tag use the plain selectors 1 and 2.
  seed("cdx", '\x81');
  fixtures::WriteCdx("SEED", {deep}, &memory);
  seed("cdx_one_deep_tag", 1);
  fixtures::WriteMdx("SEED", {qty, name, when, some}, &memory);
  seed("mdx", '\x82');
  fixtures::WriteMdx("SEED", {deep}, &memory);
  seed("mdx_one_deep_tag", 2);
  fixtures::WriteMdx("SEED", {none}, &memory);
  seed("mdx_one_empty_tag", 2);
}

// One memory-file record: 32-byte header (name, type letter with bit 7 set, bytes 16 and 17),
// then its data.
std::string MemRecord(const std::string& name, char type, const std::string& data, int b16,
                      int b17) {
  // The name overwrites leading zeros, so the header stays 32 bytes long. A name may have at most
  // 10 characters, which leaves a NUL before the type letter in byte 11.
  std::string h(32, '\0');
  h.replace(0, name.size(), name);
  h[11] = static_cast<char>(type | 0x80);
  h[16] = static_cast<char>(b16);
  h[17] = static_cast<char>(b17);
  return h + data;
}

std::string MemText(const std::string& name, const std::string& text) {
  // The stored length counts the closing NUL: "Y" is stored as 2. It is split low byte first, so
  // the 300-character text below, with length 301 (0x012D), puts 0x2D in byte 16 and 0x01 in byte
  // 17.
  size_t n = text.size() + 1;
  return MemRecord(name, 'C', text + '\0', static_cast<int>(n & 0xFF), static_cast<int>(n >> 8));
}

// The eight bytes are copied in the byte order of the machine that runs this program.
std::string Double(double d) {
  std::string out(8, '\0');
  unsigned char bytes[8];
  std::memcpy(bytes, &d, 8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bytes[i]);
  return out;
}

void MemSeeds() {
  const std::string dir = out_dir + "/mem_fuzzer/";
  fixtures::WriteBytes(dir + "settings", MemText("MS_ALL", "Y") + MemText("MS_DBF", "CUST    ") +
                                             MemText("MS_INDEX", "        ") + "\x1A");
  // 2451545 is the Julian day number of 1 January 2000, while 1e100 is far beyond any real day.
  // The long text is there to need the high byte of the length.
  fixtures::WriteBytes(dir + "all_types", MemRecord("AMOUNT", 'N', Double(-12.5), 10, 2) +
                                              MemRecord("BORN", 'D', Double(2451545.0), 1, 0) +
                                              MemRecord("NODATE", 'D', Double(1e100), 1, 0) +
                                              MemRecord("OK", 'L', std::string(1, '\1'), 1, 0) +
                                              MemText("ms_dbf", "lower") +
                                              MemText("LONG", std::string(300, 'z')) + "\x1A");
  std::string garbage = MemText("MS_DBF", "T");
  // These header bytes are the ones MemRecord leaves zero outside the name, the type and bytes 16
  // and 17, so filling them changes nothing that the record states.
  for (size_t i : {12, 13, 14, 15, 18, 25, 31}) garbage[i] = '\xA5';
  garbage[8] = 'X';  // after the name's NUL
  fixtures::WriteBytes(dir + "garbage_header", garbage + MemText("MS_ALL", "N") + "\x1A");
  // The second record is 37 bytes whole, 32 of header and 5 of data. Cut to 34, it promises five
  // data bytes and delivers "CU", and no 0x1A follows.
  fixtures::WriteBytes(dir + "short_data",
                       MemText("MS_ALL", "Y") + MemText("MS_DBF", "CUST").substr(0, 34));
}

// A seed of the whole-program target: flags, the five lengths, the five parts, the printer script.
void FlowSeed(const std::string& name, int flags, const std::string& dbf, const std::string& memo,
              const std::string& index, const std::string& mem, const std::string& keys,
              const std::string& printer = "") {
  // Low byte first: 300 becomes 0x2C 0x01. Only 16 bits are kept, so a part must not exceed 65535
  // bytes or the parts after it would be split in the wrong places.
  auto u16 = [](size_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  };
  std::string seed(1, static_cast<char>(flags));
  // The lengths are in the same order as the parts joined below. With the flag byte they take 11
  // bytes; the printer script has no length and runs to the end of the seed.
  for (const std::string* part : {&dbf, &memo, &index, &mem, &keys}) seed += u16(part->size());
  seed += dbf + memo + index + mem + keys + printer;
  fixtures::WriteBytes(out_dir + "/flow_fuzzer/" + name, seed);
}

// Flags of the whole-program seeds.
constexpr int kNdxBuild = 1, kSettings = 2, kSettingsWriteFails = 4, kOneByteQueue = 0x20;
// The flags are separate bits joined with |: "remembered_all" has 2, 1 and 4, which makes 7, and
// "printer_refuses" has 0x10 and 0x20, which makes 0x30.
constexpr int kFailedOpens2 = 0x10, kUtf8Printer = 0x40;

// Expects the table that main builds: NAME must be C 10, there must be a memo field, as S.DBT is
// read without a check, and the keys below name rows 1, 3, 4 and 5 by hand. Row 2 is deleted and
// has no key. A change of the rows in main has to be carried over here.
void FlowSeeds(const std::vector<FieldSpec>& fields, const std::vector<Row>& rows) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("S.DBF", fields, rows, &memory);
  const std::string dbf = fixtures::ReadBytes("S.DBF", &memory);
  const std::string dbt = fixtures::ReadBytes("S.DBT", &memory);
  // Keys of the NAME field (C 10) of the records shown, in name order.
  const Keys keys = {{"Brown     ", 4}, {"Green     ", 5}, {"Smith     ", 1}, {"          ", 3}};
  fixtures::WriteNtx("S.NTX", "NAME", 10, keys, 0, &memory);
  fixtures::WriteNdx("S.NDX", "NAME", 10, keys, 0, 0, &memory);
  const std::string ntx = fixtures::ReadBytes("S.NTX", &memory);
  const std::string ndx = fixtures::ReadBytes("S.NDX", &memory);
  const std::string mem = table::mem::FormatTextRecords(
      {{"MS_ALL", "N"}, {"MS_DBF", "T       "}, {"MS_INDEX", "T       "}});
  const std::string esc(1, '\x1B');
  // Built by count, as a string made from the literal "\0" would be empty.
  const std::string f8(1, '\0');
  const std::string next("\x7F");  // ends a burst

  FlowSeed("all_fields", 0, dbf, dbt, "", "", "T\r\r\r");
  // Letters of code page 437 in a name and a memo with a soft line break, to a UTF-8 printer.
  fixtures::WriteTable("D.DBF", {{"NAME", 'C', 8}, {"NOTE", 'M', 10}},
                       {{false,
                         {"M\x81ller",
                          "Gr\xE1\x8D\nstra\xE1"
                          "e"}},
                        {false, {"\x9A", ""}}},
                       &memory);
  FlowSeed("code_page_437_utf8", kUtf8Printer, fixtures::ReadBytes("D.DBF", &memory),
           fixtures::ReadBytes("D.DBT", &memory), "", "", "T\r\r\r");
  FlowSeed("index_order_ntx", 0, dbf, dbt, ntx, "", "T\rT\r\r");
  // The index part carries no mark of its kind, so kNdxBuild has to go with an NDX file and stay
  // clear with an NTX file.
  FlowSeed("index_order_ndx", kNdxBuild, dbf, dbt, ndx, "", "T\rT\r\r");
  // kSettings goes with a filled settings part. `next` after each key puts it in a burst of its
  // own, where "T\r\r\r" arrives as one.
  FlowSeed("chosen_fields", kSettings, dbf, dbt, ntx, mem,
           f8 + next + "5" + next + "\r" + next + "1" + next + "\r" + next + f8);
  FlowSeed("remembered_all", kSettings | kNdxBuild | kSettingsWriteFails, dbf, dbt, ndx,
           table::mem::FormatTextRecords(
               {{"MS_ALL", "Y"}, {"MS_DBF", "T       "}, {"MS_INDEX", "        "}}),
           f8 + next + "Y");
  // Esc between records, then Y: the cancel; the printer takes a few bytes at a time.
  FlowSeed("cancelled", kOneByteQueue, dbf, dbt, "", "",
           "T\r\r\r" + next + "Y" + std::string("\x80\x80\x9B", 3),
           std::string("\x05\x07\x00\x03\x09\x10", 6));
  // Refusals answered Y, a busy printer, then N at the second refusal.
  FlowSeed("printer_refuses", kFailedOpens2 | kOneByteQueue, dbf, dbt, "", "",
           "T\r\r\r" + next + "Y" + next + "Y" + next + "Y" + next + "N",
           std::string("\x10\xF0\x00\x00\x00\x00\x20\xF0\x30", 9));
  // A copy, as the seeds after it still need the intact table. The offset lands in the memo
  // pointer only because NOTE is the last field of the table; another field placed after it would
  // be damaged instead.
  std::string damaged = dbf;
  damaged[damaged.size() - 2] = '9';  // the last record's memo block, beyond the memo file
  FlowSeed("damaged_memo_pointer", 0, damaged, dbt, "", "", "T\r\r\r");
  // The memo part is empty although the records still point to memo blocks.
  FlowSeed("memo_file_missing", 0, dbf, "", "", "", "T\r\r\r" + next + "Y" + next + "N");
  // Here the settings give names with a directory part, one relative and one absolute, where the
  // other seeds have bare names.
  FlowSeed(
      "names_from_settings", kSettings, dbf, dbt, ntx,
      table::mem::FormatTextRecords({{"MS_ALL", "Y"}, {"MS_DBF", "../T"}, {"MS_INDEX", "/etc/T"}}),
      f8 + next + esc);

  // A Visual FoxPro table with its .FPT, in natural order and by an index of its NAME.
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable(
      "V.DBF",
      fixtures::VisualFoxProTable(
          {{"NAME", 'C', 6}, {"COUNT", 'I', 4}, {"NOTE", 'M', 4}, {"STAMP", 'T', 8}},
          {{false,
            {"abc", fixtures::Int32Bytes(-5), "two\r\nlines",
             fixtures::DateTimeBytes(fixtures::JulianDay(2000, 2, 29), 86399999)}},
           {true, {"gone", fixtures::Int32Bytes(1), "dead", ""}},
           {false, {"zed", fixtures::Int32Bytes(7), "", ""}}}),
      &memory);
  const std::string vfp = fixtures::ReadBytes("V.DBF", &memory);
  const std::string fpt = fixtures::ReadBytes(layout.memo_path, &memory);
  // The keys are padded to the six characters of this table's NAME. Record 2 is deleted and left
  // out, so the index goes from record 1 to record 3.
  fixtures::WriteNtx("V.NTX", "NAME", 6, {{"abc   ", 1}, {"zed   ", 3}}, 0, &memory);
  FlowSeed("visual_foxpro", 0, vfp, fpt, "", "", "T\r\r\r");
  FlowSeed("visual_foxpro_utf8", kUtf8Printer, vfp, fpt, "", "", "T\r\r\r");
  FlowSeed("visual_foxpro_index", 0, vfp, fpt, fixtures::ReadBytes("V.NTX", &memory), "",
           "T\rT\r\r");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  // Made absolute so that the paths built from it do not depend on how DIR was typed.
  out_dir = std::filesystem::absolute(argv[1]).string();
  // The directories must exist before the first seed is written. Ones already there are accepted,
  // so the program can be run again on the same DIR.
  for (const char* t :
       {"dbf_fuzzer", "ntx_fuzzer", "ndx_fuzzer", "tag_index_fuzzer", "mem_fuzzer", "flow_fuzzer"})
    std::filesystem::create_directories(out_dir + "/" + t);

  const std::vector<FieldSpec> all_types = {{"NAME", 'C', 10},
                                            {"AMOUNT", 'N', 8, 2},
                                            {"WHEN", 'D', 8},
                                            {"PAID", 'L', 1},
                                            {"NOTE", 'M', 10}};
  // Besides plain values, the rows hold ones that fit the field's width but not its type: "*****"
  // and "1e5" as numbers, 30 February 2023 and all zeros as dates, "?" as a logical. FlowSeeds
  // relies on the order of these rows.
  const std::vector<Row> rows = {
      {false, {"Smith", "12.50", "20240115", "T", "one line"}},
      {true, {"Jones", "-3.25", "19991231", "F", "deleted one"}},
      {false, {"", "", "", "?", ""}},
      {false, {"Brown", "*****", "00000000", "y", "first\r\nsecond\r\nthird"}},
      {false, {"Green", "1e5", "20230230", "n", "x"}},
  };
  DbfSeed("types", all_types, rows);
  // The same table as "types"; just the top bit of the length word differs.
  DbfSeed("types_deleted_shown", all_types, rows, true);
  DbfSeed("no_memo", {{"CODE", 'C', 4}, {"RATE", 'F', 10, 3}, {"QTY", 'N', 3}},
          {{false, {"A1", "3.142", "7"}}, {false, {"B2", "-0.500", "12"}}, {true, {"C3", "", ""}}});
  // A width of 300 does not fit the single length byte of a DBF field descriptor, which ends at
  // 255.
  DbfSeed("long_char", {{"TEXT", 'C', 300}, {"N", 'N', 2}},
          {{false, {std::string(300, 'x'), "1"}}, {false, {"short", "2"}}});
  DbfSeed("empty", {{"NAME", 'C', 8}, {"NOTE", 'M', 10}}, {});
  // The first memo takes more than four blocks of 512 bytes, and the third record's memo comes
  // after it, with an empty one between.
  DbfSeed("long_memo", {{"ID", 'N', 4}, {"NOTE", 'M', 10}},
          {{false, {"1", std::string(2100, 'm')}}, {false, {"2", ""}}, {false, {"3", "end"}}});

  fixtures::WriteNtx(out_dir + "/ntx_fuzzer/one_page", "NAME", 10, TableKeys(false));
  fixtures::WriteNtx(out_dir + "/ntx_fuzzer/deep", "NAME", 10, TableKeys(false, 12), 2);
  // UPPER leaves these keys as they are, since they hold only capitals, digits and blanks, so the
  // expression differs from the other seeds while the key values stay of the same form.
  fixtures::WriteNtx(out_dir + "/ntx_fuzzer/shuffled", "UPPER(NAME)", 10, TableKeys(true, 20), 4);
  fixtures::WriteNtx(out_dir + "/ntx_fuzzer/empty", "NAME", 10, {});
  fixtures::WriteNdx(out_dir + "/ndx_fuzzer/one_page", "NAME", 10, TableKeys(false));
  fixtures::WriteNdx(out_dir + "/ndx_fuzzer/deep", "NAME", 10, TableKeys(false, 12), 2);
  fixtures::WriteNdx(out_dir + "/ndx_fuzzer/shuffled", "UPPER(NAME)", 10, TableKeys(true, 20), 3);
  fixtures::WriteNdx(out_dir + "/ndx_fuzzer/empty", "NAME", 10, {});
  TagIndexSeeds();
  DialectSeeds();
  MemSeeds();
  // Takes the table of the "types" seed, so the whole-program seeds meet the same odd values and
  // the same deleted record.
  FlowSeeds(all_types, rows);
  return 0;
}
