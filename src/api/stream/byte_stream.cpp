#include "api/stream/byte_stream.h"

namespace kov::pat {

void ByteWriter::WriteBytes(const void* source, int64_t count) {
  if (block_ != nullptr) std::copy_n(static_cast<const uint8_t*>(source), count, block_ + offset_);
  offset_ += count;
}

void ByteWriter::Reserved(int64_t count) {
  if (block_ != nullptr) std::fill_n(block_ + offset_, count, 0);
  offset_ += count;
}

bool ByteReader::Require(int64_t count) {
  failed_ = failed_ || count < 0 || count > size_ - offset_;
  return !failed_;
}

void ByteReader::ReadBytes(void* destination, int64_t count) {
  if (!Require(count)) return;
  const std::span<uint8_t> bytes(static_cast<uint8_t*>(destination), count);
  if (file_ != nullptr) {
    failed_ = ReadFileAt(*file_, offset_, bytes) != count;
  } else {
    std::copy_n(block_ + offset_, count, bytes.begin());
  }
  if (!failed_) offset_ += count;
}

std::vector<uint8_t> ByteReader::ReadBytes(int64_t count) {
  std::vector<uint8_t> bytes(Require(count) ? count : 0);
  ReadBytes(bytes.data(), count);
  return bytes;
}

void ByteReader::Reserved(int64_t count) {
  if (Require(count)) offset_ += count;
}

}  // namespace kov::pat
