// The field names read out of index key expressions, and the check that the table has them.
#include "runtime/table/key_fields.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
  const char* expression;
  bool readable;
  std::vector<std::string> names;
};

TEST(KeyFieldsTest, NamesAreTheWordsThatCanOnlyBeFields) {
  const KeyCase cases[] = {
      {"NAME", true, {"NAME"}},
      {"UPPER(LAST)+FIRST", true, {"LAST", "FIRST"}},
      {"upper (last)", true, {"last"}},  // a blank before the parenthesis: still a function
      {"STR(AMOUNT,10,2)+DTOS(WHEN)", true, {"AMOUNT", "WHEN"}},
      {"CUST->NAME+ cust -> city", true, {"NAME", "city"}},
      {"M->PREFIX+NAME", true, {"NAME"}},  // a memory variable is no field
      {"IIF(PAID.AND..NOT.HELD.or.DUE,.T.,.f.)", true, {"PAID", "HELD", "DUE"}},
      {"\"NAME\"+'CITY'+[ZIP]+CODE", true, {"CODE"}},
      {"\"it's\"+KEY", true, {"KEY"}},
      {"_ID+F2+1E3+42", true, {"_ID", "F2"}},
      {"", true, {}},
      {"\"open+NAME", false, {}},
      {"[NAME", false, {}},
      {"&KEYVAR", false, {}},
  };
  for (const KeyCase& c : cases) {
    std::vector<std::string> names = {"left over"};
    EXPECT_EQ(table::KeyFieldNames(c.expression, &names), c.readable) << c.expression;
    EXPECT_EQ(names, c.names) << c.expression;
  }
}

TEST(KeyFieldsTest, ATableWithoutANameTheKeyUsesIsRefused) {
  const std::vector<std::string> fields = {"NAME", "CITY", "CUSTOMERNU"};
  const struct {
    const char* expression;
    const char* missing;  // "" when the key is the table's
  } cases[] = {
      {"UPPER(name)+City", ""},
      // 10 characters count, as in a descriptor.
      {"CUSTOMERNUMBER", ""},
      // A key that cannot be read is not refused for that.
      {"\"PRODNAME", ""},
      {"PRODNAME", "PRODNAME"},
      {"NAME+prodno", "prodno"},
      {"CITYX", "CITYX"},
  };
  for (const auto& c : cases) {
    table::Status s = table::CheckKeyFields(c.expression, fields, "CUSTOMER.DBF", "PRODNAME.NTX");
    if (*c.missing == '\0') {
      EXPECT_TRUE(s.ok()) << c.expression << ": " << s.what();
      continue;
    }
    EXPECT_TRUE(s.IsCorruption()) << c.expression;
    EXPECT_EQ(s.file(), "PRODNAME.NTX");
    EXPECT_EQ(s.what(), std::string("the index key names ") + c.missing +
                            ", which CUSTOMER.DBF does not have");
  }
}

}  // namespace
