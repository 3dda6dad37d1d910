#include "config/stamps/image_stamp.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os/stored_value.h"

namespace kov::pat {
namespace {

constexpr uint64_t kReflectedPolynomial = 0x8408;
constexpr size_t kPixelsPerByte = CHAR_BIT;
constexpr size_t kTrailerSize = 3;  // the zero and the CRC
constexpr std::string_view kNoStamp = "No stamp found";

// A packed copy of an image, seen as the row of bytes that its lowest bits spell.
class StampCarrier {
 public:
  // An image that cannot carry a stamp has the capacity 0.
  explicit StampCarrier(KovId image) : image_(image) {
    if (TypeOfObject(image) != ObjectType::kImage || !IsMono8(image)) return;
    area_ = {0, 0, ImageWidth(image), ImageHeight(image)};
    pixels_.resize(static_cast<size_t>(area_.width * area_.height));
    if (!HostBufGet2d(image, area_, pixels_.data(), pixels_.size())) pixels_.clear();
  }

  size_t Capacity() const { return pixels_.size() / kPixelsPerByte; }
  // Whether any pixel carries a bit of the byte; the last one may be cut short.
  bool Carries(size_t index) const { return index * kPixelsPerByte < pixels_.size(); }
  uint8_t Mask() const { return static_cast<uint8_t>(area_.width ^ area_.height); }

  // A byte cut short by the last pixel holds only the bits that it has.
  uint8_t ByteAt(size_t index) const {
    unsigned byte = 0;
    for (size_t p = index * kPixelsPerByte; p < std::min((index + 1) * kPixelsPerByte, pixels_.size()); ++p)
      byte = byte << 1 | (pixels_[p] & 1U);
    return static_cast<uint8_t>(byte);
  }

  void SetByteAt(size_t index, unsigned byte) {
    for (size_t bit = kPixelsPerByte; bit-- > 0; byte >>= 1) {
      uint8_t& pixel = pixels_[index * kPixelsPerByte + bit];
      pixel = static_cast<uint8_t>((pixel & ~1U) | (byte & 1U));
    }
  }

  // The two bytes that close the stamp of a text of this length.
  std::array<uint8_t, 2> MaskedCrc(size_t textLength) const {
    const std::span<const uint8_t> rest =
        std::span(pixels_).subspan(std::min((textLength + kTrailerSize) * kPixelsPerByte, pixels_.size()));
    uint64_t crc = Crc16(rest.data(), std::ssize(rest), 1, 0);
    for (const int64_t number : {area_.width, area_.height, static_cast<int64_t>(PixelType::kUint8)}) {
      const std::vector<uint8_t> bytes = EncodeNumber(static_cast<uint64_t>(number), sizeof(uint32_t));
      crc = Crc16(bytes.data(), std::ssize(bytes), 1, crc);
    }
    return {static_cast<uint8_t>(crc >> CHAR_BIT ^ Mask()), static_cast<uint8_t>(crc ^ Mask())};
  }

  void PutBack() const { HostBufPut2d(image_, area_, pixels_.data(), pixels_.size()); }

 private:
  KovId image_;
  PixelRect area_{};
  std::vector<uint8_t> pixels_;
};

std::optional<std::string> FindText(const StampCarrier& carrier, size_t maxLength) {
  std::string text;
  for (size_t at = 0; at <= maxLength && carrier.Carries(at + kTrailerSize - 1); ++at) {
    if (carrier.ByteAt(at) == 0) {
      const bool unchanged = carrier.MaskedCrc(at) == std::array{carrier.ByteAt(at + 1), carrier.ByteAt(at + 2)};
      return unchanged ? std::optional(text) : std::nullopt;
    }
    text += static_cast<char>(carrier.ByteAt(at) ^ carrier.Mask());
  }
  return std::nullopt;
}

}  // namespace

uint64_t Crc16(const uint8_t* bytes, int64_t length, int64_t step, uint64_t initial) {
  if (step <= 0) return initial;
  uint64_t crc = initial;
  for (int64_t left = length; left > 0; left -= step) {
    crc ^= bytes[length - left];
    for (int bit = 0; bit < CHAR_BIT; ++bit) crc = (crc & 1U) != 0 ? crc >> 1 ^ kReflectedPolynomial : crc >> 1;
  }
  return crc;
}

void WriteImageStamp(KovId image, const char* text) {
  if (text == nullptr) return;
  const std::string_view characters = text;
  StampCarrier carrier(image);
  if (characters.size() + kTrailerSize > carrier.Capacity()) return;

  size_t at = 0;
  for (const char character : characters) carrier.SetByteAt(at++, static_cast<uint8_t>(character) ^ carrier.Mask());
  carrier.SetByteAt(at++, 0);
  for (const uint8_t byte : carrier.MaskedCrc(characters.size())) carrier.SetByteAt(at++, byte);
  carrier.PutBack();
}

void ReadImageStamp(KovId image, char* destination, int64_t size) {
  if (destination == nullptr || size <= 0) return;
  const auto maxLength = static_cast<size_t>(size - 1);
  const std::string text = FindText(StampCarrier(image), maxLength).value_or(std::string(kNoStamp));
  destination[text.copy(destination, maxLength)] = '\0';
}

}  // namespace kov::pat
