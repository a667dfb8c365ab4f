// Text alignment: re-align a text inside a fixed width, and measure a list of texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text without leading and trailing spaces, padded on the right with spaces or cut to its
// first `length` characters. Without `length`, within the text's own length.
std::string LJUST(std::string_view string);
std::string LJUST(std::string_view string, int length);
// The same, padded on the left or cut to its last `length` characters.
std::string RJUST(std::string_view string);
std::string RJUST(std::string_view string, int length);
// The greatest length among the texts; 0 for an empty list.
int ALONGEST(const std::vector<std::string>& array);
