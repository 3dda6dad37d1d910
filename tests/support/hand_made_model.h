// Model files put together from the offsets in docs/model-format.md, without the library's writer. Every field holds
// a value of its own, so that two which changed places would show.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "support/stream_fixture.h"

namespace kov::test::hand_made {

inline constexpr uint32_t kFirstCode = 0x2357BD00;
inline constexpr uint32_t kSecondCode = 0x26081963;
inline constexpr uint32_t kThirdCode = 0x2CC1701D;
inline constexpr uint32_t kShortCode = 0x2CC1701E;
// The one code for which Record writes the long form, with 64-bit copies of positions and sizes.
inline constexpr uint32_t kLongCode = 0x2CD000D0;

// From the start of a record.
inline constexpr size_t kHeader = 6;
inline constexpr size_t kSnapshot = kHeader + 24;
// PutSettings writes 84 bytes, so the snapshot ends at kHeader + 108, short of this block.
inline constexpr size_t kSettings = kHeader + 114;
inline constexpr size_t kShortBody = 308;
inline constexpr size_t kLongBody = 370;
// From the start of an overscan prefix.
inline constexpr size_t kOverscanSection = 1008;
inline constexpr size_t kOverscanRecord = kOverscanSection + 20;
inline constexpr size_t kOverscanAngles = kOverscanRecord + 48;

// Each level halves the one before and rounds down: 17 x 10, 8 x 5, 4 x 2.
inline constexpr std::array<PixelSize, 3> kLevels = {{{17, 10}, {8, 5}, {4, 2}}};
inline constexpr PixelSize kEnlargedSize = {25, 20};

// Writes the values one after the other, and lengthens the bytes with zeros if need be.
template <typename Stored>
void Put(Bytes& bytes, size_t offset, auto... values) {
  // The cast keeps the low bits of a value that is too wide: 70000 as int16_t becomes 4464.
  // PutHeader relies on this for the narrow fields of a long record.
  const Stored stored[] = {static_cast<Stored>(values)...};
  if (bytes.size() < offset + sizeof stored) bytes.resize(offset + sizeof stored);
  std::memcpy(&bytes[offset], stored, sizeof stored);
}

template <typename Stored>
void Append(Bytes& bytes, auto... values) {
  Put<Stored>(bytes, bytes.size(), values...);
}

// Works on a copy, so one record can serve for many variants: With<uint16_t>(Record(), 4, 2)
// differs from Record() only in its second field.
template <typename Stored>
Bytes With(Bytes bytes, size_t offset, auto... values) {
  Put<Stored>(bytes, offset, values...);
  return bytes;
}

inline Bytes Joined(Bytes first, const Bytes& second) {
  for (const uint8_t byte : second) first.push_back(byte);
  return first;
}

inline void AppendFiller(Bytes& bytes, int words) {
  for (int word = 0; word < words; ++word) Append<int32_t>(bytes, -9999);
}

// A multiple of 4, which the 6-bit generations can hold too.
inline uint8_t Grey(int64_t level, int64_t x, int64_t y) { return (x * x * 5 + y * 11 + x * y + level) % 64 * 4; }

// Level 0 ignores (8, 1) and (2, 3), and no other level anything.
inline bool IsDontCare(int64_t level, int64_t x, int64_t y) {
  return level == 0 && ((x == 8 && y == 1) || (x == 2 && y == 3));
}

// The fields adjoin without gaps, from 0 to 84, so several are not aligned. Only the number tells
// the two blocks of a header apart.
inline void PutSettings(Bytes& bytes, size_t at, int number) {
  Put<int16_t>(bytes, at, number, 3, -5, 6, 200, 150, 1);
  Put<int32_t>(bytes, at + 14, 11, 12, 13, 14, 15, 16, 17, 18);
  Put<float>(bytes, at + 46, 55.5, 91.25);
  Put<int16_t>(bytes, at + 54, 1, 0, 2, -9997, 60, 65, 8, 77);
  Put<float>(bytes, at + 70, -32768);
  Put<int32_t>(bytes, at + 74, -7);
  Put<int16_t>(bytes, at + 78, 21, 22, 40);
}

inline void PutHeader(Bytes& bytes, bool isLong) {
  // Too wide for 16 bits, so in a long record the narrow field and the 64-bit one differ, and a
  // reader that takes the wrong one shows.
  const int64_t sourceX = isLong ? 70000 : 30;
  Put<int16_t>(bytes, kHeader, 0, 2, sourceX, -40, kLevels[0].width, kLevels[0].height, 1, 9);
  Put<float>(bytes, kHeader + 16, 4.5, 2.25);
  PutSettings(bytes, kSnapshot, 7);
  PutSettings(bytes, kSettings, 4);
  Put<int16_t>(bytes, kHeader + 204, -3);
  Put<float>(bytes, kHeader + 206, 47.5, 48.5);
  Put<int32_t>(bytes, kHeader + 214, 0x40000000);
  Put<int16_t>(bytes, kHeader + 262, 1);
  if (!isLong) return;
  Put<int64_t>(bytes, kHeader + 264, sourceX, -40, kLevels[0].width, kLevels[0].height);
  // These rows repeat the -5, 6, 200, 150 of PutSettings, with 65536 added to one value in each.
  // The low 16 bits match the narrow field, so reading that one gives 200 instead of 65736.
  Put<int64_t>(bytes, kHeader + 296, -5, 6, 200 + 65536, 150);
  Put<int64_t>(bytes, kHeader + 328, -5, 6, 200, 150 + 65536);
}

inline void PutLevelParams(Bytes& bytes, size_t at, size_t level, bool isLong) {
  constexpr int kUnset = -32768;
  const bool exists = level < kLevels.size();
  // The middle of the level, rounded down: 17 x 10 gives (8, 4), and 4 x 2 gives (1, 0).
  const int64_t x = exists ? (kLevels[level].width - 1) / 2 : kUnset;
  const int64_t y = exists ? (kLevels[level].height - 1) / 2 : kUnset;
  if (exists) {
    Put<int16_t>(bytes, at, 5, 6, 1, 2, x, y);
    Put<uint8_t>(bytes, at + 12, 3, 4, 1, 2);
    Put<float>(bytes, at + 16, 51, 52, 53);
  } else {
    Put<int16_t>(bytes, at, kUnset, kUnset, kUnset, kUnset, x, y);
    Put<float>(bytes, at + 16, kUnset, kUnset, kUnset);
  }
  Put<int64_t>(bytes, at + 28, exists ? -9 : kUnset);
  if (isLong) Put<int64_t>(bytes, at + 32, x, y);
}

inline void PutLevelTable(Bytes& bytes, bool isLong) {
  const size_t body = isLong ? kLongBody : kShortBody;
  // Two sizes and six more bytes: 2 * 8 + 6 in the long form, 2 * 2 + 6 in the short one.
  const size_t descriptorBytes = isLong ? 22 : 10;
  const size_t paramsBytes = isLong ? 50 : 40;
  Put<uint16_t>(bytes, body, kLevels.size(), 2);
  for (size_t level = 0; level < kLevels.size(); ++level) {
    const size_t at = body + 4 + level * descriptorBytes;
    const auto [width, height] = kLevels[level];
    isLong ? Put<int64_t>(bytes, at, width, height) : Put<int16_t>(bytes, at, width, height);
    Put<uint16_t>(bytes, at + descriptorBytes - 6, 8, level + 1 < kLevels.size() ? 3 : 0);
  }
  // Room is kept for eight descriptors though three are filled, so the parameters of a short
  // record begin at 308 + 4 + 80 = 392.
  const size_t params = body + 4 + 8 * descriptorBytes;
  for (size_t level = 0; level < 8; ++level) PutLevelParams(bytes, params + level * paramsBytes, level, isLong);
  // Pads the last slot to its full length, because Record appends the pixels right behind it.
  bytes.resize(params + 8 * paramsBytes);
}

// A preprocessed model. Any other code than the two present ones gets 6-bit pixels.
inline Bytes Record(uint32_t code = kShortCode) {
  const bool isSixBit = code != kShortCode && code != kLongCode;
  Bytes bytes;
  Put<uint32_t>(bytes, 0, code);
  Put<uint16_t>(bytes, 4, 1);
  PutHeader(bytes, code == kLongCode);
  PutLevelTable(bytes, code == kLongCode);
  for (int level = 0; level < std::ssize(kLevels); ++level) {
    for (int64_t y = 0; y < kLevels[level].height; ++y) {
      for (int64_t x = 0; x < kLevels[level].width; ++x) {
        const uint8_t grey = Grey(level, x, y);
        // Greys are multiples of 4, so the division loses nothing, and 0x40 marks a pixel to
        // ignore. Pixel (8, 1) of level 0 is 76, stored as 19 + 64 = 83.
        bytes.push_back(isSixBit ? grey / 4 + (IsDontCare(level, x, y) ? 0x40 : 0) : grey);
      }
    }
  }
  // The marks are already in the pixels here, so no bit rows follow.
  if (isSixBit) return bytes;
  Append<uint16_t>(bytes, 4);
  const size_t bits = bytes.size();  // three bytes a row
  bytes.resize(bits + 3 * kLevels[0].height);
  // Column x is bit x % 8 of byte x / 8, lowest bit first. So (8, 1) is bit 0 of the second byte
  // in row 1, and (2, 3) is bit 2 of the first byte in row 3.
  bytes[bits + 3 * 1 + 1] = 0x01;
  bytes[bits + 3 * 3 + 0] = 0x04;
  // The two smaller levels ignore no pixel, so no rows follow their values.
  Append<uint16_t>(bytes, 5, 5);
  return bytes;
}

// The older form lacks the last two settings.
inline Bytes AnglePrefix(bool isOlder = false) {
  Bytes bytes;
  Append<uint32_t>(bytes, 0x0100CAFE);
  Append<double>(bytes, -9997, 30, 10, 20, 7.5, 0.5, 12, -9999, K_INTERPOLATE_BILINEAR);
  if (!isOlder) Append<double>(bytes, 95, 0.25);
  // Four more words make up for the two missing doubles, so both forms are 372 bytes long.
  AppendFiller(bytes, isOlder ? 74 : 70);
  return bytes;
}

// Doubles lie at multiples of eight from the start, and the gaps before them stay zero. The block
// takes 240 bytes, up to the enlarged size at kAt + 288.
inline void PutOverscanAngles(Bytes& bytes, size_t at) {
  Put<uint8_t>(bytes, at, 1, 0);
  Put<double>(bytes, at + 8, 360);
  Put<int32_t>(bytes, at + 16, 2);
  Put<double>(bytes, at + 24, 29, 6, 35);
  Put<uint8_t>(bytes, at + 48, 0);
  Put<int32_t>(bytes, at + 52, 5);
  Put<double>(bytes, at + 56, 25, 3.5, 39, 32, 30, 4, 8, 6.5, 0.75);
  Put<double>(bytes, at + 128, 101, 102, 103, 104, 105, 106, 107, 108);
  Put<int32_t>(bytes, at + 192, K_INTERPOLATE_BICUBIC);
  Put<double>(bytes, at + 200, 1.125);
  Put<int32_t>(bytes, at + 208, 23);
  Put<double>(bytes, at + 216, 0.2, 0.7);
  Put<uint8_t>(bytes, at + 232, 1);
}

// With its section, for a Record().
inline Bytes OverscanPrefix() {
  constexpr size_t kAt = kOverscanRecord;
  Bytes bytes;
  Append<uint32_t>(bytes, 0x1BADCAFE);
  // Together with the code, 251 words of four bytes reach exactly to kOverscanSection, 1008.
  AppendFiller(bytes, 251);
  Put<double>(bytes, kOverscanSection, K_DEFAULT, 0.25);
  Put<int32_t>(bytes, kOverscanSection + 16, 0x40000000);
  // 584 is the length of this record: its last five doubles begin at 544 and end there, and the
  // pixels follow at once.
  Put<int32_t>(bytes, kAt, 584, kLevels[0].width, kLevels[0].height);
  Put<double>(bytes, kAt + 16, 1.5, 2.5);
  Put<int32_t>(bytes, kAt + 32, 30, -40, kLevels[0].width, kLevels[0].height);
  PutOverscanAngles(bytes, kOverscanAngles);
  Put<int32_t>(bytes, kAt + 288, kEnlargedSize.width, kEnlargedSize.height);
  Put<double>(bytes, kAt + 296, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08);
  Put<int32_t>(bytes, kAt + 360, 99, 4, -5, 6, 200, 150);
  Put<double>(bytes, kAt + 384, -3.5, -2.25);
  Put<int32_t>(bytes, kAt + 400, 31, 26);
  Put<int64_t>(bytes, kAt + 408, 15, 12);
  Put<uint8_t>(bytes, kAt + 424, 1);
  Put<int32_t>(bytes, kAt + 428, 1, 0);
  Put<int32_t>(bytes, kAt + 440, 3, 2, 4, K_DEFAULT, 0, 1, -9997);
  Put<double>(bytes, kAt + 472, 56, 92, 41, 60, 65);
  Put<int32_t>(bytes, kAt + 512, 2, 3, 4, 1, 2, 1, -9999);
  Put<double>(bytes, kAt + 544, 55.5, 91.25, 42, 61, 66);
  for (int64_t y = 0; y < kEnlargedSize.height; ++y) {
    for (int64_t x = 0; x < kEnlargedSize.width; ++x) bytes.push_back(Grey(0, x, y));
  }
  return bytes;
}

}  // namespace kov::test::hand_made
