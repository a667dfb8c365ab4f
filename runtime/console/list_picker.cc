// The list picker: a window over the leading entries of a list, moved by the cursor keys, with
// a handler that decides about every other key and is told about idle moments and the ends.
#include "runtime/console/list_picker.h"

#include <algorithm>

#include "runtime/base/text.h"
#include "runtime/console/cell_grid.h"
#include "runtime/console/keyboard.h"
#include "runtime/console/keys.h"

namespace console {
namespace {

class Picker {
 public:
  Picker(CellGrid& screen, int top, int left, int bottom, int right,
         const std::vector<std::optional<std::string>>& items)
      : screen_(screen), top_(top), left_(left), width_(std::max(0, right - left + 1)) {
    for (const auto& item : items) {
      if (!item || item->empty()) break;  // the first unset entry ends the list
      entries_.push_back(*item);
    }
    n_ = static_cast<int>(entries_.size());
    height_ = std::min(std::max(0, bottom - top + 1), n_);  // fewer entries: a shorter window
  }

  int count() const { return n_; }
  int current() const { return current_; }
  int window_row() const { return current_ - first_; }

  void Start(int start) {
    current_ = std::clamp(start, 1, n_);
    first_ = std::min(current_, n_ - height_ + 1);
  }

  // Draws every row, the current one in `current_attr`.
  void Draw(uint8_t current_attr) {
    CellGrid& screen = screen_;
    for (int r = 0; r < height_; ++r) {
      const int entry = first_ + r;
      std::string row = entries_[entry - 1].substr(0, width_);
      row.resize(width_, ' ');
      screen.Say(top_ + r, left_, row, entry == current_ ? current_attr : screen.StandardAttr());
    }
  }

  enum class Move { kMoved, kPastTop, kPastEnd, kNotAMove };

  Move Apply(int key) {
    const int page = std::max(1, height_ - 1);
    const int last_row = first_ + height_ - 1;
    switch (key) {
      case key::kUp:
        if (current_ == 1) return Move::kPastTop;
        MoveTo(current_ - 1);
        return Move::kMoved;
      case key::kDown:
        if (current_ == n_) return Move::kPastEnd;
        MoveTo(current_ + 1);
        return Move::kMoved;
      case key::kPgUp:
        if (current_ == 1) return Move::kPastTop;
        if (first_ == 1) {
          MoveTo(1);
        } else {
          first_ = std::max(1, first_ - page);
          MoveTo(std::max(1, current_ - page));
        }
        return Move::kMoved;
      case key::kPgDn:
        if (current_ == n_) return Move::kPastEnd;
        if (first_ == n_ - height_ + 1) {
          MoveTo(n_);
        } else {
          first_ = std::min(n_ - height_ + 1, first_ + page);
          MoveTo(std::min(n_, current_ + page));
        }
        return Move::kMoved;
      case key::kCtrlPgUp:
        if (current_ == 1) return Move::kPastTop;
        MoveTo(1);
        return Move::kMoved;
      case key::kCtrlPgDn:
        if (current_ == n_) return Move::kPastEnd;
        MoveTo(n_);
        return Move::kMoved;
      case key::kCtrlHome:
        MoveTo(first_);
        return Move::kMoved;
      case key::kCtrlEnd:
        MoveTo(last_row);
        return Move::kMoved;
      default:
        return Move::kNotAMove;
    }
  }

  // The next entry after the current one (going round) whose first character is `key`'s.
  void NextMatch(int key) {
    const char wanted = base::AsciiUpper(static_cast<char>(key & 0xFF));
    for (int step = 1; step <= n_; ++step) {
      const int entry = (current_ - 1 + step) % n_ + 1;
      if (base::AsciiUpper(entries_[entry - 1][0]) == wanted) {
        MoveTo(entry);
        return;
      }
    }
  }

 private:
  // Makes `entry` current and scrolls the window just enough to show it.
  void MoveTo(int entry) {
    current_ = std::clamp(entry, 1, n_);
    if (current_ < first_) first_ = current_;
    if (current_ > first_ + height_ - 1) first_ = current_ - height_ + 1;
  }

  CellGrid& screen_;
  int top_;
  int left_;
  int width_;
  std::vector<std::string> entries_;
  int n_ = 0;
  int height_ = 0;
  int current_ = 1;
  int first_ = 1;
};

}  // namespace

int PickList(CellGrid& screen, Keyboard& keyboard, int top, int left, int bottom, int right,
             const std::vector<std::optional<std::string>>& items, bool selectable,
             const PickerHandler& handler, int start) {
  Picker picker(screen, top, left, bottom, right, items);
  if (picker.count() == 0 || bottom < top) return 0;  // nothing to pick from
  const bool cursor_was_visible = screen.CursorVisible();
  screen.SetCursorVisible(false);
  picker.Start(start);

  int result = 0;
  Picker::Move last_move = Picker::Move::kNotAMove;
  for (bool running = true; running;) {
    picker.Draw(screen.EnhancedAttr());
    const int key = keyboard.Wait();
    const Picker::Move move = picker.Apply(key);
    int mode = -1;  // no call
    switch (move) {
      case Picker::Move::kMoved:
        if (!keyboard.KeyWaiting()) mode = ACE_IDLE;
        break;
      case Picker::Move::kPastTop:
      case Picker::Move::kPastEnd:
        // The first bump into an end is reported at once, a repeated one only when the
        // operator has stopped typing ahead.
        if (move != last_move || !keyboard.KeyWaiting()) {
          mode = move == Picker::Move::kPastTop ? ACE_PASTBO : ACE_PASTEO;
        }
        break;
      case Picker::Move::kNotAMove:
        mode = ACE_EXCPTN;
        break;
    }
    last_move = move;
    if (mode < 0) continue;

    picker.Draw(screen.StandardAttr());
    screen.SetCursor(top + picker.window_row(), left);
    switch (handler(mode, picker.current(), picker.window_row())) {
      case ACE_QUIT:
        result = 0;
        running = false;
        break;
      case ACE_SELECT:
        if (selectable) {
          result = picker.current();
          running = false;
        }
        break;
      case ACE_NXMATC:
        picker.NextMatch(keyboard.LastKey());
        break;
      default:
        break;
    }
  }
  screen.SetCursorVisible(cursor_was_visible);
  return result;
}

}  // namespace console
