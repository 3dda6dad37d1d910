// Conversions between UTF-8 and native wide text that do not depend on the process's locale.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

constexpr bool IsUnicodeScalar(char32_t code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

constexpr bool IsUtf8Continuation(char byte) { return (byte & 0xC0) == 0x80; }

// The number of bytes that follow the first in the shortest encoding of a character.
constexpr size_t Utf8TailLength(char32_t code) { return code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3; }

// A wide character that is no Unicode character becomes '?'.
inline void AppendUtf8(std::string& bytes, wchar_t character) {
  constexpr unsigned kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  const char32_t code = IsUnicodeScalar(static_cast<char32_t>(character)) ? static_cast<char32_t>(character) : U'?';
  size_t tail = Utf8TailLength(code);
  bytes.push_back(static_cast<char>(kLeadMarks[tail] | code >> 6 * tail));
  while (tail-- > 0) bytes.push_back(static_cast<char>(0x80 | (code >> 6 * tail & 0x3F)));
}

inline std::string EncodeUtf8(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t character : text) AppendUtf8(bytes, character);
  return bytes;
}

// The character that begins at `at`, which moves past it. Nothing for a malformed one, which includes overlong forms
// and surrogates; `at` then moves past its first byte.
inline std::optional<char32_t> DecodeUtf8Character(std::string_view bytes, size_t& at) {
  constexpr unsigned kLeadPayloads[] = {0x7F, 0x1F, 0x0F, 0x07};
  const size_t start = at;
  const auto lead = static_cast<unsigned char>(bytes[at++]);
  if (IsUtf8Continuation(static_cast<char>(lead)) || lead >= 0xF8) return std::nullopt;
  const size_t tail = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t code = lead & kLeadPayloads[tail];
  for (size_t i = 0; i < tail; ++i, ++at) {
    if (at == bytes.size() || !IsUtf8Continuation(bytes[at])) {
      at = start + 1;
      return std::nullopt;
    }
    code = code << 6 | (bytes[at] & 0x3F);
  }
  if (!IsUnicodeScalar(code) || Utf8TailLength(code) != tail) {
    at = start + 1;
    return std::nullopt;
  }
  return code;
}

// Nothing for malformed input, which includes overlong forms and surrogates.
inline std::optional<std::wstring> DecodeUtf8(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> code = DecodeUtf8Character(bytes, at);
    if (!code) return std::nullopt;
    text.push_back(static_cast<wchar_t>(*code));
  }
  return text;
}

// A file name is bytes, which need not be UTF-8. In wide text, each byte that begins no character stands as the code
// point kEscapedByteBase + byte, a lone half of a surrogate pair that no Unicode text holds, so that the name goes
// back to the same bytes.
inline constexpr char32_t kEscapedByteBase = 0xDC00;
inline constexpr char32_t kFirstEscapedByte = kEscapedByteBase + 0x80;
inline constexpr char32_t kLastEscapedByte = kEscapedByteBase + 0xFF;

constexpr bool IsEscapedByte(wchar_t character) {
  return static_cast<char32_t>(character) >= kFirstEscapedByte && static_cast<char32_t>(character) <= kLastEscapedByte;
}

// Never fails: what is no UTF-8 becomes escaped bytes.
inline std::wstring DecodeFileName(std::string_view bytes) {
  std::wstring name;
  name.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const size_t start = at;
    const std::optional<char32_t> code = DecodeUtf8Character(bytes, at);
    name.push_back(static_cast<wchar_t>(code ? *code : kEscapedByteBase + static_cast<unsigned char>(bytes[start])));
  }
  return name;
}

// Escaped bytes go back as they were; the rest as EncodeUtf8 has it.
inline std::string EncodeFileName(std::wstring_view name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (const wchar_t character : name) {
    if (IsEscapedByte(character)) {
      bytes.push_back(static_cast<char>(static_cast<char32_t>(character) - kEscapedByteBase));
    } else {
      AppendUtf8(bytes, character);
    }
  }
  return bytes;
}

// A name as a person is shown it: an escaped byte as the replacement character.
inline std::wstring ShownFileName(std::wstring_view name) {
  constexpr wchar_t kReplacementCharacter = 0xFFFD;
  std::wstring shown(name);
  std::ranges::replace_if(shown, IsEscapedByte, kReplacementCharacter);
  return shown;
}

}  // namespace kov
