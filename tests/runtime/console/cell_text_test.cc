// File names on the code page 437 screen: each character as its glyph's code where a key types
// it, '?' otherwise, and typed cells back as the characters they show.
#include "runtime/console/cell_text.h"

#include <string>

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(CellTextTest, ANameShowsEachCharacterInOneCell) {
  const struct {
    std::string name;
    std::string cells;
  } cases[] = {
      {"CUSTOMER.DBF", "CUSTOMER.DBF"},
      {"caf\xC3\xA9.dbf", "caf\x82.dbf"},           // é
      {"\xC3\x84rger \xC2\xBD", "\x8Erger \xAB"},   // Ä, ½
      {"\xCE\xA3\xCE\xB1\xCE\xB2", "\xE4\xE0?"},    // Σ and α have glyphs, β not...
      {"\xD0\x98\xD0\x9C\xD0\xAF.dbf", "???.dbf"},  // ...Cyrillic has none
      {"\xE6\x97\xA5\xE6\x9C\xAC.dbf", "??.dbf"},   // nor Japanese
      {"\xF0\x9F\x93\x84.dbf", "?.dbf"},            // one cell for four bytes
      {"caf\xE9.dbf", "caf?.dbf"},                  // Latin-1: a byte that is not UTF-8
      {"\xC3", "?"},                                // cut short
      {"\x1B[2J\x07\x7F", "?[2J??"},                // controls: no key types them
      {"\xC2\x9B", "?"},                            // a C1 control
      {"\xE2\x94\x80\xE2\x96\x91", "\xC4\xB0"},     // box drawing and shade
      {"what?.dbf", "what?.dbf"},
  };
  for (const auto& c : cases) EXPECT_EQ(CellsOfName(c.name), c.cells) << c.name;
}

TEST(CellTextTest, TypedCellsReadBackAsTheCharactersTheyShow) {
  EXPECT_EQ(NameOfCells("caf\x82.dbf"), "caf\xC3\xA9.dbf");
  EXPECT_EQ(NameOfCells("\xE4\xE0\xFF"), "\xCE\xA3\xCE\xB1\xC2\xA0");
  EXPECT_EQ(NameOfCells("caf?"), "caf?");
  // Codes that no key types (from a settings file) stay the bytes they are.
  EXPECT_EQ(NameOfCells("\x1B[41m\x7F"), "\x1B[41m\x7F");
  // Every code a key types shows as one cell of its own code again.
  for (int code = 0x20; code < 0x100; ++code) {
    if (code == 0x7F) continue;
    const std::string cell(1, static_cast<char>(code));
    EXPECT_EQ(CellsOfName(NameOfCells(cell)), cell) << code;
  }
}

}  // namespace
}  // namespace console
