// The list picker: a scrolling window over a list of texts with a key handler that is told about
// every key the picker does not handle itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace console {

class Keyboard;
class CellGrid;

// The protocol between the picker and its key handler, in the names the program's handlers use.
// Handler modes:
inline constexpr int ACE_IDLE = 0;    // a move succeeded and no key is waiting
inline constexpr int ACE_PASTBO = 1;  // a move before the first entry
inline constexpr int ACE_PASTEO = 2;  // a move past the last entry
inline constexpr int ACE_EXCPTN = 3;  // a key the picker does not handle; see LastKey()
// Handler answers:
inline constexpr int ACE_QUIT = 0;    // end the picker; it returns 0
inline constexpr int ACE_SELECT = 1;  // end the picker; it returns the current entry
inline constexpr int ACE_CONT = 2;    // go on
inline constexpr int ACE_NXMATC = 3;  // move to the next entry starting with the last key

// Called with (mode, current entry from 1, row of the current entry within the window from 0).
using PickerHandler = std::function<int(int mode, int current, int window_row)>;

// Shows the leading entries of `items` that are set (the first unset entry ends them) in the window
// (top, left)-(bottom, right), starting on entry `start` (clamped to the last; 0 means the first),
// and runs until the handler ends it. Returns 0 after ACE_QUIT, the current entry after
// ACE_SELECT.
int PickList(CellGrid& screen, Keyboard& keyboard, int top, int left, int bottom, int right,
             const std::vector<std::optional<std::string>>& items, bool selectable,
             const PickerHandler& handler, int start);

}  // namespace console
