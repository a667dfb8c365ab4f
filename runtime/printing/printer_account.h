// Texts about the printer for people: the account of a failed printer on standard error, and the
// job's title in a print queue. Bytes that come from outside (a command's output, a file name, the
// command itself) are shown with base::ShownText: never a control byte or a broken character on
// the operator's terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace printing {

// `name` as a print queue's job list shows it.
std::string JobTitle(std::string_view name);

// How a process ended, from its wait status: "exited with status N" or "was ended by signal N
// (Name)".
std::string DescribeEnd(int wait_status);

// `head` (already shown), then what a command wrote (`output`, its last bytes; `cut` when earlier
// ones were dropped): one line of output goes after `head` and ": "; more lines follow `head` and
// ":", each a line of its own. Blank lines are left out.
std::vector<std::string> WithOutput(const std::string& head, std::string_view output, bool cut);

}  // namespace printing
