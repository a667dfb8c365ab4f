// Fuzzes the key decoder: the input is bursts of terminal bytes, each burst ended by a byte 0xFF
// and the pause after it (the next byte, in milliseconds). The keys must be the same whether a
// burst arrives in one read or a byte at a time, as a terminal may split it anywhere; a key code
// is always one of the program's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "runtime/console/key_decoder.h"

namespace {

// The keys of `input`, each burst given to the decoder whole or a byte at a time.
std::vector<int> Keys(std::string_view input, bool bytewise) {
  console::KeyDecoder decoder;
  std::vector<int> keys;
  auto take = [&] {
    for (int key; decoder.Next(&key);) keys.push_back(key);
  };
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\xFF', start);
    const std::string_view burst =
        input.substr(start, end == std::string_view::npos ? end : end - start);
    if (bytewise) {
      for (char c : burst) decoder.Add(std::string_view(&c, 1));
    } else if (!burst.empty()) {
      decoder.Add(burst);
    }
    take();
    if (end == std::string_view::npos || end + 1 >= input.size()) break;
    decoder.Timeout(static_cast<unsigned char>(input[end + 1]));
    take();
    start = end + 2;
  }
  decoder.Timeout(console::kEscapeDelayMs);
  take();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<int> whole = Keys(input, false);
  if (whole != Keys(input, true)) std::abort();  // a split changed the keys
  for (int key : whole) {
    if (key == 0 || key < -9 || key > 0x10FFFF) std::abort();
  }
  return 0;
}
