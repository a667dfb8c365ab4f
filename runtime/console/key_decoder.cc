// The bytes terminals send for keys, and the time between them, to the program's key codes.
#include "runtime/console/key_decoder.h"

#include <algorithm>
#include <cstdint>

#include "runtime/console/cp437.h"
#include "runtime/console/keys.h"

namespace console {
namespace {

constexpr char kEsc = '\x1b';
// No key sequence is longer: a run of sequence bytes past it is dropped rather than held.
constexpr size_t kMaxSequence = 32;

struct Known {
  std::string_view rest;  // after the Esc
  int key;
};

// The sequences of the terminals in use, without the leading Esc. Where two terminals send the
// same bytes for one key, it is listed once, with the first terminal that sends it.
constexpr Known kKnownSequences[] = {
    // xterm, in normal and in application (keypad transmit) mode; screen and rxvt agree.
    {"[A", key::kUp},
    {"[B", key::kDown},
    {"[C", key::kRight},
    {"[D", key::kLeft},
    {"OA", key::kUp},
    {"OB", key::kDown},
    {"OC", key::kRight},
    {"OD", key::kLeft},
    {"[H", key::kHome},
    {"[F", key::kEnd},
    {"OH", key::kHome},
    {"OF", key::kEnd},
    {"[2~", key::kIns},
    {"[3~", key::kDel},
    {"[5~", key::kPgUp},
    {"[6~", key::kPgDn},
    {"OP", key::F(1)},
    {"OQ", key::F(2)},
    {"OR", key::F(3)},
    {"OS", key::F(4)},
    {"[15~", key::F(5)},
    {"[17~", key::F(6)},
    {"[18~", key::F(7)},
    {"[19~", key::F(8)},
    {"[20~", key::F(9)},
    {"[21~", key::F(10)},
    {"[5;5~", key::kCtrlPgUp},
    {"[6;5~", key::kCtrlPgDn},
    {"[1;5H", key::kCtrlHome},
    {"[1;5F", key::kCtrlEnd},
    // The Linux console (and screen): Home and End as editing keys; F1-F5 after "[[".
    {"[1~", key::kHome},
    {"[4~", key::kEnd},
    {"[[A", key::F(1)},
    {"[[B", key::F(2)},
    {"[[C", key::F(3)},
    {"[[D", key::F(4)},
    {"[[E", key::F(5)},
    // rxvt: its own Home and End, F1-F4, and '^' for the Ctrl forms.
    {"[7~", key::kHome},
    {"[8~", key::kEnd},
    {"[11~", key::F(1)},
    {"[12~", key::F(2)},
    {"[13~", key::F(3)},
    {"[14~", key::F(4)},
    {"[5^", key::kCtrlPgUp},
    {"[6^", key::kCtrlPgDn},
    {"[7^", key::kCtrlHome},
    {"[8^", key::kCtrlEnd},
    // vt100 application keypad: Enter.
    {"OM", key::kEnter},
};

bool IsCsiParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsCsiIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

KeyMatch Key(int key, size_t length) {
  if (key == 0) return {KeyMatch::kNotAKey, 0, length};
  return {KeyMatch::kKey, key, length};
}
KeyMatch NotAKey(size_t length) { return {KeyMatch::kNotAKey, 0, length}; }
constexpr KeyMatch kMore{KeyMatch::kMore, 0, 0};

// A sequence nobody named, by its shape: how long it is, so that it is dropped whole. `input`
// starts with Esc and a second byte.
KeyMatch UnknownSequence(std::string_view input) {
  const unsigned char second = static_cast<unsigned char>(input[1]);
  size_t at = 2;
  if (second == '[' && input.size() > 2 && input[2] == '[') {
    // The Linux console's function keys: one letter after "[[".
    return input.size() < 4 ? kMore : NotAKey(4);
  }
  // CSI: parameters, intermediates, one final byte. SS3: a final byte, perhaps after a
  // modifier's digits.
  // No further than kMaxSequence bytes, however many have arrived, so that a sequence is cut at the
  // same byte whether it came in one read or in several.
  const size_t limit = std::min(input.size(), kMaxSequence);
  while (at < limit && IsCsiParameter(static_cast<unsigned char>(input[at]))) ++at;
  if (second == '[') {
    while (at < limit && IsCsiIntermediate(static_cast<unsigned char>(input[at]))) ++at;
  }
  if (at == kMaxSequence) return {KeyMatch::kNotAKey, 0, at, /*cut=*/true};
  if (at == input.size()) return kMore;
  // A byte that cannot be in the sequence ends it there: a cut sequence, dropped up to that byte.
  if (!IsFinal(static_cast<unsigned char>(input[at]))) return NotAKey(at);
  return NotAKey(at + 1);
}

}  // namespace

const KeyCapability kKeyCapabilities[] = {
    {"kcuu1", key::kUp},
    {"kcud1", key::kDown},
    {"kcub1", key::kLeft},
    {"kcuf1", key::kRight},
    {"khome", key::kHome},
    {"kend", key::kEnd},
    {"kich1", key::kIns},
    {"kdch1", key::kDel},
    {"kpp", key::kPgUp},
    {"knp", key::kPgDn},
    {"kf1", key::F(1)},
    {"kf2", key::F(2)},
    {"kf3", key::F(3)},
    {"kf4", key::F(4)},
    {"kf5", key::F(5)},
    {"kf6", key::F(6)},
    {"kf7", key::F(7)},
    {"kf8", key::F(8)},
    {"kf9", key::F(9)},
    {"kf10", key::F(10)},
    {"kPRV5", key::kCtrlPgUp},
    {"kNXT5", key::kCtrlPgDn},
    {"kHOM5", key::kCtrlHome},
    {"kEND5", key::kCtrlEnd},
    {"kent", key::kEnter},
    // The corners of the keypad in application mode, and the Find and Select keys, stand for
    // the editing keys in their places.
    {"ka1", key::kHome},
    {"ka3", key::kPgUp},
    {"kc1", key::kEnd},
    {"kc3", key::kPgDn},
    {"kfnd", key::kHome},
    {"kslt", key::kEnd},
};
const size_t kKeyCapabilityCount = sizeof kKeyCapabilities / sizeof kKeyCapabilities[0];

int DecodeCharacter(char32_t ch) {
  if (ch == 127 || ch == 8) return key::kBackspace;  // terminals send either for Backspace
  if (ch == '\r' || ch == '\n') return key::kEnter;
  if (ch == 0) return 0;
  if (ch < 0x20) return static_cast<int>(ch);  // Ctrl-A..Ctrl-Z, Esc and the rest
  uint8_t code;
  if (Cp437FromGlyph(ch, &code)) return code;
  return 0;
}

void KeyDecoder::AddSequence(std::string_view bytes, int key) {
  if (bytes.size() < 2 || bytes.size() > kMaxSequence || bytes[0] != kEsc) return;
  terminal_sequences_.push_back({std::string(bytes.substr(1)), key});
}

KeyMatch KeyDecoder::Match(std::string_view input) const {
  if (input.empty()) return kMore;
  if (input[0] != kEsc) return MatchCharacter(input);
  if (input.size() == 1) return kMore;  // Esc, or the start of a sequence: time tells
  // A named sequence at the front, the terminal's own first; or the front begins one.
  const std::string_view rest = input.substr(1);
  bool begun = false;
  auto at_front = [&](std::string_view bytes) {
    if (rest.size() >= bytes.size()) return rest.substr(0, bytes.size()) == bytes;
    if (bytes.substr(0, rest.size()) == rest) begun = true;
    return false;
  };
  for (const Sequence& s : terminal_sequences_) {
    if (at_front(s.rest)) return Key(s.key, s.rest.size() + 1);
  }
  for (const Known& k : kKnownSequences) {
    if (at_front(k.rest)) return Key(k.key, k.rest.size() + 1);
  }
  if (begun) return kMore;
  if (rest[0] != '[' && rest[0] != 'O') return Key(key::kEsc, 1);  // Esc, then a key of its own
  return UnknownSequence(input);
}

KeyMatch KeyDecoder::MatchCharacter(std::string_view input) const {
  const unsigned char lead = static_cast<unsigned char>(input[0]);
  if (lead < 0x80 || !utf8_) return Key(DecodeCharacter(lead), 1);
  size_t length;
  char32_t ch;
  char32_t least;  // the smallest code point of this length: shorter forms are not taken
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, least = 0x10000;
  } else {
    return NotAKey(1);
  }
  for (size_t i = 1; i < length; ++i) {
    if (i == input.size()) return kMore;
    const unsigned char next = static_cast<unsigned char>(input[i]);
    if ((next & 0xC0) != 0x80) return NotAKey(i);  // cut short: the next byte starts anew
    ch = (ch << 6) | (next & 0x3F);
  }
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return NotAKey(length);
  return Key(DecodeCharacter(ch), length);
}

void KeyDecoder::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  quiet_ms_ = 0;
  Decode();
}

void KeyDecoder::Decode() {
  size_t at = 0;
  while (at < pending_.size()) {
    if (skipping_) {
      // The rest of a run cut as too long, however the terminal's reads split it: its parameter
      // and intermediate bytes are dropped, and the byte after them is read afresh.
      const auto c = static_cast<unsigned char>(pending_[at]);
      if (IsCsiParameter(c) || IsCsiIntermediate(c)) {
        ++at;
        continue;
      }
      skipping_ = false;
    }
    const KeyMatch m = Match(std::string_view(pending_).substr(at));
    if (m.kind == KeyMatch::kMore) break;
    if (m.kind == KeyMatch::kKey) keys_.push_back(m.key);
    skipping_ = m.cut;
    at += m.length;
  }
  pending_.erase(0, at);
}

void KeyDecoder::Timeout(int elapsed_ms) {
  if (pending_.empty() || elapsed_ms <= 0) return;
  quiet_ms_ = std::min(kEscapeDelayMs, quiet_ms_ + elapsed_ms);
  if (quiet_ms_ < kEscapeDelayMs) return;
  // Nothing more came: what waits is all there is.
  if (pending_.size() == 1 && pending_[0] == kEsc) keys_.push_back(key::kEsc);
  pending_.clear();
  quiet_ms_ = 0;
  skipping_ = false;
}

bool KeyDecoder::Next(int* key) {
  if (keys_.empty()) return false;
  *key = keys_.front();
  keys_.pop_front();
  return true;
}

int KeyDecoder::MsLeft() const { return pending_.empty() ? -1 : kEscapeDelayMs - quiet_ms_; }

}  // namespace console
