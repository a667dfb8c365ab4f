// The field names an index's key expression uses, and the check that a table has them all: an
// index made for another table names fields this one does not have, and would order its records
// by bytes that are not its keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/status.h"

namespace table {

// The names in `expression` that can only be fields: words of letters, digits and `_` (not
// starting with a digit) that are not followed by `(` (a function), outside quotes ("...",
// '...', [...]), with an `ALIAS->` prefix taken off, and without the dotted words .T. .F. .AND.
// .OR. .NOT.; a name after `M->` (a memory variable) is no field. In the order they appear,
// as written. False when the expression cannot be read so (a quote left open, a macro `&`):
// `*names` then holds nothing.
bool KeyFieldNames(std::string_view expression, std::vector<std::string>* names);

// Ok when every field name that `expression` uses is one of `field_names` (without regard to
// case, on the first 10 characters as the field names are), or when the expression cannot be
// read. Otherwise Corruption of `index_file`: "the index key names NAME, which TABLE does not
// have", with `table_file` for TABLE.
Status CheckKeyFields(std::string_view expression, const std::vector<std::string>& field_names,
                      const std::string& table_file, const std::string& index_file);

}  // namespace table
