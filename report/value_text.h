// The value text of a field value: how each field type is printed in the report, and the column
// width that the heading and the report width measure by it. The appenders write into the
// caller's buffer and allocate nothing once it has room, as they run for every field of every
// record.
#pragma once

#include <string>
#include <string_view>

#include "runtime/charset/text_converter.h"
#include "runtime/table/table.h"

namespace report {

// Appends the printed text of `value`: C its bytes, N laid out to the field's length and
// decimals, D as MM/DD/YY, L as ".T." or ".F.", M the memo text as stored, and the binary types
// of Visual FoxPro as dialect_value_text.h says (I, Y, B as numbers, T as MM/DD/YY HH:MM:SS, V
// its characters up to the first NUL, padded). The text of character, memo and varchar values
// goes through `converter` (the table's code page into the printer's character set); numbers,
// dates and logicals are ASCII and printed as they are.
void AppendValueText(const table::Value& value, const charset::TextConverter& converter,
                     std::string& out);
// The same, with the bytes as stored.
void AppendValueText(const table::Value& value, std::string& out);

// The stored YYYYMMDD date as MM/DD/YY; "  /  /  " for an empty or invalid date.
inline constexpr int kDateTextWidth = 8;
void AppendDateText(std::string_view stored, std::string& out);
// The same written at `out`, which has room for it; returns the end of the text.
char* WriteDateText(std::string_view stored, char* out);

// ".T." when the stored byte is T, t, Y or y; ".F." otherwise (a blank included).
inline constexpr int kLogicalTextWidth = 3;
void AppendLogicalText(std::string_view stored, std::string& out);
char* WriteLogicalText(std::string_view stored, char* out);

// Where a width is wanted: the heading's column over the value, or the report width shown while
// fields are chosen.
enum class WidthFor { kHeading, kReportWidth };

// The width of the value's printed text: the field's length for C, N and V, 8 for D, 3 for L,
// 11 for I, 21 for Y, 20 for B, 17 for T, the memo text's length for M. The two uses differ for
// memos alone, on purpose: the report width counts a memo's text up to kShownMemoWidth characters,
// as the screen's formatter that it describes holds no more, while the heading measures it whole.
inline constexpr int kShownMemoWidth = 2000;
int ValueWidth(const table::Value& value, WidthFor purpose);

}  // namespace report
