// Key decoding for the terminal backend: the bytes a terminal sends for a key, and the time
// between them, to the program's key codes (keys.h). No I/O here: bytes and elapsed time come in,
// keys go out, so that every sequence can be tested cut at any byte and at any pause.
//
// The bytes at the front of the input get one of three answers: a key (and how many bytes it
// took), not a key (bytes to drop), or more bytes needed. Bytes that need more wait for the
// escape delay; when it passes with nothing more, a lone Esc is the Esc key and a sequence left
// unfinished is dropped.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// How long the rest of a key's bytes may take to arrive: an Esc with nothing after it for this
// long is the Esc key itself.
inline constexpr int kEscapeDelayMs = 25;

// A typed character (a Unicode code point); 0 for characters the program cannot take.
int DecodeCharacter(char32_t ch);

// What the bytes at the front of some input are.
struct KeyMatch {
  enum Kind { kKey, kNotAKey, kMore };
  Kind kind = kMore;
  int key = 0;        // kKey: the program's key code
  size_t length = 0;  // kKey and kNotAKey: how many bytes at the front it covers
  // kNotAKey: a run of sequence bytes longer than any key, cut after `length`; the run's bytes
  // that follow are no key either.
  bool cut = false;
};

// A key sequence that a terminal description names (terminfo's kcuu1, kf1...), with the key it
// stands for. The terminal looks these up and hands the sequences it finds to AddSequence.
struct KeyCapability {
  const char* name;
  int key;
};
extern const KeyCapability kKeyCapabilities[];
extern const size_t kKeyCapabilityCount;

class KeyDecoder {
 public:
  // `utf8`: typed characters arrive in UTF-8; otherwise each byte is one ISO 8859-1 character.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // A sequence of the terminal in use, looked for before the sequences every terminal shares.
  // Sequences that do not start with Esc, or are Esc alone, are not taken.
  void AddSequence(std::string_view bytes, int key);

  // The answer for the bytes at the front of `input` (which must not be empty).
  KeyMatch Match(std::string_view input) const;

  // Bytes as they arrive; the keys they complete are queued for Next.
  void Add(std::string_view bytes);
  // Time that passed since the last call with no byte arriving. Once the escape delay has passed
  // since the last byte, bytes still waiting for more are taken as they stand.
  void Timeout(int elapsed_ms);
  // The next decoded key; false when none is queued.
  bool Next(int* key);

  // True while bytes wait for the rest of a key.
  bool Waiting() const { return !pending_.empty(); }
  // How much longer the waiting bytes may wait for the rest: 0 to kEscapeDelayMs, or -1 when
  // nothing waits.
  int MsLeft() const;

 private:
  struct Sequence {
    std::string rest;  // after the Esc
    int key;
  };
  KeyMatch MatchCharacter(std::string_view input) const;
  void Decode();  // takes from pending_ everything that can be decided now

  bool utf8_;
  std::vector<Sequence> terminal_sequences_;
  std::string pending_;    // bytes that need more before they can be decided
  bool skipping_ = false;  // within a run of sequence bytes cut as too long
  std::deque<int> keys_;
  int quiet_ms_ = 0;  // time since the last byte, while bytes are pending
};

}  // namespace console
