// Writes into the current directory the tables of the file-name tests on a real terminal, each
// with its .DBT memo file, its one record's NAME and memo naming the table:
//   customers.dbf, custom.dbf       a name longer than eight characters and a shorter one
//   café.dbf, caf\xE9.dbf            UTF-8, and a name that is not UTF-8 (Latin-1)
//   日本.dbf                         characters the screen lacks
//   Cust.DBF, CUST.dbf              names differing only in case, with Cust.DBT and CUST.dbt
//   verylongtablename.dbf           a name wider than the list's column
//   L...LONG6.DBF                   a name of 64 characters before its extension
// With an argument, only the one table of that name (in a directory of its own, say).
#include <string>
#include <vector>

#include "tests/fixtures/fixtures.h"

namespace {

void Table(const std::string& file) {
  fixtures::WriteTable(file, {{"NAME", 'C', 70}, {"NOTE", 'M', 10}},
                       {{false, {file, "memo of " + file}}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    Table(argv[1]);
    return 0;
  }
  const std::vector<std::string> files = {"customers.dbf",
                                          "custom.dbf",
                                          "caf\xC3\xA9.dbf",
                                          "caf\xE9.dbf",
                                          "\xE6\x97\xA5\xE6\x9C\xAC.dbf",
                                          "Cust.DBF",
                                          "CUST.dbf",
                                          "verylongtablename.dbf",
                                          std::string(60, 'L') + "ONG6.DBF"};
  for (const std::string& file : files) Table(file);
  return 0;
}
