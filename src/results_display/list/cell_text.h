// How the results list reads numbers in texts. The locale plays no part.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov::pat {

// True when the text holds only digits, a minus sign in front and points that are neither first nor last. The empty
// text is numeric.
bool IsNumericCellText(std::wstring_view text);

// -1, 0 or 1. Numbers compare by value and come before all other texts, which compare by their characters' codes.
int CompareCellTexts(std::wstring_view first, std::wstring_view second);

// Blanks, an optional sign and the digits that follow; 0 without digits. Too large a value gives the nearer limit.
int32_t ParseLeadingInteger(std::wstring_view text);

}  // namespace kov::pat
