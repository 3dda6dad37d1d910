#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/containers/dyn_array.h"

namespace kov::pat {

// A text argument: any kind of wide string, where a null pointer is the empty text.
class WideView : public std::wstring_view {
 public:
  WideView(const wchar_t* text) : std::wstring_view(text != nullptr ? text : L"") {}
  WideView(std::wstring_view text) : std::wstring_view(text) {}
  WideView(const std::wstring& text) : std::wstring_view(text) {}
};

// Whether a text that a WideString takes is stored scrambled, so that Unscramble must be applied to it.
enum class Scrambled : bool { kNo, kYes };

// The module's text type: zero-terminated native wide characters. Indexes and lengths are clamped to the text, and
// every argument may be the string itself or part of it. Case and white space are those of ASCII, in any locale.
class WideString {
 public:
  static constexpr int64_t kNotFound = -1;
  static constexpr int64_t kToEnd = -1;

  // Default-constructed strings and copies grow in steps of 32 characters, the others to their exact size.
  WideString();
  WideString(const WideString& other);
  WideString(const wchar_t* text) { Assign(text); }
  explicit WideString(WideView text) { Assign(text); }
  WideString(const wchar_t* text, Scrambled scrambled);
  WideString(const wchar_t* text, int64_t start, int64_t length);
  ~WideString() = default;
  WideString& operator=(const WideString& other);

  // printf formats, without the locale; a wide text needs %ls, and a narrow one (%s) must be ASCII. An invalid format,
  // or a narrow text with any other byte, gives the empty string.
  static WideString Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list arguments);

  WideString& Assign(WideView text);
  // From UTF-8. Malformed text gives false and the empty string.
  [[nodiscard]] bool AssignNarrow(std::string_view text, Scrambled scrambled = Scrambled::kNo);

  // The program's own substitution, in place: each printable ASCII character, from '!' (0x21) to '~' (0x7E), moves 47
  // places on in that range of 94, round from its end to its start; every other character stays, the length too.
  // Applied twice it gives the text back, so it also scrambles.
  void Unscramble();

  const wchar_t* Data() const { return characters_.Data(); }
  WideView View() const { return std::wstring_view(Data(), static_cast<size_t>(Length())); }
  operator WideView() const { return View(); }
  wchar_t operator[](int64_t index) const { return characters_[index]; }
  int64_t Length() const { return Count() - 1; }
  bool IsEmpty() const { return Length() == 0; }
  // Both count the terminating zero.
  int64_t Count() const { return characters_.Count(); }
  int64_t Capacity() const { return characters_.Capacity(); }

  WideString& Append(WideView text);
  WideString& AppendAll(const WideString& other) { return Append(other); }
  WideString& operator+=(WideView text) { return Append(text); }
  WideString operator+(WideView text) const { return WideString(*this).Append(text); }
  WideString& AppendLong(int32_t value);
  WideString& AppendCharAtEnd(wchar_t character);
  // Joins registry paths with a backslash, unless one is there or the string is shorter than two characters.
  bool AppendPath(WideView part);

  void SetLength(int64_t length, wchar_t fill = L' ');
  void DropLast(int64_t count);
  // A negative index counts as 0, and `count` runs from there: Delete(-3, 5) removes the first five characters.
  // Returns the new length.
  int64_t Delete(int64_t index, int64_t count);
  void RemoveAt(int64_t index, int64_t count) { Delete(index, count); }
  // Returns the number removed.
  int64_t RemoveAll(wchar_t character);
  // Returns the length.
  int64_t ToLower();

  // Strip removes the characters of a set from the ends; Trim removes white space, or one given character.
  void StripLeft(WideView set);
  void StripRight(WideView set);
  void Strip(WideView set);
  void TrimLeft() { StripLeft(kWhiteSpace); }
  void TrimRight() { StripRight(kWhiteSpace); }
  void Trim() { Strip(kWhiteSpace); }
  void TrimLeft(wchar_t character) { StripLeft(std::wstring_view(&character, 1)); }
  // Returns the new length.
  int64_t TrimRight(wchar_t character);
  void Trim(wchar_t character) { Strip(std::wstring_view(&character, 1)); }

  WideString Left(int64_t count) const;
  WideString Right(int64_t count) const;
  // A negative start counts as 0, and `length` runs from there, as for Delete. A negative length other than kToEnd
  // gives the empty string.
  WideString Substring(int64_t start, int64_t length = kToEnd) const;

  int64_t Find(wchar_t character, int64_t start = 0) const;
  // A negative start searches from the end.
  int64_t ReverseFind(wchar_t character, int64_t start = kToEnd) const;
  int64_t Find(WideView text) const;
  bool Contains(WideView text) const { return Find(text) != kNotFound; }
  bool EqualsNoCase(WideView text) const;
  bool operator==(const WideString& other) const { return View() == other.View(); }

 private:
  static constexpr int64_t kGrowStep = 32;
  static constexpr const wchar_t* kWhiteSpace = L" \t\n\v\f\r";

  // Keeps the first `kept` characters and puts the text behind them.
  WideString& ReplaceTail(int64_t kept, WideView text);

  DynArray<wchar_t> characters_;
};

using WideStringList = DynArray<WideString>;

constexpr wchar_t ToLowerAscii(wchar_t character) {
  return character >= L'A' && character <= L'Z' ? character - L'A' + L'a' : character;
}

bool EqualsNoCase(WideView left, WideView right);

// Appends the value in decimal.
inline WideString& AppendIntegerText(WideString& text, int32_t value) { return text.AppendLong(value); }

}  // namespace kov::pat
