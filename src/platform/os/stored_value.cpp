#include "platform/os/stored_value.h"

#include <bit>
#include <climits>

namespace kov::pat {
namespace {

constexpr size_t kUnitSize = sizeof(char16_t);
constexpr uint32_t kHighSurrogate = 0xD800;
constexpr uint32_t kLowSurrogate = 0xDC00;
constexpr uint32_t kSurrogateBits = 10;
constexpr uint32_t kSurrogateMask = (1U << kSurrogateBits) - 1;
constexpr uint32_t kFirstPairedCode = 0x10000;
constexpr uint32_t kLastCode = 0x10FFFF;

bool IsSurrogate(uint32_t unit, uint32_t kind) { return (unit & ~kSurrogateMask) == kind; }

void AppendUnit(std::vector<uint8_t>& data, uint32_t unit) {
  data.push_back(static_cast<uint8_t>(unit));
  data.push_back(static_cast<uint8_t>(unit >> CHAR_BIT));
}

// A surrogate without its partner stays as it is.
void AppendDecoded(std::wstring& text, uint32_t unit) {
  const uint32_t previous = text.empty() ? 0 : static_cast<uint32_t>(text.back());
  if (IsSurrogate(previous, kHighSurrogate) && IsSurrogate(unit, kLowSurrogate)) {
    text.pop_back();
    unit = kFirstPairedCode + ((previous & kSurrogateMask) << kSurrogateBits | (unit & kSurrogateMask));
  }
  text.push_back(static_cast<wchar_t>(unit));
}

}  // namespace

std::vector<uint8_t> EncodeNumber(uint64_t number, size_t size) {
  std::vector<uint8_t> data(size);
  for (uint8_t& byte : data) {
    byte = static_cast<uint8_t>(number);
    number >>= CHAR_BIT;
  }
  return data;
}

uint64_t DecodeNumber(std::span<const uint8_t> data) {
  uint64_t number = 0;
  for (auto byte = data.rbegin(); byte != data.rend(); ++byte) number = number << CHAR_BIT | *byte;
  return number;
}

std::vector<uint8_t> EncodeText(std::wstring_view text) {
  std::vector<uint8_t> data;
  for (const wchar_t character : text) {
    const auto code = std::bit_cast<uint32_t>(character);
    if (code < kFirstPairedCode) {
      AppendUnit(data, code);
    } else if (code <= kLastCode) {
      AppendUnit(data, kHighSurrogate | (code - kFirstPairedCode) >> kSurrogateBits);
      AppendUnit(data, kLowSurrogate | (code & kSurrogateMask));
    } else {
      AppendUnit(data, '?');
    }
  }
  AppendUnit(data, 0);
  return data;
}

std::vector<std::wstring> DecodeTexts(std::span<const uint8_t> data) {
  std::vector<std::wstring> texts(1);
  for (; data.size() >= kUnitSize; data = data.subspan(kUnitSize)) {
    const auto unit = static_cast<uint32_t>(DecodeNumber(data.first(kUnitSize)));
    if (unit == 0) {
      texts.emplace_back();
    } else {
      AppendDecoded(texts.back(), unit);
    }
  }
  if (texts.back().empty()) texts.pop_back();
  return texts;
}

std::wstring DecodeText(std::span<const uint8_t> data) {
  const std::vector<std::wstring> texts = DecodeTexts(data);
  return texts.empty() ? std::wstring() : texts.front();
}

}  // namespace kov::pat
