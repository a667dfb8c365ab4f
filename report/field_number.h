// The numeric reading of a field-number entry of the field list, which the list editor's
// validation and the report width share.
#pragma once

#include <string_view>

namespace report {

// The numeric value of an entry: a decimal number read from its start (leading blanks skipped,
// an optional sign, digits, a decimal point and more digits), stopping at the first character that
// cannot continue it; 0 when there is no number.
double EntryValue(std::string_view text);

// The whole part of EntryValue as a field number; 0 when the value is not within 0..999999.
int EntryFieldNumber(std::string_view text);

}  // namespace report
