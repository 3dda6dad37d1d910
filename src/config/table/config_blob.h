// A flat image of the values in a configuration table. All numbers are 32-bit little-endian, all names Latin-1 with a
// terminating zero, and nothing is aligned:
//
//   "CgeR", the number of bytes after this number, the number of sections
//   for each section: its name, the number of its keys
//     for each key: its name, its value
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kov::pat {

// Bytes after the end that the blob states are ignored.
using ConfigBlob = std::span<const uint8_t>;

struct BlobKey {
  std::wstring name;
  uint32_t value = 0;
};

struct BlobSection {
  std::wstring name;
  std::vector<BlobKey> keys;
};

// A character beyond Latin-1 becomes '?'.
std::vector<uint8_t> EncodeBlob(const std::vector<BlobSection>& sections);

// Nothing unless the whole blob is sound and every section has a name that a registry key can have.
std::optional<std::vector<BlobSection>> DecodeBlob(ConfigBlob blob);

}  // namespace kov::pat
