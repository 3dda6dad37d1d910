// Image files: PNG, JPEG, uncompressed BMP and binary PGM of 8-bit samples are read, PNG is written. Paths are UTF-8,
// and every failure is refused as ErrorCode::kFileAccess, with the same message for any file that is damaged, cut
// short, or says more than it holds.
#pragma once

#include <string>

#include "host/images/decoded_rows.h"
#include "host/images/view.h"

namespace kov::host {

// The pixels of a file: 8 bits in one or three bands, or in one band with colours turned into grey.
class DecodedImage {
 public:
  enum class Bands { kAsStored, kGrey };

  DecodedImage(const std::string& path, Bands bands);
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;

  const View& Pixels() const { return view_; }

 private:
  DecodedRows rows_;
  View view_;
};

// A new image of one band from the file, whose colours become grey. Refuses as DecodedImage does.
KovId LoadGreyImage(const std::string& path);

// Replaces an older file only once the new one is complete.
void SavePng(const View& image, const std::string& path);

}  // namespace kov::host
