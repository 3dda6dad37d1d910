#include "foundation/text/wide_string.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cwchar>
#include <span>

#include "host/host_api.h"

namespace kov::pat {
namespace {

// Gives this thread the "C" locale for a while; the application's own choice stays untouched.
class NeutralLocaleScope {
 public:
  NeutralLocaleScope() : neutral_(newlocale(LC_ALL_MASK, "C", nullptr)) {
    CheckAllocated(neutral_);
    previous_ = uselocale(neutral_);
  }
  ~NeutralLocaleScope() {
    uselocale(previous_);
    freelocale(neutral_);
  }
  NeutralLocaleScope(const NeutralLocaleScope&) = delete;
  NeutralLocaleScope& operator=(const NeutralLocaleScope&) = delete;

 private:
  locale_t neutral_;
  locale_t previous_;
};

int64_t IndexOrNotFound(size_t position) {
  return position == std::wstring_view::npos ? WideString::kNotFound : static_cast<int64_t>(position);
}

std::wstring_view ClampedRange(std::wstring_view text, int64_t start, int64_t length) {
  text.remove_prefix(std::clamp<int64_t>(start, 0, std::ssize(text)));
  return length == WideString::kToEnd ? text : text.substr(0, std::max<int64_t>(length, 0));
}

}  // namespace

WideString::WideString() {
  characters_.SetGrowStep(kGrowStep);
  characters_.SetCount(1);
}

WideString::WideString(const WideString& other) {
  characters_.SetGrowStep(kGrowStep);
  Assign(other);
}

WideString::WideString(const wchar_t* text, int64_t start, int64_t length) {
  Assign(ClampedRange(WideView(text), start, length));
}

WideString::WideString(const wchar_t* text, Scrambled scrambled) {
  Assign(text);
  if (scrambled == Scrambled::kYes) Unscramble();
}

WideString& WideString::operator=(const WideString& other) {
  if (this != &other) Assign(other);
  return *this;
}

WideString WideString::Format(const wchar_t* format, ...) {
  WideString text;
  va_list arguments;
  va_start(arguments, format);
  text.FormatV(format, arguments);
  va_end(arguments);
  return text;
}

// vswprintf cannot measure: a short buffer fails without setting errno, a bad format or text sets it. Hence the
// attempts and their limit.
void WideString::FormatV(const wchar_t* format, va_list arguments) {
  constexpr int64_t kFirstAttempt = 256;
  constexpr int64_t kLastAttempt = int64_t{1} << 24;
  const NeutralLocaleScope neutralLocale;
  int length = -1;
  DynArray<wchar_t> buffer;
  bool isShort = true;
  for (int64_t size = kFirstAttempt; length < 0 && isShort && size <= kLastAttempt; size *= 4) {
    buffer.Resize(size, false);
    va_list attempt;
    va_copy(attempt, arguments);
    errno = 0;
    length = std::vswprintf(buffer.Data(), static_cast<size_t>(size), format, attempt);
    isShort = errno == 0;
    va_end(attempt);
  }
  Assign(std::wstring_view(buffer.Data(), static_cast<size_t>(std::max(length, 0))));
}

WideString& WideString::ReplaceTail(int64_t kept, WideView text) {
  const int64_t length = kept + std::ssize(text);
  // The text may lie in our own block, which must outlive the copy.
  DynArray<wchar_t> oldBlock;
  if (length >= Capacity()) {
    oldBlock = std::move(characters_);
    characters_.SetGrowStep(oldBlock.GetGrowStep());
    characters_.SetCount(length + 1);
    std::copy_n(oldBlock.begin(), kept, characters_.begin());
  }
  characters_.SetCount(length + 1);
  std::char_traits<wchar_t>::move(characters_.Data() + kept, text.data(), text.size());
  characters_[length] = L'\0';
  return *this;
}

WideString& WideString::Assign(WideView text) { return ReplaceTail(0, text); }

bool WideString::AssignNarrow(std::string_view text, Scrambled scrambled) {
  const std::optional<std::wstring> decoded = DecodeUtf8(text);
  Assign(decoded.value_or(L""));
  if (scrambled == Scrambled::kYes) Unscramble();
  return decoded.has_value();
}

void WideString::Unscramble() {
  constexpr wchar_t kFirst = L'!';
  constexpr wchar_t kLast = L'~';
  constexpr wchar_t kCount = kLast - kFirst + 1;
  for (wchar_t& character : std::span(characters_.Data(), static_cast<size_t>(Length()))) {
    if (character >= kFirst && character <= kLast) character = kFirst + (character - kFirst + kCount / 2) % kCount;
  }
}

WideString& WideString::Append(WideView text) { return ReplaceTail(Length(), text); }

WideString& WideString::AppendLong(int32_t value) { return Append(std::to_wstring(value)); }

WideString& WideString::AppendCharAtEnd(wchar_t character) { return Append(std::wstring_view(&character, 1)); }

bool WideString::AppendPath(WideView part) {
  const bool needsSeparator = Length() >= 2 && !View().ends_with(L'\\') && !part.starts_with(L'\\');
  Append(WideString(needsSeparator ? L"\\" : L"").Append(part));
  return true;
}

void WideString::SetLength(int64_t length, wchar_t fill) {
  const int64_t oldLength = Length();
  length = std::clamp<int64_t>(length, 0, INT64_MAX - 1);
  characters_.SetCount(length + 1);
  if (length > oldLength) std::fill(characters_.begin() + oldLength, characters_.begin() + length, fill);
  characters_[length] = L'\0';
}

void WideString::DropLast(int64_t count) { SetLength(Length() - std::max<int64_t>(count, 0)); }

int64_t WideString::Delete(int64_t index, int64_t count) {
  index = std::clamp<int64_t>(index, 0, Length());
  count = std::clamp<int64_t>(count, 0, Length() - index);
  return ReplaceTail(index, View().substr(index + count)).Length();
}

int64_t WideString::RemoveAll(wchar_t character) {
  wchar_t* const end = characters_.begin() + Length();
  const int64_t removed = end - std::remove(characters_.begin(), end, character);
  DropLast(removed);
  return removed;
}

int64_t WideString::ToLower() {
  std::transform(characters_.begin(), characters_.end(), characters_.begin(), ToLowerAscii);
  return Length();
}

void WideString::StripLeft(WideView set) {
  const int64_t first = IndexOrNotFound(View().find_first_not_of(set));
  Delete(0, first == kNotFound ? Length() : first);
}

void WideString::StripRight(WideView set) { SetLength(IndexOrNotFound(View().find_last_not_of(set)) + 1); }

void WideString::Strip(WideView set) {
  const WideString ownSet(set);
  StripRight(ownSet);
  StripLeft(ownSet);
}

int64_t WideString::TrimRight(wchar_t character) {
  StripRight(std::wstring_view(&character, 1));
  return Length();
}

WideString WideString::Left(int64_t count) const { return Substring(0, std::max<int64_t>(count, 0)); }

WideString WideString::Right(int64_t count) const { return Substring(Length() - std::max<int64_t>(count, 0)); }

WideString WideString::Substring(int64_t start, int64_t length) const {
  return WideString(WideView(ClampedRange(View(), start, length)));
}

int64_t WideString::Find(wchar_t character, int64_t start) const {
  return IndexOrNotFound(View().find(character, std::max<int64_t>(start, 0)));
}

int64_t WideString::ReverseFind(wchar_t character, int64_t start) const {
  return IndexOrNotFound(View().rfind(character, start < 0 ? Length() : start));
}

int64_t WideString::Find(WideView text) const { return IndexOrNotFound(View().find(text)); }

bool WideString::EqualsNoCase(WideView text) const { return pat::EqualsNoCase(View(), text); }

// Most names that the registry compares are equal, letter case and all.
bool EqualsNoCase(WideView left, WideView right) {
  if (left.size() != right.size()) return false;
  if (left == right) return true;
  for (size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i] && ToLowerAscii(left[i]) != ToLowerAscii(right[i])) return false;
  }
  return true;
}

}  // namespace kov::pat
