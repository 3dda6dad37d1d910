// Wide file paths as the system takes them.
#pragma once

#include <string>

#include "foundation/text/wide_string.h"
#include "host/api/utf8.h"

namespace kov::pat {

// UTF-8, with escaped bytes as they were (see DecodeFileName). A text that would come out as the name of some other
// file gives the empty path, which names none.
inline std::string NativePath(WideView path) {
  const std::string bytes = EncodeFileName(path);
  return DecodeFileName(bytes) == std::wstring_view(path) && path.find(L'\0') == WideView::npos ? bytes : std::string();
}

// The root becomes the empty path.
inline std::string WithoutTrailingSeparators(const std::string& path) {
  return path.substr(0, path.find_last_not_of('/') + 1);
}

}  // namespace kov::pat
