// One hash of names for the store and the files, the same in every process and every version (64-bit FNV-1a).
#pragma once

#include <cstdint>

namespace kov {

// Hashes the characters of `name` as `code` turns them into numbers, so that names that it makes equal hash alike.
template <typename Name, typename Code>
constexpr uint64_t HashName(const Name& name, const Code& code) {
  constexpr uint64_t kOffsetBasis = 14695981039346656037U;
  constexpr uint64_t kPrime = 1099511628211U;
  uint64_t hash = kOffsetBasis;
  for (const auto character : name) hash = (hash ^ static_cast<uint64_t>(code(character))) * kPrime;
  return hash;
}

}  // namespace kov
