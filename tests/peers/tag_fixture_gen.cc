// Writes the FoxPro and dBASE IV index fixtures of the peer cross-check into the current
// directory: PEER.DBF (NAME C 10, AMOUNT N 10.2, WHEN D, duplicates in each), standard and compact
// .IDX files, PEER.CDX and PEER.MDX with tags of each key type, a descending tag, a FOR tag and a
// unique one, every tree of several levels. Prints one line per index to cross-check: the file,
// its tag ("-" for none) and 1 when the program walks it against its stored order.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/tag_index_fixtures.h"

namespace {

using fixtures::TagSpec;

struct Columns {
  std::vector<std::pair<std::string, uint32_t>> name, amount, when, some, unique;
};

TagSpec Tag(const std::string& name, const std::string& expression, char type,
            std::vector<std::pair<std::string, uint32_t>> keys, int max_entries) {
  TagSpec tag;
  tag.name = name;
  tag.expression = expression;
  tag.type = type;
  tag.key_length = 10;
  tag.keys = std::move(keys);
  tag.max_entries = max_entries;
  return tag;
}

}  // namespace

int main() {
  const int kRecords = 150;
  std::vector<fixtures::Row> rows;
  Columns c;
  for (int r = 1; r <= kRecords; ++r) {
    char name[16], amount[16], date[16];
    std::snprintf(name, sizeof name, "N%03d", (r * 53) % 60);  // each name about 2.5 times
    std::snprintf(amount, sizeof amount, "%d.%02d", (r % 2 ? -1 : 1) * (r % 40) * 7, r % 4 * 25);
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1990 + r % 30, 1 + r % 12, 1 + r % 28);
    rows.push_back({false, {name, amount, date}});
    const uint32_t recno = static_cast<uint32_t>(r);
    c.name.push_back({name, recno});
    c.amount.push_back({amount, recno});
    c.when.push_back({date, recno});
    if (r % 3 == 0) c.some.push_back({name, recno});
    if (r <= 60) c.unique.push_back({name, recno});
  }
  fixtures::WriteTable("PEER.DBF", {{"NAME", 'C', 10}, {"AMOUNT", 'N', 10, 2}, {"WHEN", 'D', 8}},
                       rows);
  std::vector<TagSpec> tags = {
      Tag("NAME", "NAME", 'C', c.name, 4), Tag("AMOUNT", "AMOUNT", 'N', c.amount, 5),
      Tag("WHEN", "WHEN", 'D', c.when, 6), Tag("NAMEDOWN", "NAME", 'C', c.name, 4),
      Tag("SOME", "NAME", 'C', c.some, 3), Tag("ONCE", "NAME", 'C', c.unique, 4)};
  tags[3].descending = true;
  tags[4].for_expression = "MOD(RECNO(), 3) = 0";
  tags[5].unique = true;

  int shallow = 0;
  auto deep = [&shallow](const fixtures::TagLayout& layout) {
    if (layout.levels < 3) ++shallow;
  };
  deep(fixtures::WriteStandardIdx("PEER_S.IDX", tags[0]));
  std::printf("PEER_S.IDX - 0\n");
  deep(fixtures::WriteStandardIdx("PEER_SN.IDX", tags[1]));
  std::printf("PEER_SN.IDX - 0\n");
  for (size_t i = 0; i < 4; ++i) {
    const std::string file = "PEER_C" + std::to_string(i) + ".IDX";
    deep(fixtures::WriteCompactIdx(file, tags[i]));
    std::printf("%s - %d\n", file.c_str(), tags[i].descending ? 1 : 0);
  }
  for (const fixtures::TagLayout& layout : fixtures::WriteCdx("PEER.CDX", tags)) deep(layout);
  for (const fixtures::TagLayout& layout : fixtures::WriteMdx("PEER.MDX", tags)) deep(layout);
  for (const TagSpec& tag : tags) {
    std::printf("PEER.CDX %s %d\n", tag.name.c_str(), tag.descending ? 1 : 0);
    std::printf("PEER.MDX %s 0\n", tag.name.c_str());
  }
  if (shallow > 0)
    std::fprintf(stderr, "tag_fixture_gen: %d trees of fewer than 3 levels\n", shallow);
  return shallow == 0 ? 0 : 1;
}
