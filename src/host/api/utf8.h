// Conversions between UTF-8 and native wide text that do not depend on the process's locale.
#pragma once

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
inline std::string EncodeUtf8(std::wstring_view text) {
  constexpr unsigned kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t character : text) {
    const char32_t code = IsUnicodeScalar(static_cast<char32_t>(character)) ? static_cast<char32_t>(character) : U'?';
    size_t tail = Utf8TailLength(code);
    bytes.push_back(static_cast<char>(kLeadMarks[tail] | code >> 6 * tail));
    while (tail-- > 0) bytes.push_back(static_cast<char>(0x80 | (code >> 6 * tail & 0x3F)));
  }
  return bytes;
}

// Nothing for malformed input, which includes overlong forms and surrogates.
inline std::optional<std::wstring> DecodeUtf8(std::string_view bytes) {
  constexpr unsigned kLeadPayloads[] = {0x7F, 0x1F, 0x0F, 0x07};
  std::wstring text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (IsUtf8Continuation(bytes[at++]) || lead >= 0xF8) return std::nullopt;
    const size_t tail = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t code = lead & kLeadPayloads[tail];
    for (size_t i = 0; i < tail; ++i, ++at) {
      if (at == bytes.size() || !IsUtf8Continuation(bytes[at])) return std::nullopt;
      code = code << 6 | (bytes[at] & 0x3F);
    }
    if (!IsUnicodeScalar(code) || Utf8TailLength(code) != tail) return std::nullopt;
    text.push_back(static_cast<wchar_t>(code));
  }
  return text;
}

}  // namespace kov
