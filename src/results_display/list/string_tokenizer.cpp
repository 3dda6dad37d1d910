#include "results_display/list/string_tokenizer.h"

namespace kov::pat {

StringTokenizer::StringTokenizer(std::wstring_view text, wchar_t separator) : text_(text) {
  if (!text_.empty() && text_.back() != separator) text_ += separator;
  for (size_t at = 0; at < text_.size(); ++at) {
    if (text_[at] == separator) ends_.push_back(at);
  }
}

std::wstring_view StringTokenizer::GetToken(int64_t number) const {
  if (number < first_ || number - first_ >= GetCount()) return {};
  const int64_t index = number - first_;
  const size_t start = index == 0 ? 0 : ends_[index - 1] + 1;
  return std::wstring_view(text_).substr(start, ends_[index] - start);
}

std::vector<std::wstring> SplitItems(std::wstring_view text) {
  StringTokenizer tokenizer(text, kItemSeparator);
  tokenizer.Reset(0);
  std::vector<std::wstring> items(tokenizer.GetCount());
  for (int64_t i = 0; i < tokenizer.GetCount(); ++i) items[i] = tokenizer.GetToken(i);
  return items;
}

}  // namespace kov::pat
