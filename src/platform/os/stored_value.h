// A registry value as the store holds it: a type and bytes. Numbers are little-endian, texts UTF-16LE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov::pat {

// Any other number is a type too, whose bytes are kept as they are.
enum class StoredType : uint32_t {
  kNone = 0,
  kString = 1,
  kExpandString = 2,
  kBinary = 3,
  kDword = 4,
  kMultiString = 7,
  kQword = 11,
};

struct StoredValue {
  StoredType type = StoredType::kNone;
  std::vector<uint8_t> data;

  bool operator==(const StoredValue&) const = default;
};

// The low `size` bytes of the number, at most 8, and back.
std::vector<uint8_t> EncodeNumber(uint64_t number, size_t size);
uint64_t DecodeNumber(std::span<const uint8_t> data);

// The text and a terminating zero. A character beyond Unicode becomes '?'.
std::vector<uint8_t> EncodeText(std::wstring_view text);
// The texts between the zeros; the last needs no terminator.
std::vector<std::wstring> DecodeTexts(std::span<const uint8_t> data);
// The text up to the first zero or the end.
std::wstring DecodeText(std::span<const uint8_t> data);

}  // namespace kov::pat
