// The pop-up message: a message in a framed, shadowed box over the screen, closed by a key; the
// screen, the colour setting and the cursor position are put back as they were.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace console {
class Console;
}

// What the message may be: one line, one line per element, or something else (nothing is shown).
using PopMessage = std::variant<std::monostate, std::string, std::vector<std::string>>;

// Shows `msg` and waits for a key (any key, or one whose upper-case character is in `ok_keys`).
// Without `mrow`/`mcol` the box is centred as the message's size requires. Returns the code of the
// key that closed the box, or nothing, at once and with nothing drawn, when `msg` holds neither a
// text nor a list.
std::optional<int> POPMSG(console::Console& console, const PopMessage& msg,
                          std::optional<std::string> ok_keys = std::nullopt,
                          std::optional<int> mrow = std::nullopt,
                          std::optional<int> mcol = std::nullopt);
