// The printer's texts for people.
#include "runtime/printing/printer_account.h"

#include <sys/wait.h>

#include <cstring>

#include "runtime/base/shown_text.h"

namespace printing {

// Turns outside bytes and a wait status into text for the operator. Names and output lines pass
// through base::ShownText, but the head is used as given, so its caller must have made it
// showable. No state is kept between calls.
std::string JobTitle(std::string_view name) { return base::ShownText(name); }

std::string DescribeEnd(int wait_status) {
  if (WIFEXITED(wait_status))
    return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int sig = WTERMSIG(wait_status);
    const char* name = strsignal(sig);
    return "was ended by signal " + std::to_string(sig) +
           (name != nullptr ? " (" + std::string(name) + ")" : std::string());
  }
  return "ended";
}

std::vector<std::string> WithOutput(const std::string& head, std::string_view output, bool cut) {
  std::vector<std::string> lines;
  bool first = true;
  while (!output.empty()) {
    const size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    // Without a newline, end + 1 would wrap to 0 and the loop would never finish.
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    // The first line of a cut output is the end of a longer one.
    const std::string shown = (first && cut ? "..." : "") + base::ShownText(line);
    first = false;
    // Tests the trimmed line, because a blank first line of cut output would still show as "...".
    if (!line.empty()) lines.push_back(shown);
  }
  if (lines.empty()) return {head};
  if (lines.size() == 1) return {head + ": " + lines.front()};
  lines.insert(lines.begin(), head + ":");
  return lines;
}

}  // namespace printing
