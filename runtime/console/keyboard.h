// The keyboard: the type-ahead buffer, waiting and taking keys, the last key, queued keystrokes
// and function-key bindings.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace console {

class CellGrid;
class Terminal;

class Keyboard {
 public:
  Keyboard(Terminal& terminal, CellGrid& screen);

  // Brings the terminal up to date, then waits with no time limit for a key. A function key with
  // a bound text is replaced by that text. Sets and returns the last key.
  int Wait();
  // The next key without waiting, 0 when none; bindings applied; sets the last key when a key is
  // taken.
  int Take();
  // The keyboard check of the print run: the next key without waiting, 0 when none, with no
  // binding applied. Makes no system call when nothing was typed.
  int TakeRaw();
  int LastKey() const { return last_key_; }
  // True when a key is waiting.
  bool KeyWaiting();

  // Discards every key still waiting, then queues the bytes of `keys` as keystrokes (each byte's
  // code, 0..255).
  void Queue(std::string_view keys);
  // Binds `text` to the function key `key_code` (keys.h); the empty text removes the binding.
  void Bind(int key_code, std::string_view text);

 private:
  // A waiting keystroke; `from_text` marks the bytes of a bound text, which are never bound
  // again (F1's code 28 is also a byte a text may hold).
  struct Stroke {
    int code;
    bool from_text;
  };
  void Drain();  // moves keys that have arrived at the terminal into the type-ahead
  int Pop(bool apply_bindings);

  Terminal& terminal_;
  CellGrid& screen_;
  std::deque<Stroke> type_ahead_;
  std::map<int, std::string> bindings_;
  int last_key_ = 0;
};

}  // namespace console
