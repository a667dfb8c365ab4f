// The program's settings, from the environment: the printer and how long it may be silent, and
// what the printer receives for table text. All are checked before the terminal is touched, so a
// setting that cannot be used ends the program with a line on standard error (exit status 2).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace programs {

struct Settings {
  std::string printer;          // ZEP_PRINTER; empty: the default spooler
  int printer_timeout_ms = 0;   // ZEP_PRINTER_TIMEOUT, in milliseconds
  std::string codepage;         // ZEP_CODEPAGE; empty: unset
  std::string printer_charset;  // ZEP_PRINTER_CHARSET; empty: unset
};

// The value of an environment variable, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;
// The process's own environment.
std::optional<std::string> ProcessEnvironment(const char* name);

// Reads and checks the settings; false with a one-line message naming the setting and its value
// in `*error` when one cannot be used. An empty value counts as unset.
bool ReadSettings(const Environment& environment, Settings* settings, std::string* error);

// A ZEP_PRINTER_TIMEOUT value: whole seconds from 1 to 3600; unset or empty is 10.
std::optional<int> ParsePrinterTimeoutSeconds(std::string_view value);

}  // namespace programs
