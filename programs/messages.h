// What the programs write on standard error: every line begins with the program's name ("zep: "
// or "zepi: ") so that a script's log says where it came from, and every byte that came from a
// file or a setting is shown so that it cannot act on the terminal (base::ShownText).
#pragma once

#include <string_view>

namespace programs {

// Writes each line of `text` (lines apart at '\n'; none at the end) as "PROGRAM: line".
void WriteError(std::string_view program, std::string_view text);

}  // namespace programs
