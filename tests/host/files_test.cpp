#include <stb/stb_image_write.h>

#include <fstream>
#include <numeric>
#include <string>

#include "host_test.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

using namespace std::string_literals;

class ImageFiles : public HostTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path() / name; }

  std::string Write(const std::string& contents) const {
    std::ofstream(Path("written"), std::ios::binary) << contents;
    return Path("written");
  }

  // A grey ramp as PNG, JPEG, BMP and PGM, large enough to need several reads.
  std::vector<std::string> WriteRampInEveryFormat() const {
    const std::vector paths = {Path("png"), Path("jpeg"), Path("bmp"),
                               Write("P5 # a comment\n32 8\n255\n" + std::string(ramp.begin(), ramp.end()))};
    stbi_write_png(paths[0].c_str(), 32, 8, 1, ramp.data(), 0);
    stbi_write_jpg(paths[1].c_str(), 32, 8, 1, ramp.data(), 100);
    stbi_write_bmp(paths[2].c_str(), 32, 8, 1, ramp.data());
    return paths;
  }

  const Bytes ramp = [] {
    Bytes bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
  }();

 private:
  TemporaryFolder folder_;
};

TEST_F(ImageFiles, EveryFormatLoadsWholeAndNoneLoadsCutShort) {
  for (const std::string& path : WriteRampInEveryFormat()) {
    SCOPED_TRACE(path);
    const HostImage image(KovImageLoad(path.c_str()));
    ASSERT_EQ(ImageSize(image), (PixelSize{32, 8}));
    const Bytes pixels = image.Pixels();
    for (size_t i = 0; i < ramp.size(); ++i) ASSERT_NEAR(pixels[i], ramp[i], path.ends_with("jpeg") ? 1 : 0);

    constexpr int kPastAnyTrailer = 5;
    for (int64_t size = std::filesystem::file_size(path) - kPastAnyTrailer; size >= 0; size -= 7) {
      std::filesystem::resize_file(path, size);
      ASSERT_EQ(HostImage(KovImageLoad(path.c_str())).Id(), K_NULL) << size << " bytes";
      ASSERT_EQ(KovErrorCode(), K_ERROR_FILE_ACCESS);
    }
  }
}

TEST_F(ImageFiles, ColoursSurviveSavingAndLoading) {
  const HostImage color(KovImageAllocBands(7, 5, 3, 8));
  KovImagePut(color, RandomBytes(7 * 5 * 3).data(), 7);
  const HostImage child = color.Child({1, 1, 5, 3});
  const std::string path = Path("\xC3\xBC.png");
  KovImageSave(child, path.c_str());

  const std::wstring widePath = DecodeUtf8(path).value();
  const PixelSize size{HostFileInquire(widePath.c_str(), FileItem::kWidth),
                       HostFileInquire(widePath.c_str(), FileItem::kHeight)};
  const HostImage loaded(HostBufAllocColor(HostFileInquire(widePath.c_str(), FileItem::kBands), size));
  EXPECT_TRUE(HostBufLoadFile(widePath.c_str(), loaded));
  EXPECT_EQ(loaded.Pixels(), child.Pixels());
}

// Four black pixels in a row, run-length compressed as greyscale BMPs often are.
const std::string kCompressedBmp =
    "BMB\0\0\0\0\0\0\0>\0\0\0"                                                           // file header
    "(\0\0\0\4\0\0\0\1\0\0\0\1\0\x08\0\1\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0"  // 8 bits, RLE8
    "\0\0\0\0\xFF\xFF\xFF\0"                                                             // black and white
    "\4\0\0\1"s;                                                                         // four of colour 0, end

TEST_F(ImageFiles, WhatCannotBeReadOrWrittenIsReported) {
  for (const std::string& contents :
       {"text"s, "P6 1 1 255 rgb"s, "P5 1 1 65535 ab"s, "P5 0 0 255 "s, "P5 99999 99999 255 a"s, kCompressedBmp}) {
    EXPECT_EQ(KovImageLoad(Write(contents).c_str()), K_NULL) << contents;
    EXPECT_EQ(KovErrorCode(), K_ERROR_FILE_ACCESS);
  }
  for (const std::string& path : {Path("no/such"), Path(""), "/dev/full"s}) {
    KovImageSave(HostImage(2, 2), path.c_str());
    EXPECT_EQ(KovErrorCode(), K_ERROR_FILE_ACCESS) << path;
    KovImageLoad(path.c_str());
    EXPECT_EQ(KovErrorCode(), K_ERROR_FILE_ACCESS) << path;
  }
  KovImageLoad(nullptr);
  EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace kov::test
