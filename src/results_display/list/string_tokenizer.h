#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::pat {

// Splits a text in which every token ends with a separator. The last separator may be missing; an empty text has no
// token.
class StringTokenizer {
 public:
  StringTokenizer(std::wstring_view text, wchar_t separator);

  // Sets the number of the first token, which starts as 1.
  void Reset(int64_t first) { first_ = first; }
  int64_t FirstNumber() const { return first_; }
  int64_t GetCount() const { return std::ssize(ends_); }
  // Empty for a number that names no token. Valid for as long as the tokenizer is.
  std::wstring_view GetToken(int64_t number) const;
  // With its last separator.
  const std::wstring& Text() const { return text_; }

 private:
  int64_t first_ = 1;
  std::wstring text_;
  std::vector<size_t> ends_;
};

// What ends each title, width and cell in the texts that the results list takes.
inline constexpr wchar_t kItemSeparator = L';';

std::vector<std::wstring> SplitItems(std::wstring_view text);

}  // namespace kov::pat
