// Writes the peer cross-check fixtures into the current directory with the test fixture
// writers: PEER.DBF with PEER.DBT (C, N, D, L, M fields, some records deleted), and PEER.NTX
// and PEER.NDX over its NAME field, both with several levels.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/fixtures/fixtures.h"

int main() {
  const int kRecords = 120;
  std::vector<fixtures::Row> rows;
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int r = 1; r <= kRecords; ++r) {
    char name[16], amount[16], date[16];
    std::snprintf(name, sizeof name, "N%04d", (r * 53) % 1000);
    std::snprintf(amount, sizeof amount, "%d.%02d", (r % 2 ? -1 : 1) * r * 7, r % 100);
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1990 + r % 30, 1 + r % 12, 1 + r % 28);
    std::string memo;
    if (r % 4 == 1) memo = "memo " + std::to_string(r) + "\r\nsecond line";
    if (r == 5) memo = std::string(2500, 'x') + "end";
    rows.push_back(
        {r % 9 == 0, {name, amount, r % 11 == 0 ? "" : date, r % 3 == 0 ? "F" : "T", memo}});
    keys.push_back({name, static_cast<uint32_t>(r)});
  }
  std::sort(keys.begin(), keys.end());
  fixtures::WriteTable("PEER.DBF",
                       {{"NAME", 'C', 10},
                        {"AMOUNT", 'N', 10, 2},
                        {"WHEN", 'D', 8},
                        {"PAID", 'L', 1},
                        {"NOTE", 'M', 10}},
                       rows);
  fixtures::IndexLayout ntx = fixtures::WriteNtx("PEER.NTX", "NAME", 10, keys, 4);
  fixtures::IndexLayout ndx = fixtures::WriteNdx("PEER.NDX", "NAME", 10, keys, 4);
  std::printf("ntx levels %d, ndx levels %d\n", ntx.levels, ndx.levels);
  return ntx.levels >= 3 && ndx.levels >= 3 ? 0 : 1;
}
