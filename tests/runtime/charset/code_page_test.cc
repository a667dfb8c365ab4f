// Code-page numbers: the ZEP_CODEPAGE syntax, the language-driver byte and the iconv names.
#include "runtime/charset/code_page.h"

#include <iconv.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using charset::CodePageOfLanguageDriver;
using charset::IconvName;
using charset::ParseCodePageSetting;

// A code_page of 0 means the byte yields no code page to use, either because none was recorded or
// because the set is not covered.
struct DriverCase {
  uint8_t byte;
  int code_page;
};

class CodePageLanguageDriverTest : public testing::TestWithParam<DriverCase> {};

TEST_P(CodePageLanguageDriverTest, NamesItsCodePage) {
  EXPECT_EQ(CodePageOfLanguageDriver(GetParam().byte), GetParam().code_page);
}

// Several bytes may lead to one code page: 0x01 and 0x1B both give 437. The zero cases pin that a
// set outside the list gives 0 and not some neighbouring page, since callers take 0 as the cue to
// fall back.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageLanguageDriverTest,
    testing::Values(DriverCase{0x00, 0},  // not recorded
                    DriverCase{0x01, 437}, DriverCase{0x1B, 437}, DriverCase{0x02, 850},
                    DriverCase{0x37, 850}, DriverCase{0x03, 1252}, DriverCase{0x57, 1252},
                    DriverCase{0x64, 852}, DriverCase{0x65, 866}, DriverCase{0x66, 865},
                    DriverCase{0x67, 861}, DriverCase{0x6C, 863}, DriverCase{0x86, 737},
                    DriverCase{0x88, 857}, DriverCase{0x7C, 874}, DriverCase{0xC9, 1251},
                    DriverCase{0xCA, 1254}, DriverCase{0xCB, 1253}, DriverCase{0xCC, 1257},
                    DriverCase{0x7D, 1255}, DriverCase{0x4D, 0},  // double-byte Chinese
                    DriverCase{0x04, 0},                          // Macintosh
                    DriverCase{0x68, 0},                          // Kamenicky
                    DriverCase{0x69, 0},                          // Mazovia
                    DriverCase{0xFF, 0}));

// An empty optional means the value is refused, which is kept apart from any number.
struct SettingCase {
  std::string value;
  std::optional<int> code_page;
};

class CodePageSettingTest : public testing::TestWithParam<SettingCase> {};

TEST_P(CodePageSettingTest, Parses) {
  EXPECT_EQ(ParseCodePageSetting(GetParam().value), GetParam().code_page) << GetParam().value;
}

// The cp prefix is optional and matches in any case, and blanks or tabs around the value are
// dropped first, so "\tcp737\t" gives 737.
INSTANTIATE_TEST_SUITE_P(Accepted, CodePageSettingTest,
                         testing::Values(SettingCase{"437", 437}, SettingCase{"cp850", 850},
                                         SettingCase{"CP1252", 1252}, SettingCase{"Cp874", 874},
                                         SettingCase{" 866 ", 866}, SettingCase{"\tcp737\t", 737},
                                         SettingCase{"1250", 1250}, SettingCase{"1257", 1257}));
// The whole value has to match. 1249 and 1258 sit just outside the 1250 to 1257 run, 4370 must not
// pass on its first three digits, and signs are refused although the usual number parsers take
// them. A line feed is not trimmed, so "437\n" fails.
INSTANTIATE_TEST_SUITE_P(
    Refused, CodePageSettingTest,
    testing::Values(SettingCase{"", std::nullopt}, SettingCase{"  ", std::nullopt},
                    SettingCase{"999", std::nullopt}, SettingCase{"1258", std::nullopt},
                    SettingCase{"1249", std::nullopt}, SettingCase{"cp", std::nullopt},
                    SettingCase{"cp 850", std::nullopt}, SettingCase{"850x", std::nullopt},
                    SettingCase{"+850", std::nullopt}, SettingCase{"-437", std::nullopt},
                    SettingCase{"8 50", std::nullopt}, SettingCase{"ibm850", std::nullopt},
                    SettingCase{"cpcp850", std::nullopt}, SettingCase{"4370", std::nullopt},
                    SettingCase{"437\n", std::nullopt}));

TEST(CodePageTest, EveryCodePageOpensInTheCLibrarysIconv) {
  for (int code_page : charset::kCodePages) {
    std::string name = IconvName(code_page);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code_page << " as " << name;
    // iconv_open reports failure as -1, not null, and EXPECT_NE lets the loop go on, so only a
    // descriptor that did open may be closed.
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
}

TEST(CodePageTest, EveryRecordedCodePageIsOneThisProgramKnows) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    int code_page = CodePageOfLanguageDriver(static_cast<uint8_t>(byte));
    if (code_page != 0) {
      EXPECT_FALSE(IconvName(code_page).empty()) << byte;
    }
  }
}

// 0 is also what CodePageOfLanguageDriver returns for no code page, so it must not turn into a
// name that iconv could be asked for.
TEST(CodePageTest, UnknownNumbersHaveNoIconvName) {
  EXPECT_EQ(IconvName(999), "");
  EXPECT_EQ(IconvName(0), "");
}

}  // namespace
