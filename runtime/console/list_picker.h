// The list picker: a scrolling window over a list of texts with a key handler that is told about
// every key the picker does not handle itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace console {

class Console;

// Handler modes.
inline constexpr int kPickerIdle = 0;       // a move succeeded and no key is waiting
inline constexpr int kPickerPastTop = 1;    // a move before the first entry
inline constexpr int kPickerPastEnd = 2;    // a move past the last entry
inline constexpr int kPickerException = 3;  // a key the picker does not handle; see LastKey()
inline constexpr int kPickerNoItem = 4;
// Handler answers.
inline constexpr int kPickerQuit = 0;    // end the picker; it returns 0
inline constexpr int kPickerSelect = 1;  // end the picker; it returns the current entry
inline constexpr int kPickerContinue = 2;
inline constexpr int kPickerNextMatch = 3;  // move to the next entry starting with the last key

// Called with (mode, current entry from 1, row of the current entry within the window from 0).
using PickerHandler = std::function<int(int mode, int current, int window_row)>;

// Shows the leading entries of `items` that are set (the first unset entry ends them) in the window
// (top, left)-(bottom, right), starting on entry `start` (clamped to the last; 0 means the first),
// and runs until the handler ends it. Returns 0 after kPickerQuit, the current entry after
// kPickerSelect.
int PickList(Console& console, int top, int left, int bottom, int right,
             const std::vector<std::optional<std::string>>& items, bool selectable,
             const PickerHandler& handler, int start);

}  // namespace console
