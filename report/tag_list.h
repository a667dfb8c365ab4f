// The tag of a compound index (.CDX, .MDX): a file of one tag takes it without asking; one of
// several tags shows them in a shadowed list beside the form, with their key expressions, the
// remembered tag first.
#pragma once

#include <string>
#include <string_view>

#include "report/state.h"

namespace report {

// The tag to open the index `index_name` (as the operator typed it, in UTF-8) by, in *tag: the
// operator's choice (Enter), the only tag, or "" for a file of one index. False when the operator
// went back with Esc. An index whose tags cannot be read is left to the open, which says why.
bool ChooseIndexTag(State& s, std::string_view index_name, std::string* tag);

}  // namespace report
