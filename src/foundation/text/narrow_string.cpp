#include "foundation/text/narrow_string.h"

#include <algorithm>
#include <string>

#include "host/host_api.h"

namespace kov::pat {

NarrowString::NarrowString(WideView text) {
  const std::string encoded = EncodeUtf8(text);
  bytes_.SetCount(std::ssize(encoded) + 1);
  CopyBytes(bytes_.Data(), encoded.data(), encoded.size());
}

char* WideToNarrow(WideView text, char* buffer, size_t maxLength) {
  const std::string encoded = EncodeUtf8(text);
  size_t length = std::min(maxLength != 0 ? maxLength : text.size(), encoded.size());
  while (IsUtf8Continuation(encoded[length])) --length;
  CopyBytes(buffer, encoded.data(), length);
  buffer[length] = '\0';
  return buffer;
}

}  // namespace kov::pat
