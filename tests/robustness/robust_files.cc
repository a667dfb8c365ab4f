// Writes the files of one robustness case into the current directory:
//   robust_files big       BIG.DBF/.DBT: 4000 records, a report far larger than a pipe buffer
//   robust_files huge      BIG.DBF: the same kind of table with 40000 records, a report far
//                          larger than the program's queue
//   robust_files truncated T.DBF/.DBT, the table cut inside its last record
//   robust_files dbase7    T.DBF in dBASE 7's layout, which the program does not read
//   robust_files ntxloop   T.DBF/.DBT with T.NTX whose root page points to itself
//   robust_files controls  C.DBF: control bytes in field names and data; a file name with an
//                          escape sequence; C.EXPECT: the bytes the data must reach paper as
//   robust_files outside   work/ with T.DBF and a ZEP.MEM remembering ../T; T.DBF in the parent
//   robust_files hostile   names that are terminal commands, each reaching standard error:
//                          open/ a table ESC[41m remembered in ZEP.MEM whose memo file is missing;
//                          corrupt/ a damaged table ESC]0;PW BEL remembered in ZEP.MEM;
//                          field/ F.DBF whose first field, named ESC]0;PW BEL ESC[H, is empty
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/table/mem_file.h"
#include "tests/fixtures/damage_fixtures.h"
#include "tests/fixtures/dialect_fixtures.h"
#include "tests/fixtures/fixtures.h"

namespace {

// A directory `dir` whose ZEP.MEM remembers the table `table` (no index, all fields).
void RememberingDirectory(const std::string& dir, const std::string& table) {
  mkdir(dir.c_str(), 0755);
  fixtures::WriteBytes(dir + "/ZEP.MEM",
                       table::mem::FormatTextRecords(
                           {{"MS_ALL", "Y"}, {"MS_DBF", table}, {"MS_INDEX", "        "}}));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "big" || what == "huge") {
    std::vector<fixtures::Row> rows;
    const int records = what == "big" ? 4000 : 40000;
    for (int r = 1; r <= records; ++r) {
      char name[16];
      std::snprintf(name, sizeof name, "NAME%05d", r);
      rows.push_back({false, {name, std::to_string(r * 7), std::string(40, 'a' + r % 26)}});
    }
    fixtures::WriteTable("BIG.DBF", {{"NAME", 'C', 10}, {"QTY", 'N', 6}, {"TEXT", 'C', 40}}, rows);
  } else if (what == "truncated") {
    fixtures::WriteDamageTable("T.DBF", 30);
    fixtures::TruncateFile("T.DBF", fixtures::kDamageHeader + 30 * fixtures::kDamageRecord - 7);
  } else if (what == "dbase7") {
    fixtures::WriteDbase7Table("T.DBF", {{"NAME", 'C', 5}}, {{false, {"R001"}}});
  } else if (what == "ntxloop") {
    fixtures::WriteDamageTable("T.DBF", 30);
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (uint32_t r = 1; r <= 30; ++r) {
      char key[16];
      std::snprintf(key, sizeof key, "R%03u ", r);
      keys.push_back({key, r});
    }
    fixtures::IndexLayout l = fixtures::WriteNtx("T.NTX", "NAME", 5, keys, 2);
    const fixtures::IndexPage* root = &l.pages.front();
    for (const auto& p : l.pages) {
      if (p.level == l.levels - 1) root = &p;
    }
    fixtures::PatchU32("T.NTX", root->child_fields[1], static_cast<uint32_t>(root->offset));
  } else if (what == "controls") {
    std::string controls;
    for (int b = 1; b < 32; ++b) controls += static_cast<char>(b);
    fixtures::WriteTable("C.DBF", {{"A\x1b[2J", 'C', 31}, {"B\x07\x0d", 'C', 4}},
                         {{false, {controls, "\x1b]0;"}}});
    fixtures::WriteBytes("C.EXPECT", controls + " \x1b]0;");
    fixtures::WriteBytes("\x1b]0;pwned\x07\x1b[2J.DBF", "not a table");
  } else if (what == "outside") {
    fixtures::WriteDamageTable("T.DBF", 3);
    mkdir("work", 0755);
    if (chdir("work") != 0) return 1;
    fixtures::WriteDamageTable("T.DBF", 3);
    std::string mem;
    auto record = [&mem](const std::string& name, const std::string& text) {
      std::string header(32, '\0');
      header.replace(0, name.size(), name);
      header[11] = static_cast<char>(0xC3);
      header.replace(16, 2, fixtures::U16(static_cast<uint16_t>(text.size() + 1)));
      mem += header + text + std::string(1, '\0');
    };
    record("MS_ALL", "Y");
    record("MS_DBF", "../T    ");
    record("MS_INDEX", "        ");
    fixtures::WriteBytes("ZEP.MEM", mem + "\x1a");
  } else if (what == "hostile") {
    RememberingDirectory("open", "\x1b[41m");
    fixtures::WriteTable("open/\x1b[41m.DBF", {{"NAME", 'C', 5}, {"NOTE", 'M', 10}},
                         {{false, {"A", "memo"}}});
    std::remove("open/\x1b[41m.DBT");
    RememberingDirectory("corrupt", "\x1b]0;PW\x07");
    fixtures::WriteBytes("corrupt/\x1b]0;PW\x07.DBF", std::string(64, 'n'));
    mkdir("field", 0755);
    // Two fields of 0 and 5 bytes in a record of 6: the first one breaks the rule, by its name.
    std::string header(32, '\0');
    header[0] = 0x03;
    header.replace(8, 2, fixtures::U16(32 + 2 * 32 + 1));
    header.replace(10, 2, fixtures::U16(6));
    std::string hostile(32, '\0'), plain(32, '\0');
    hostile.replace(0, 10, "\x1b]0;PW\x07\x1b[H");
    hostile[11] = 'C';
    plain.replace(0, 4, "NAME");
    plain[11] = 'C';
    plain[16] = 5;
    fixtures::WriteBytes("field/F.DBF", header + hostile + plain + "\x0d" + " ABCDE" + "\x1a");
  } else {
    std::fprintf(stderr,
                 "usage: robust_files big|huge|truncated|ntxloop|controls|outside|hostile\n");
    return 2;
  }
  return 0;
}
