// Writes the tables of the print-scheduler test into the current directory:
//   cups_tables shop     SHOP.DBF/.DBT: five records of every field type, one deleted, memos
//   cups_tables umlaut   UMLAUT.DBF: text in code page 437 (letters with diaeresis, sharp s,
//                        box drawing), no language-driver byte
//   cups_tables long N   LONG.DBF: N numbered records of 58 characters a line
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fixtures/fixtures.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "shop") {
    fixtures::WriteTable(
        "SHOP.DBF",
        {{"ITEM", 'C', 12},
         {"PRICE", 'N', 8, 2},
         {"BOUGHT", 'D', 8},
         {"STOCK", 'L', 1},
         {"NOTE", 'M', 10}},
        {{false, {"Hammer", "12.50", "19890301", "T", "Wooden handle."}},
         {false, {"Saw", "-3.10", "", "F", ""}},
         {true, {"Old rake", "1.00", "19800101", "F", "Thrown away."}},
         {false, {"Nails 100", "0.99", "19911231", "T", "Boxes of 100.\r\nSold by weight too."}},
         {false, {"Glue & tape", "4.00", "19920615", " ", ""}}});
  } else if (what == "umlaut") {
    fixtures::WriteTable("UMLAUT.DBF", {{"NAME", 'C', 14}, {"MARK", 'C', 6}},
                         {{false, {"M\x81ller", "\xc4\xc4\xc4"}},
                          {false,
                           {"Gr\x94\xe1"
                            "e \x84\x8e\x99\x9a",
                            "\xc9\xcd\xbb"}},
                          {false, {"Plain", "ok"}}});
  } else if (what == "long" && argc > 2) {
    const int count = std::atoi(argv[2]);
    std::vector<fixtures::Row> rows;
    rows.reserve(count);
    for (int r = 1; r <= count; ++r) {
      char name[16];
      std::snprintf(name, sizeof name, "LINE%06d", r);
      rows.push_back({false, {name, std::to_string(r % 1000), std::string(40, 'a' + r % 26)}});
    }
    fixtures::WriteTable("LONG.DBF", {{"NAME", 'C', 10}, {"QTY", 'N', 6}, {"TEXT", 'C', 40}}, rows);
  } else {
    std::fprintf(stderr, "usage: cups_tables shop|umlaut|long N\n");
    return 2;
  }
  return 0;
}
