// Lines for standard error.
#include "programs/messages.h"

#include <cstdio>
#include <string>

#include "runtime/base/shown_text.h"

namespace programs {

void WriteError(std::string_view program, std::string_view text) {
  // The text is split before ShownText sees it, so the line breaks survive. An empty text still
  // gives one line, and a '\n' at the end adds a bare "PROGRAM: " line.
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::string shown = base::ShownText(line);
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 shown.c_str());
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::fflush(stderr);
}

}  // namespace programs
