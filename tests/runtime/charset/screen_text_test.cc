// Table text for the code page 437 screen: field names of a table in another code page keep
// their characters where code page 437 has them, '?' where it has not.
#include "runtime/charset/screen_text.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ScreenTextTest, TableTextBecomesCodePage437Cells) {
  const struct {
    std::optional<int> setting;
    uint8_t language_driver;
    std::string stored;
    std::string cells;
  } cases[] = {
      {std::nullopt, 0x26, "\x88\x8C\x9F", "???"},  // ИМЯ in 866: no Cyrillic on the screen
      {std::nullopt, 0x6A, "\x91_\x82\x98", "\xE4_\xE2\xE0"},  // Σ_Γα in 737
      {std::nullopt, 0x03, "CAF\xC9", "CAF\x90"},              // É in 1252
      {std::nullopt, 0x02, "\x8E\xB5", "\x8E?"},               // Ä, Á in 850
      {std::nullopt, 0x01, "\x8E\xB5", "\x8E\xB5"},            // 437 passes as it is
      {std::nullopt, 0x00, "\x88\x8C\x9F", "\x88\x8C\x9F"},    // none recorded: 437
      {866, 0x00, "\x88\x8C\x9F", "???"},                      // the setting decides
      {437, 0x26, "\x88\x8C\x9F", "\x88\x8C\x9F"},
      {1252, 0x00,
       "A\x1B"
       "B",
       "A\x1B"
       "B"},  // controls stay as they are
  };
  for (const auto& c : cases) {
    std::string cells;
    charset::ScreenConverter(c.setting, c.language_driver).Append(c.stored, cells);
    EXPECT_EQ(cells, c.cells) << c.stored;
  }
}

}  // namespace
