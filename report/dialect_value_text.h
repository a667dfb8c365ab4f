// The printed text of the binary field types of later dialects (Visual FoxPro's I, Y, B, T and V),
// from the field's stored bytes, with the column width each one takes in the report. Numbers are
// laid out by AppendNumberText, so they round and overflow like N fields. The appenders write into
// the caller's buffer and allocate nothing once it has room, as they run for every record. The
// bytes are decoded by runtime/table/binary_fields.h.
#pragma once

#include <string>
#include <string_view>

#include "runtime/charset/text_converter.h"

namespace report {

inline constexpr int kIntegerTextWidth = 11;   // "-2147483648"
inline constexpr int kCurrencyTextWidth = 21;  // "-922337203685477.5808"
inline constexpr int kDoubleTextWidth = 20;
inline constexpr int kDateTimeTextWidth = 17;  // "MM/DD/YY HH:MM:SS"

// I: a signed 32-bit little-endian integer, right-aligned in 11 characters. Stored bytes of
// another size than 4 print as 11 asterisks: the value is not known.
void AppendIntegerText(std::string_view stored, std::string& out);

// Y: a signed 64-bit little-endian integer counting 1/10000, printed exactly as a number of
// length 21 with 4 decimals. Another size than 8 prints as 21 asterisks.
void AppendCurrencyText(std::string_view stored, std::string& out);

// B in Visual FoxPro: a little-endian IEEE double, printed as a number of length 20 with
// `decimals` decimals. It is rounded half away from zero on the shortest decimal text that reads
// back as the same double, the fewest significant digits (so 2.675 prints as 2.68 with 2
// decimals, and 2^63 as 9223372036854776000); 20 asterisks when it does not fit, is not finite,
// or the stored bytes are not 8.
void AppendDoubleText(std::string_view stored, int decimals, std::string& out);

// T: a u32 little-endian Julian day number (2440588 is 1 January 1970) and a u32 little-endian
// count of milliseconds since midnight, as "MM/DD/YY HH:MM:SS" with the milliseconds cut off.
// An empty value (day 0, or all bytes blanks or NULs) prints as "  /  /     :  :  ", and so does
// one that is not a moment: milliseconds of a day or more, a day outside the years 1 to 9999, or
// stored bytes that are not 8, as an invalid D date prints like an empty one.
void AppendDateTimeText(std::string_view stored, std::string& out);

// V: the stored characters up to the first NUL, converted, then padded with blanks to the field's
// length (stored.size(), which is also the width it prints in characters).
void AppendVarcharText(std::string_view stored, const charset::TextConverter& converter,
                       std::string& out);

}  // namespace report
