#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/containers/dyn_array.h"
#include "foundation/text/wide_string.h"

namespace kov::pat {

// A zero-terminated UTF-8 copy of a wide text. What is no Unicode character becomes '?'.
class NarrowString {
 public:
  explicit NarrowString(WideView text);

  const char* Data() const { return bytes_.Data(); }
  std::string_view View() const { return {Data(), static_cast<size_t>(Length())}; }
  // In bytes; Count includes the terminating zero.
  int64_t Length() const { return Count() - 1; }
  int64_t Count() const { return bytes_.Count(); }

 private:
  DynArray<char> bytes_;
};

// Writes at most maxLength bytes of UTF-8, in whole characters, and a terminating zero. A maxLength of 0 stands for
// the number of characters in the text. Returns the buffer.
char* WideToNarrow(WideView text, char* buffer, size_t maxLength);

}  // namespace kov::pat
