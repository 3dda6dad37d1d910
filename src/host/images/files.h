// Image files. Paths are UTF-8, and every failure is refused as ErrorCode::kFileAccess.
#pragma once

#include <string>
#include <vector>

#include "host/images/view.h"

namespace kov::host {

// The pixels of a file: 8 bits in one or three bands. Transparency is dropped.
class DecodedImage {
 public:
  explicit DecodedImage(const std::string& path);
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;

  const View& Pixels() const { return view_; }

 private:
  std::vector<uint8_t> bands_;
  View view_;
};

void SavePng(const View& image, const std::string& path);

}  // namespace kov::host
