// Bytes on their way to and from a stored model.
//
// Writer and reader offer the same two operations, Field and Reserved, so that one function template can describe a
// block of the format for both directions (see model_layout.h).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "platform/os/files.h"

namespace kov::pat {

static_assert(std::endian::native == std::endian::little, "numbers are stored as they lie in memory");

class ByteWriter {
 public:
  // The block must hold all that is written. Without one, the bytes are only counted.
  explicit ByteWriter(void* block = nullptr) : block_(static_cast<uint8_t*>(block)) {}

  void WriteBytes(const void* source, int64_t count);
  void WriteBytes(std::span<const uint8_t> bytes) { WriteBytes(bytes.data(), std::ssize(bytes)); }

  // An integer keeps its low bits. An infinity, which a reader would take for damage, becomes the nearest number.
  template <typename Stored, typename T>
  void Field(const T& value) {
    auto stored = static_cast<Stored>(value);
    if constexpr (std::floating_point<Stored>) {
      stored = std::clamp(stored, std::numeric_limits<Stored>::lowest(), std::numeric_limits<Stored>::max());
    }
    WriteBytes(&stored, sizeof stored);
  }
  // Writes zeros.
  void Reserved(int64_t count);

  int64_t Offset() const { return offset_; }

 private:
  uint8_t* block_;
  int64_t offset_ = 0;
};

// Failure is sticky: once a read has come short, none transfers anything or moves the offset.
class ByteReader {
 public:
  // A block of unknown size is trusted to hold all that is read.
  static constexpr int64_t kUnknownSize = std::numeric_limits<int64_t>::max();

  ByteReader(const void* block, int64_t size) : block_(static_cast<const uint8_t*>(block)), size_(size) {}
  // The file must outlive the reader. Only what is asked for is read, so a large file of another kind costs nothing.
  explicit ByteReader(const RegularFile& file) : file_(&file), size_(file.size) {}

  void ReadBytes(void* destination, int64_t count);
  // Allocates only if that many bytes remain; empty otherwise.
  std::vector<uint8_t> ReadBytes(int64_t count);

  template <typename Stored>
  Stored Read() {
    Stored stored{};
    ReadBytes(&stored, sizeof stored);
    return stored;
  }
  template <typename Stored, typename T>
  void Field(T& value) {
    value = static_cast<T>(Read<Stored>());
  }
  // Skips the bytes.
  void Reserved(int64_t count);

  // Goes back to an earlier Offset.
  void SeekStream(int64_t offset) { offset_ = offset; }

  int64_t Offset() const { return offset_; }
  bool HasFailed() const { return failed_; }

 private:
  // Whether the next `count` bytes can be had. Fails the reader if not.
  bool Require(int64_t count);

  const uint8_t* block_ = nullptr;
  const RegularFile* file_ = nullptr;
  int64_t size_ = 0;
  int64_t offset_ = 0;
  bool failed_ = false;
};

// Writes or reads each of the values as a `Stored`.
template <typename Stored>
void As(auto& stream, auto&... values) {
  (stream.template Field<Stored>(values), ...);
}

template <typename Stored>
void EachAs(auto& stream, auto& values) {
  for (auto& value : values) As<Stored>(stream, value);
}

// Fills the room that a prefix keeps for later settings.
inline constexpr int32_t kFillerWord = -9999;

// Reads settings that older files lack. Where their place still holds filler, or the read fails, the values stay as
// they are and the answer is false.
template <typename T, size_t kCount>
bool ReadUnlessFiller(ByteReader& in, std::array<T, kCount>& values) {
  constexpr size_t kWordsTested = 4;
  using Words = std::array<int32_t, sizeof values / sizeof(int32_t)>;
  const auto words = in.Read<Words>();
  const auto testedEnd = words.begin() + std::min(kWordsTested, words.size());
  if (in.HasFailed() || std::all_of(words.begin(), testedEnd, [](int32_t word) { return word == kFillerWord; })) {
    return false;
  }
  std::memcpy(values.data(), words.data(), sizeof values);
  return true;
}

template <size_t kCount>
bool ReadDoubleArray(ByteReader& in, std::array<double, kCount>& values) {
  return ReadUnlessFiller(in, values);
}

template <size_t kCount>
bool ReadInt32Array(ByteReader& in, std::array<int32_t, kCount>& values) {
  return ReadUnlessFiller(in, values);
}

}  // namespace kov::pat
