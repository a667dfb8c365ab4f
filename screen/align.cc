// LJUST, RJUST and ALONGEST: re-aligning a text inside a width, and the longest text of a list.
#include "screen/align.h"

#include <algorithm>

#include "runtime/base/text.h"

// Only the space counts as blank; tabs and code 0 are ordinary characters (base::Trim).

std::string LJUST(std::string_view string) {
  return LJUST(string, static_cast<int>(string.size()));
}

std::string LJUST(std::string_view string, int length) {
  if (length <= 0) return {};
  std::string_view text = base::Trim(string);
  std::string result(text.substr(0, static_cast<size_t>(length)));
  result.resize(static_cast<size_t>(length), ' ');
  return result;
}

std::string RJUST(std::string_view string) {
  return RJUST(string, static_cast<int>(string.size()));
}

std::string RJUST(std::string_view string, int length) {
  if (length <= 0) return {};
  std::string_view text = base::Trim(string);
  size_t width = static_cast<size_t>(length);
  if (text.size() >= width) return std::string(text.substr(text.size() - width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

int ALONGEST(const std::vector<std::string>& array) {
  size_t mlen = 0;
  for (const std::string& element : array) mlen = std::max(mlen, element.size());
  return static_cast<int>(mlen);
}
