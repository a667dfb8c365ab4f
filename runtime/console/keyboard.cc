// The keyboard: the type-ahead buffer in front of the terminal, the last key, queued keystrokes
// and function-key bindings.
#include "runtime/console/keyboard.h"

#include "runtime/console/cell_grid.h"
#include "runtime/console/terminal.h"

namespace console {

// Keys pass from the terminal into a type-ahead queue and leave it through Pop, which swaps bound
// keys for their text and records the last key. Wait blocks until a key comes, while Take and
// TakeRaw return 0 when there is none. The terminal and screen are held by reference and must
// outlive this object.
Keyboard::Keyboard(Terminal& terminal, CellGrid& screen) : terminal_(terminal), screen_(screen) {}

void Keyboard::Drain() {
  while (terminal_.InputMayBePending()) {
    int code = terminal_.ReadKey(false);
    if (code == 0) break;
    type_ahead_.push_back({code, false});
  }
}

int Keyboard::Pop(bool apply_bindings) {
  while (!type_ahead_.empty()) {
    Stroke stroke = type_ahead_.front();
    type_ahead_.pop_front();
    if (apply_bindings && !stroke.from_text) {
      auto bound = bindings_.find(stroke.code);
      if (bound != bindings_.end()) {
        // The text takes the key's place: its bytes come first, in order.
        const std::string& text = bound->second;
        // Pushing to the front reverses order, so the text is walked backwards: for "AB", B goes
        // in first, then A, and A is read first.
        for (auto it = text.rbegin(); it != text.rend(); ++it) {
          type_ahead_.push_front({static_cast<unsigned char>(*it), true});
        }
        continue;
      }
    }
    last_key_ = stroke.code;
    return stroke.code;
  }
  return 0;
}

int Keyboard::Wait() {
  terminal_.Show(screen_);
  for (;;) {
    if (type_ahead_.empty()) Drain();
    if (type_ahead_.empty()) {
      int code = terminal_.ReadKey(true);
      if (code == 0) continue;
      type_ahead_.push_back({code, false});
    }
    int code = Pop(true);
    // A queued zero byte pops as 0, which means no key, so the wait goes on.
    if (code != 0) return code;
  }
}

int Keyboard::Take() {
  if (type_ahead_.empty()) Drain();
  return Pop(true);
}

int Keyboard::TakeRaw() {
  if (type_ahead_.empty()) {
    if (!terminal_.InputMayBePending()) return 0;
    int code = terminal_.ReadKey(false);
    if (code == 0) return 0;
    // This key bypasses Pop, so the last key is set here.
    last_key_ = code;
    return code;
  }
  return Pop(false);
}

bool Keyboard::KeyWaiting() {
  if (type_ahead_.empty()) Drain();
  return !type_ahead_.empty();
}

void Keyboard::Queue(std::string_view keys) {
  Drain();  // keys that reached the terminal count as waiting too
  type_ahead_.clear();
  // The unsigned cast keeps byte 255 from becoming -1, the code of F2, where char is signed.
  for (char c : keys) type_ahead_.push_back({static_cast<unsigned char>(c), false});
}

void Keyboard::Bind(int key_code, std::string_view text) {
  if (text.empty()) {
    bindings_.erase(key_code);
  } else {
    bindings_[key_code] = std::string(text);
  }
}

}  // namespace console
