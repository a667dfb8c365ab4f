// The program's settings, from the environment: the printer and how long it may be silent, and
// what the printer receives for table text. All are read and checked once, before the terminal is
// touched, into one value the rest of the program takes; a setting that cannot be used ends the
// program with a line on standard error (exit status 2).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/charset/printer_charset.h"
#include "runtime/printing/printer.h"

namespace programs {

struct Settings {
  printing::PrinterChoice printer;      // ZEP_PRINTER
  int printer_timeout_ms = 0;           // ZEP_PRINTER_TIMEOUT, in milliseconds
  charset::CharacterChoice characters;  // ZEP_CODEPAGE and ZEP_PRINTER_CHARSET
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
