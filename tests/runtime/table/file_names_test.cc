// File names: forming them from typed names, and the sort order of the file lists.
#include "runtime/table/file_names.h"

#include <gtest/gtest.h>

namespace {

using table::FormFileName;
using table::SortNames;

struct FormCase {
  std::string name, extension, expected;
};

class FormTest : public testing::TestWithParam<FormCase> {};

TEST_P(FormTest, Forms) {
  EXPECT_EQ(FormFileName(GetParam().name, GetParam().extension), GetParam().expected);
}

// The given extension is used only when the typed name has none: CUST and "CUST." both become
// CUST.DBF, while CUST.TXT stays. A typed extension is cut to three characters, so CUST.DBFX gives
// CUST.DBF, and a shorter one such as .D is kept. The last dot starts it, as my.table.dbf shows.
// Blanks round the name are dropped; its letter case is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormTest,
    testing::Values(FormCase{"CUST", ".DBF", "CUST.DBF"}, FormCase{"CUST    ", ".DBF", "CUST.DBF"},
                    FormCase{"  CUST  ", ".NTX", "CUST.NTX"},
                    FormCase{"CUST.DBF", ".DBF", "CUST.DBF"},
                    FormCase{"CUST.TXT", ".DBF", "CUST.TXT"}, FormCase{"CUST.D", ".DBF", "CUST.D"},
                    FormCase{"CUST.DBFX", ".DBF", "CUST.DBF"},
                    FormCase{"CUST.", ".DBF", "CUST.DBF"}, FormCase{"cust", ".NDX", "cust.NDX"},
                    // Names are UTF-8: an extension is three characters, whatever their bytes.
                    FormCase{"caf\xC3\xA9", ".DBF", "caf\xC3\xA9.DBF"},
                    FormCase{"x.db\xC3\xA9", ".DBF", "x.db\xC3\xA9"},
                    FormCase{"x.\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", ".DBF",
                             "x.\xC3\xA9\xC3\xA9\xC3\xA9"},
                    FormCase{"x.db\xE9"
                             "f",
                             ".DBF", "x.db\xE9"},  // a bad byte counts as one
                    FormCase{"customers", ".DBF", "customers.DBF"},
                    FormCase{"my.table.dbf", ".DBF", "my.table.dbf"}));

// A name that begins another comes first, so the empty name leads. The dot sorts below 1, and 1
// below B: A.DBF, A1.DBF, AB. \xE9 must come last; as a signed char it would be negative and sort
// before the letters.
TEST(FileNamesTest, SortsByCharacterCodeShorterFirst) {
  std::vector<std::string> names = {"b",   "B",     "AB",     "A",        "a",
                                    "ABC", "A.DBF", "A1.DBF", "\xE9.DBF", ""};
  SortNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"", "A", "A.DBF", "A1.DBF", "AB", "ABC", "B", "a", "b",
                                             "\xE9.DBF"}));
}

}  // namespace
