/*
 * Classifies cell texts as numeric or not, orders them and reads integers from them. A comparison
 * first asks of both texts whether they are numeric: if just one is, it goes first; two numeric
 * texts are converted to doubles, and two others compare as strings. Integer parsing strips the
 * blanks and the sign itself, then uses the same conversion for its digits.
 */
#include "results_display/list/cell_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "host/host_api.h"

namespace kov::pat {
namespace {

constexpr std::wstring_view kDigits = L"0123456789";
constexpr std::wstring_view kBlanks = L" \t\n\v\f\r";

// The value of a numeric text, as far as it reads as one number.
double ValueOf(std::wstring_view numeric) {
  const std::string text = EncodeUtf8(numeric);
  double value = 0;
  const std::errc error = std::from_chars(text.data(), text.data() + text.size(), value).ec;
  // from_chars reports overflow and underflow alike as out of range and leaves the value at 0. In
  // 0.000...1 the first character other than '-' and '0' is the point, so the result stays 0; a
  // long 1000... starts with another digit and becomes infinite.
  const bool tooLarge = error == std::errc::result_out_of_range && text.find_first_not_of("-0") != text.find('.');
  if (tooLarge) return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  return value;
}

template <typename T>
int Compare(const T& first, const T& second) {
  return first < second ? -1 : second < first ? 1 : 0;
}

}  // namespace

bool IsNumericCellText(std::wstring_view text) {
  if (text.starts_with(L'.') || text.ends_with(L'.')) return false;
  return text.find_first_not_of(L"0123456789.", text.starts_with(L'-') ? 1 : 0) == std::wstring_view::npos;
}

int CompareCellTexts(std::wstring_view first, std::wstring_view second) {
  const bool firstIsNumeric = IsNumericCellText(first);
  if (firstIsNumeric != IsNumericCellText(second)) return firstIsNumeric ? -1 : 1;
  return firstIsNumeric ? Compare(ValueOf(first), ValueOf(second)) : Compare(first, second);
}

int32_t ParseLeadingInteger(std::wstring_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  const bool negative = text.starts_with(L'-');
  if (negative || text.starts_with(L'+')) text.remove_prefix(1);
  // For " -12px" the digits are "12" and the result is -12. Without digits the conversion fails
  // and leaves 0.
  const double magnitude = ValueOf(text.substr(0, text.find_first_not_of(kDigits)));
  return Truncate<int32_t>(negative ? -magnitude : magnitude, Overflow::kSaturate);
}

}  // namespace kov::pat
