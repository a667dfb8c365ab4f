// Reading and writing the dBASE III memory-file layout, bounded by what each record announces.
#include "runtime/table/mem_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "runtime/base/text.h"

namespace table::mem {
namespace {

constexpr size_t kMaxNameLength = 10;
constexpr size_t kMaxTextData = 65535;  // two length bytes

// Reads exactly `size` bytes; false when the source ran dry first.
bool ReadFull(const ByteSource& source, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t got = source(buffer + done, size - done);
    if (got == 0) return false;
    done += got;
  }
  return true;
}

double DecodeDouble(const char* bytes) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  return std::bit_cast<double>(bits);
}

// The name: bytes up to the first NUL or blank, at most 10, upper-cased. Empty when the name is
// empty or holds a byte that is not printable ASCII.
std::string DecodeName(const char* header) {
  std::string name;
  for (size_t i = 0; i < kMaxNameLength; ++i) {
    unsigned char c = static_cast<unsigned char>(header[i]);
    if (c == 0 || c == ' ') break;
    if (c < 0x21 || c > 0x7E) return std::string();
    name += base::AsciiUpper(static_cast<char>(c));
  }
  return name;
}

}  // namespace

void ReadRecords(const ByteSource& source, const std::function<void(const Record&)>& on_record) {
  char header[kHeaderSize];
  std::string data;
  for (;;) {
    if (!ReadFull(source, header, kHeaderSize)) return;
    Record record;
    record.name = DecodeName(header);
    record.type = static_cast<char>(header[11] & 0x7F);
    unsigned byte16 = static_cast<unsigned char>(header[16]);
    unsigned byte17 = static_cast<unsigned char>(header[17]);
    size_t size = 0;
    switch (record.type) {
      case 'C':
        size = byte16 + 256 * byte17;
        break;
      case 'N':
      case 'D':
        size = 8;
        break;
      case 'L':
        size = 1;
        break;
      default:
        return;  // the size of an unknown type's data cannot be known
    }
    if (size == 0) return;
    data.resize(std::min(size, kMaxTextData));
    if (!ReadFull(source, data.data(), data.size())) return;
    switch (record.type) {
      case 'C':
        record.text.assign(data.data(), data.size() - 1);
        break;
      case 'N':
        record.number = DecodeDouble(data.data());
        record.width = static_cast<int>(byte16);
        record.decimals = static_cast<int>(byte17);
        break;
      case 'D': {
        double day = DecodeDouble(data.data());
        // 0 is what writers store for the empty date; 1e99 and above mean it too.
        if (std::isfinite(day) && day >= 1 && day < 1e99 && day < 1e15) {
          record.julian_day = static_cast<long>(day);
        }
        break;
      }
      case 'L':
        record.logical = data[0] != 0;
        break;
    }
    if (!record.name.empty()) on_record(record);
  }
}

std::vector<Record> ParseRecords(std::string_view bytes) {
  std::vector<Record> records;
  ByteSource source = [&bytes](char* buffer, size_t size) {
    size_t n = std::min(size, bytes.size());
    std::copy_n(bytes.data(), n, buffer);
    bytes.remove_prefix(n);
    return n;
  };
  ReadRecords(source, [&records](const Record& r) { records.push_back(r); });
  return records;
}

std::string FormatTextRecords(std::vector<std::pair<std::string, std::string>> values) {
  std::sort(values.begin(), values.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (auto& [name, text] : values) {
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    if (text.size() > kMaxTextData - 1) text.resize(kMaxTextData - 1);
    size_t size = text.size() + 1;
    std::string header(kHeaderSize, '\0');
    std::copy(name.begin(), name.end(), header.begin());
    header[11] = static_cast<char>('C' | 0x80);
    header[16] = static_cast<char>(size & 0xFF);
    header[17] = static_cast<char>(size >> 8);
    out += header;
    out += text;
    out += '\0';
  }
  out += kEndByte;
  return out;
}

}  // namespace table::mem
