// From the two settings and the table's language-driver byte to the converter of the print run.
#include "runtime/charset/printer_charset.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using charset::MakeConverter;
using charset::ParseCharacterSettings;
using charset::ParsePrinterCharsetSetting;
using charset::PrinterCharset;
using charset::TableCodePage;

// The first two members are the input and the other three the expected result. Exactly one of raw,
// charset and error is set in each case.
struct CharsetCase {
  std::string value;
  bool default_spooler;
  bool raw;
  std::string charset;
  std::string error;
};

class PrinterCharsetSettingTest : public testing::TestWithParam<CharsetCase> {};

TEST_P(PrinterCharsetSettingTest, Parses) {
  const CharsetCase& c = GetParam();
  PrinterCharset p = ParsePrinterCharsetSetting(c.value, c.default_spooler);
  EXPECT_EQ(p.raw, c.raw) << c.value;
  EXPECT_EQ(p.charset, c.charset) << c.value;
  EXPECT_EQ(p.error, c.error) << c.value;
}

// default_spooler matters only for a blank value: true gives UTF-8, false gives raw. The word raw
// counts in any case but only as a whole, so raw8 is taken as a set name. Names keep their
// spelling, and a bad one leaves charset empty and puts the offending value in error, with quotes
// and control bytes as hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterCharsetSettingTest,
    testing::Values(CharsetCase{"", true, false, "UTF-8", ""}, CharsetCase{"", false, true, "", ""},
                    CharsetCase{"  ", true, false, "UTF-8", ""},
                    CharsetCase{"raw", true, true, "", ""}, CharsetCase{"RAW", false, true, "", ""},
                    CharsetCase{" Raw\t", true, true, "", ""},
                    CharsetCase{"ISO-8859-1", false, false, "ISO-8859-1", ""},
                    CharsetCase{" cp850 ", true, false, "cp850", ""},
                    CharsetCase{"ASCII//TRANSLIT", true, false, "ASCII//TRANSLIT", ""},
                    CharsetCase{"raw8", true, false, "raw8", ""},
                    CharsetCase{"UTF 8", true, false, "",
                                "ZEP_PRINTER_CHARSET: \"UTF 8\" is not a character set name"},
                    CharsetCase{"UTF-8\n", true, false, "",
                                "ZEP_PRINTER_CHARSET: \"UTF-8\\x0A\" is not a character set name"},
                    CharsetCase{
                        "\"latin1\"", true, false, "",
                        "ZEP_PRINTER_CHARSET: \"\\x22latin1\\x22\" is not a character set name"}));

// The setting beats the language driver: 850 stays 850 although byte 0x03 stands for 1252. Without
// a setting the byte decides, and a byte that gives 0, such as 0x4D, ends at 437.
TEST(TableCodePageTest, SettingThenLanguageDriverThen437) {
  EXPECT_EQ(TableCodePage(std::nullopt, 0x00), 437);
  EXPECT_EQ(TableCodePage(std::nullopt, 0x02), 850);
  EXPECT_EQ(TableCodePage(std::nullopt, 0x4D), 437);  // a set this program cannot read
  EXPECT_EQ(TableCodePage(850, 0x03), 850);
  EXPECT_EQ(TableCodePage(1252, 0x00), 1252);
}

struct ConverterCase {
  std::string codepage_value;
  uint8_t language_driver;
  std::string charset_value;
  bool default_spooler;
  std::string printed;  // "\x81\xC4" as it reaches the printer
};

// Each case runs both steps, settings first and the table's byte second, so it covers how they
// combine.
class PrinterCharsetConverterTest : public testing::TestWithParam<ConverterCase> {};

TEST_P(PrinterCharsetConverterTest, Converts) {
  const ConverterCase& c = GetParam();
  std::string error;
  std::optional<charset::CharacterChoice> choice =
      ParseCharacterSettings(c.codepage_value, c.charset_value, c.default_spooler, &error);
  // This has to be an ASSERT: going on with an empty choice would dereference an empty optional
  // below.
  ASSERT_TRUE(choice) << error;
  std::string out;
  // The two bytes tell the code pages apart: 0x81 is ü in 437 and 850 but undefined in 1252, while
  // 0xC4 is a box line in the first two and Ä in 1252.
  MakeConverter(*choice, c.language_driver).Append("\x81\xC4", out);
  EXPECT_EQ(out, c.printed);
}

// With byte 0x02 and ISO-8859-1, the text is read as 850: ü becomes FC, and the box line, which
// Latin-1 lacks, becomes a question mark. In the two raw cases the bytes come out untouched,
// whatever the language driver says.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterCharsetConverterTest,
    testing::Values(ConverterCase{"", 0x00, "", true, "\u00FC\u2500"},       // 437 into UTF-8
                    ConverterCase{"", 0x03, "", true, "?\u00C4"},            // 1252 by the byte
                    ConverterCase{"cp850", 0x03, "", true, "\u00FC\u2500"},  // the setting wins
                    ConverterCase{"", 0x02, "ISO-8859-1", false, "\xFC?"},   // 850 into Latin-1
                    ConverterCase{" 1252 ", 0x00, "utf-8", false,
                                  "?\u00C4"},                        // a named set, any case
                    ConverterCase{"", 0x00, "", false, "\x81\xC4"},  // a named printer: raw
                    ConverterCase{"", 0x03, "raw", true, "\x81\xC4"}));

// There is no language driver here, because these errors are found from the settings alone, before
// a table's byte is used.
struct ErrorCase {
  std::string codepage_value;
  std::string charset_value;
  bool default_spooler;
  std::string error;
};

class PrinterCharsetErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(PrinterCharsetErrorTest, NamesSettingAndValue) {
  const ErrorCase& c = GetParam();
  std::string error;
  EXPECT_FALSE(
      ParseCharacterSettings(c.codepage_value, c.charset_value, c.default_spooler, &error));
  EXPECT_EQ(error, c.error);
}

// The cases cover an unknown code page, a name iconv lacks, a set that changes ASCII, and a
// malformed name. UTF-16 is quoted without the blanks around it. Its FF FE 20 00 is a byte order
// mark followed by the space as two bytes, which shows why plain ASCII would not survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterCharsetErrorTest,
    testing::Values(
        // A bad code page is refused also when printing raw.
        ErrorCase{"999", "raw", true,
                  "ZEP_CODEPAGE: \"999\" is not a code page this program knows (437, 737, 850, "
                  "852, 857, 860, 861, 863, 865, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, "
                  "1256, 1257)"},
        ErrorCase{"", "NOPE", true,
                  "ZEP_PRINTER_CHARSET: \"NOPE\" is not a character set that iconv knows"},
        ErrorCase{"", " UTF-16 ", false,
                  "ZEP_PRINTER_CHARSET: \"UTF-16\" does not keep ASCII text as it is (\" \" "
                  "becomes FF FE 20 00), so the report cannot be sent in it"},
        ErrorCase{"850", "UTF 8", false,
                  "ZEP_PRINTER_CHARSET: \"UTF 8\" is not a character set name"}));

}  // namespace
