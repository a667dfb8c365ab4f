// Decoders for the binary field types of later dialects, from a field's stored bytes: unsigned
// little-endian numbers, and the Julian day numbers of Visual FoxPro's date-time fields.
#pragma once

#include <cstdint>
#include <string_view>

namespace table {

inline constexpr uint32_t kJulianDayOf1970 = 2440588;
inline constexpr uint32_t kFirstJulianDay = 1721426;  // 1 January of the year 1
inline constexpr uint32_t kLastJulianDay = 5373484;   // 31 December 9999

// The bytes as an unsigned little-endian number (at most the first 8 bytes count).
inline uint64_t LittleEndianValue(std::string_view bytes) {
  uint64_t v = 0;
  for (size_t i = bytes.size() < 8 ? bytes.size() : 8; i > 0; --i) {
    v = v << 8 | static_cast<unsigned char>(bytes[i - 1]);
  }
  return v;
}

struct CivilDate {
  int year;
  int month;
  int day;
};

// The Gregorian date of a Julian day number.
inline CivilDate CivilDateOfJulianDay(uint32_t julian_day) {
  // Days since 1 March of the year 0, counted in eras of 400 years.
  const int64_t z = static_cast<int64_t>(julian_day) - kJulianDayOf1970 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

}  // namespace table
