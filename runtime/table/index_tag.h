// The tags of an index file: a compound file (.CDX, .MDX) holds several indexes of one table, each
// under its own name; a file of one index (.NTX, .NDX, .IDX) holds one, unnamed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/status.h"

namespace table {

struct IndexTag {
  std::string name;            // as the file spells it, trailing blanks off; "" in a one-index file
  std::string key_expression;  // as stored
  std::string for_expression;  // the condition of the records it holds; "" when it holds all
  bool descending = false;     // read from the highest key down
  bool unique = false;         // one entry per key value
};

// The tag of `tags` (of index file `file`) that `wanted` names, without regard to case or
// trailing blanks, into *chosen; a blank `wanted` takes the only tag. TagNotFound otherwise.
Status ChooseTag(const std::string& file, const std::vector<IndexTag>& tags,
                 std::string_view wanted, size_t* chosen);

}  // namespace table
