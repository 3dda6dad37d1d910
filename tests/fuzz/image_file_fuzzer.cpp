// Takes its input for an image file. A file is either refused as a file error, or loads as an image whose every
// pixel can be read; memory stays within the fuzzer's limit, whatever the header says.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/api/diagnostics.h"
#include "kov/kov.h"

namespace {

void Ensure(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Not true: %s. The last error: %s\n", what, KovErrorMessage());
  std::abort();
}

// The loader takes a path, so each input goes through a file in the working folder, one for each fuzzing process.
std::string InputFile() { return "input-" + std::to_string(getpid()) + ".image"; }

void TryFile(const uint8_t* data, size_t size) {
  static const std::string kInputFile = InputFile();
  FILE* file = std::fopen(kInputFile.c_str(), "wb");
  Ensure(file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0, "the input is written");
  const KovId image = KovImageLoad(kInputFile.c_str());
  if (image == K_NULL) return Ensure(KovErrorCode() == K_ERROR_FILE_ACCESS, "a refusal is a file error");
  Ensure(KovErrorCode() == K_ERROR_NONE, "an image comes without an error");
  const int64_t width = KovImageWidth(image), height = KovImageHeight(image);
  Ensure(width > 0 && height > 0, "an image has pixels");
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
  KovImageGet(image, pixels.data(), width);
  Ensure(KovErrorCode() == K_ERROR_NONE, "every pixel can be read");
  KovImageFree(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t objects = kov::HostLiveObjectCount();
  TryFile(data, size);
  Ensure(kov::HostLiveObjectCount() == objects, "every object is freed");
  return 0;
}
