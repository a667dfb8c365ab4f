// The dBASE III memory-file layout: a sequence of named values, each a 32-byte header and its
// data, closed by one end byte 0x1A. The reader takes all four value types; the writer writes
// text values only, the one kind the program saves.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table::mem {

inline constexpr size_t kHeaderSize = 32;
inline constexpr char kEndByte = 0x1A;

struct Record {
  std::string name;                // upper case, 1 to 10 characters
  char type = 'C';                 // 'C', 'N', 'D' or 'L'
  std::string text;                // 'C': the text without its stored NUL
  double number = 0;               // 'N'
  int width = 0;                   // 'N': display width (header byte 16)
  int decimals = 0;                // 'N': decimals (header byte 17)
  std::optional<long> julian_day;  // 'D': nothing for the empty date
  bool logical = false;            // 'L'
};

// Reads up to `size` bytes into `buffer`; returns how many it read (0 at the end or on an error).
using ByteSource = std::function<size_t(char* buffer, size_t size)>;

// Reads records from `source` until a header or a data part comes short, a type is unknown or a
// text length is 0; every complete record before that is handed to `on_record`. Never reads more
// than a record announces, and at most 65535 data bytes for one record.
void ReadRecords(const ByteSource& source, const std::function<void(const Record&)>& on_record);
// The same over bytes in memory.
std::vector<Record> ParseRecords(std::string_view bytes);

// The file holding the given (name, text) values as text records in ascending byte order of their
// names, undefined header bytes zero, then the end byte. Names are at most 10 characters and
// texts at most 65534 characters (longer ones are cut).
std::string FormatTextRecords(std::vector<std::pair<std::string, std::string>> values);

}  // namespace table::mem
