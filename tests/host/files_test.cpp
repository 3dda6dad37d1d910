#include <grp.h>
#include <stb/stb_image_write.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "host_test.h"
#include "image_bytes.h"
#include "support/child_process.h"
#include "support/half_written_file.h"
#include "support/no_file_locks.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"
#include "support/unnamed_files.h"

namespace kov::test {
namespace {

using namespace std::string_literals;

class ImageFiles : public HostTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path() / name; }

  std::string Write(const std::string& contents, const std::string& name = "written") const {
    std::ofstream(Path(name), std::ios::binary) << contents;
    return Path(name);
  }

  static void ExpectRefused(const std::string& path) {
    EXPECT_EQ(HostImage(KovImageLoad(path.c_str())).Id(), K_NULL);
    EXPECT_EQ(KovErrorCode(), K_ERROR_FILE_ACCESS);
  }

  // A grey ramp as PNG, JPEG, BMP and PGM, large enough to need several reads.
  std::vector<std::string> WriteRampInEveryFormat() const {
    std::vector paths = {Path("png"), Path("jpeg"), Path("bmp"),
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

    // A PNG that ends right after its image data or inside its end chunk has all its pixels.
    constexpr int kPngEndChunk = 12;
    const int64_t whole = std::filesystem::file_size(path);
    constexpr int kPastAnyTrailer = 5;
    for (int64_t size = whole - kPastAnyTrailer; size >= 0; size -= 7) {
      std::filesystem::resize_file(path, size);
      const HostImage cut(KovImageLoad(path.c_str()));
      if (path.ends_with("png") && size >= whole - kPngEndChunk) {
        EXPECT_EQ(cut.Pixels(), pixels) << KovErrorMessage();
        continue;
      }
      ASSERT_EQ(cut.Id(), K_NULL) << size << " bytes";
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

// A load beside a save in place of its file waits for the save to end, and so gets the new image whole.
TEST_F(ImageFiles, ALoadBesideASaveInPlaceGetsTheWholeImage) {
  const HostImage older(KovImageAllocBands(64, 48, 1, 8));
  const HostImage newer(KovImageAllocBands(64, 48, 1, 8));
  KovImagePut(older, RandomBytes(64 * 48).data(), 64);
  KovImagePut(newer, RandomBytes(64 * 48, 2).data(), 64);
  KovImageSave(older, Path("file.png").c_str());
  KovImageSave(newer, Path("new.png").c_str());
  const std::string newBytes = ReadTextFile(Path("new.png"));
  HalfWrittenFile save(Path("file.png"), std::span(reinterpret_cast<const uint8_t*>(newBytes.data()), newBytes.size()));
  Bytes loaded;
  std::thread load([&] { loaded = HostImage(KovImageLoad(Path("file.png").c_str())).Pixels(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  save.Finish();
  load.join();
  EXPECT_EQ(loaded, newer.Pixels());
}

// A grey picture with detail everywhere, so that every part of a JPEG's scan matters.
Bytes Texture(int64_t width, int64_t height) {
  Bytes grey(width * height);
  for (int64_t i = 0; i < std::ssize(grey); ++i) grey[i] = static_cast<uint8_t>((i % width) * (i / width) ^ i);
  return grey;
}

// The JPEG with another size in its frame header, of whichever coding.
std::string WithFrameSize(std::string jpeg, uint16_t width, uint16_t height) {
  size_t frame = std::string::npos;
  for (const char* marker : {"\xFF\xC0", "\xFF\xC2", "\xFF\xC9", "\xFF\xCA"})
    frame = std::min(frame, jpeg.find(marker));
  jpeg.replace(frame + 5, 4,
               {static_cast<char>(height >> 8), static_cast<char>(height), static_cast<char>(width >> 8),
                static_cast<char>(width)});
  return jpeg;
}

const std::string kBlackAndWhite = "\0\0\0\0\xFF\xFF\xFF\0"s;  // a BMP palette

// The bytes from the first occurrence of `marker` on, repeated `times` times.
std::string WithRepeatedEnd(std::string bytes, std::string_view marker, int times) {
  const std::string end = bytes.substr(bytes.find(marker));
  for (int i = 1; i < times; ++i) bytes += end;
  return bytes;
}

// The byte string with `inserted` before the last occurrence of `before`.
std::string Inserted(std::string bytes, std::string_view before, std::string_view inserted) {
  return bytes.insert(bytes.rfind(before), inserted);
}

std::string WithoutLast(const std::string& bytes, size_t count) { return bytes.substr(0, bytes.size() - count); }

// A PNG chunk whose checksum does not fit its bytes.
std::string DamagedChunk(std::string_view type, std::string_view data) {
  std::string chunk = PngChunk(type, data);
  chunk.back() ^= 1;
  return chunk;
}

// The PNG with the last bit of the checksum of its one image data chunk, which the end chunk follows, turned over.
std::string WithDamagedImageDataChecksum(std::string png) {
  constexpr size_t kEndChunk = 12;
  png[png.size() - kEndChunk - 1] ^= 1;
  return png;
}

// The bytes of an arithmetic-coded colour JPEG, whose scan ends early if `scanBytes` is given.
std::string ArithmeticJpeg(int width, int height, std::optional<size_t> scanBytes = std::nullopt) {
  std::string jpeg =
      Jpeg(width, height, Texture(3 * width, height), {.bands = 3, .restartInterval = 0, .arithmetic = true});
  if (scanBytes) jpeg = jpeg.substr(0, jpeg.find("\xFF\xDA") + *scanBytes) + "\xFF\xD9";
  return jpeg;
}

// The JPEG without the scans that code the component of this id alone.
std::string WithoutScansOf(const std::string& jpeg, char component) {
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(jpeg[at]); };
  std::string kept = jpeg.substr(0, 2);
  for (size_t at = 2; at + 1 < jpeg.size();) {
    if (byte(at + 1) == 0xD9) return kept + jpeg.substr(at);
    size_t end = at + 2 + (byte(at + 2) << 8 | byte(at + 3));
    const bool scan = byte(at + 1) == 0xDA;
    // A scan's data runs to the next marker that is no restart and no 0xFF byte of the data.
    while (scan && end + 1 < jpeg.size() &&
           !(byte(end) == 0xFF && byte(end + 1) != 0 && (byte(end + 1) & 0xF8) != 0xD0)) {
      ++end;
    }
    if (!(scan && jpeg[at + 4] == 1 && jpeg[at + 5] == component)) kept += jpeg.substr(at, end - at);
    at = end;
  }
  return kept;
}

// A colour JPEG of a scan for each component in turn, of all its coefficients, or of its DC and then its AC ones.
std::string JpegOfAScanForEachComponent(bool progressive) {
  std::vector<jpeg_scan_info> scans;
  scans.reserve(6);
  for (int component = 0; component < 3; ++component) {
    scans.push_back({1, {component}, 0, progressive ? 0 : 63, 0, 0});
  }
  for (int component = 0; progressive && component < 3; ++component) scans.push_back({1, {component}, 1, 63, 0, 0});
  return Jpeg(64, 48, Texture(3 * 64, 48), {.bands = 3, .restartInterval = 0, .scans = scans});
}

// A progressive colour JPEG of 16384 x 16384 pixels whose luma has 4 x 4 times the blocks of each chroma band. Each
// chroma band has one scan of its DC coefficients, each block in one bit, so that the file holds 64 KB; the luma,
// with 4,194,304 blocks, has none.
std::string JpegWithoutLumaScans() {
  const auto segment = [](char marker, const std::string& data) {
    const size_t length = data.size() + 2;
    return "\xFF"s + marker + static_cast<char>(length >> 8) + static_cast<char>(length) + data;
  };
  const std::string quantisation = segment('\xDB', "\0"s + std::string(64, '\1'));
  const std::string frame = segment('\xC2', "\x08\x40\x00\x40\x00\x03\x01\x44\x00\x02\x11\x00\x03\x11\x00"s);
  // One code of one bit, for a difference of 0.
  const std::string dcTable = segment('\xC4', "\0\1"s + std::string(15, '\0') + "\0"s);
  constexpr size_t kChromaBlocks = 512 * 512;
  const auto dcScan = [&](char component) {
    return segment('\xDA', "\1"s + component + "\0\0\0\0"s) + std::string(kChromaBlocks / 8, '\0');
  };
  return "\xFF\xD8"s + quantisation + frame + dcTable + dcScan('\2') + dcScan('\3') + "\xFF\xD9"s;
}

// The JPEG with comment segments of `bytes` in all before its frame.
std::string WithComments(const std::string& jpeg, size_t bytes) {
  constexpr size_t kLongest = 65533;
  std::string comments;
  for (size_t left = bytes; left > 0; left -= std::min(left, kLongest)) {
    const size_t length = std::min(left, kLongest) + 2;
    comments += "\xFF\xFE"s + static_cast<char>(length >> 8) + static_cast<char>(length) + std::string(length - 2, 'c');
  }
  return jpeg.substr(0, 2) + comments + jpeg.substr(2);
}

TEST_F(ImageFiles, FilesThatHoldOtherPixelsThanTheirHeadersSayAreRefused) {
  const std::string wholeJpeg = Jpeg(256, 256, Texture(256, 256));
  const size_t scan = wholeJpeg.find("\xFF\xDA");
  const std::string halfScan = wholeJpeg.substr(0, scan + (wholeJpeg.size() - scan) / 2) + "\xFF\xD9";
  const std::string smallJpeg = Jpeg(37, 29, Texture(37, 29));
  const std::string threeRows = "\0\1\2\0\3\4\0\5\6"s;

  const std::vector<std::pair<std::string, std::string>> files = {
      {"palette indices past a palette of two",
       Png({4, 1, 8, 3}, Deflated("\0\0\1\5\xFF"s), PngChunk("PLTE", "\0\0\0\xFF\xFF\xFF"s))},
      {"PNG rows that end early", Png({2, 4}, Deflated(threeRows))},
      {"PNG rows past the last one", Png({2, 2}, Deflated(threeRows))},
      {"interlaced PNG that ends in a pass", Png({3, 3, 8, 0, 1}, Deflated("\0\1\0\3\0\7\x09\0\2\0\x08"s))},
      {"JPEG scan cut in half, end marker kept", halfScan},
      {"JPEG frame larger than the scan", WithFrameSize(smallJpeg, 65500, 1)},
      {"JPEG frame of 65535 x 1", WithFrameSize(smallJpeg, 65535, 1)},
      {"arithmetic-coded JPEG scan cut to 200 bytes, end marker kept", ArithmeticJpeg(67, 43, 200)},
      {"arithmetic-coded JPEG whose frame says 100 times its rows", WithFrameSize(ArithmeticJpeg(67, 43), 67, 4300)},
      {"JPEG bytes before a restart marker", Inserted(smallJpeg, "\xFF\xD3", "\x12\x34")},
      {"JPEG of a scan for each component, the luma's removed", WithoutScansOf(JpegOfAScanForEachComponent(false), 1)},
      {"progressive JPEG whose luma has no scan", WithoutScansOf(JpegOfAScanForEachComponent(true), 1)},
      {"progressive JPEG cut after a scan, without its end marker",
       JpegOfAScanForEachComponent(true).substr(0,
                                                WithoutLast(JpegOfAScanForEachComponent(true), 2).rfind("\xFF\xC4"))},
      // The decoder reads a few bytes ahead of what it decodes, so that a scan that ends early by less than that
      // cannot be told.
      {"JPEG whose scan ends before bytes that are no padding",
       Inserted(wholeJpeg, "\xFF\xD9", "\x12\x34\x56\x78\x9A\xBC\xDE\xF0\x12\x34\x56\x78\x9A\xBC\xDE\xF0")},
      {"PNG image data whose checksum is wrong", WithDamagedImageDataChecksum(Png({2, 3}, Deflated(threeRows)))},
      {"PNG stream whose own checksum is wrong",
       Png({2, 3}, WithoutLast(Deflated(threeRows), 1) + static_cast<char>(Deflated(threeRows).back() ^ 1))},
      {"PGM width that wraps at 32 bits", "P5\n4294967300 2\n255\n" + std::string(8, 'a')},
      {"PGM width that wraps to 1", "P5\n4294967297 1\n255\na"},
      {"PGM height that wraps at 32 bits", "P5\n2 4294967298\n255\n" + std::string(4, 'a')},
      {"PGM largest value 0", "P5\n1 1\n0\n\0"s},
      {"PGM sample above the largest value", "P5\n2 1\n15\n\x0F\x10"},
      {"PGM without a blank after its header", "P51 1 255 a"},
      {"BMP pixel rows cut short", Bmp(4, 2, 8, kBlackAndWhite, std::string(4, '\0'))},
      {"BMP indices past its palette", Bmp(4, 1, 8, kBlackAndWhite, "\0\1\5\xFF"s)},
      {"BMP height of -2^31", Bmp(1, INT32_MIN, 24, "", std::string(4, '\0'))},
      {"BMP width and depth past 32 bits", Bmp(INT32_MAX, 1, 32, "", std::string(64, '\0'))},
      {"BMP mask of no run of bits",
       Bmp(1, 1, 16, LittleEndian32(0x5) + LittleEndian32(0x30) + LittleEndian32(0xC0), std::string(4, '\0'), 3)},
  };
  for (const auto& [what, contents] : files) {
    SCOPED_TRACE(what);
    ExpectRefused(Write(contents));
  }
}

// How much the process's peak of resident memory grows while `work` runs, in bytes; nothing where that cannot be told.
std::optional<int64_t> PeakMemoryGrowth(const std::function<void()>& work) {
  const auto peak = [] {
    std::istringstream status(ReadTextFile("/proc/self/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) return static_cast<int64_t>(std::stoll(line.substr(6))) * 1024;
    }
    return int64_t{-1};
  };
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5" << std::flush;  // lowers the peak to what is resident now
  const int64_t before = peak();
  if (!reset || before < 0) return std::nullopt;
  work();
  return peak() - before;
}

TEST_F(ImageFiles, AFileCostsNoMoreMemoryThanThePixelsThatItHolds) {
  constexpr int64_t kInflated = 128 << 20;
  constexpr int64_t kMostGrowth = 16 << 20;
  // The first of seven passes holds one row in eight, and one pixel in eight of each.
  constexpr PixelSize kInterlaced{8192, 4096};
  std::string firstPass;
  for (int64_t y = 0; y < kInterlaced.height / 8; ++y) {
    const Bytes row = RandomBytes(kInterlaced.width / 8, y);
    firstPass += '\0' + std::string(row.begin(), row.end());
  }
  // Its coefficients take 32 MB, which the first scan fills.
  constexpr int kManyScansSide = 4096;
  const std::string twoScans = WithoutLast(Jpeg(kManyScansSide, kManyScansSide, Bytes(kManyScansSide * kManyScansSide),
                                                {.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}}}),
                                           2);
  std::string manyScans = twoScans;
  for (int copy = 0; copy < 99; ++copy) manyScans += twoScans.substr(twoScans.rfind("\xFF\xC4"));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"PNG of 1 x 1 pixel that inflates to 128 MB", Png({1, 1}, Deflated("\0\7"s, kInflated))},
      {"progressive JPEG of 4096 x 4096 whose second scan comes 100 times", manyScans + "\xFF\xD9"},
      {"JPEG of 37 x 29 pixels whose frame says 30000 x 30000",
       WithFrameSize(Jpeg(37, 29, Texture(37, 29)), 30000, 30000)},
      {"BMP that says 20000 x 20000", Bmp(20000, 20000, 24, "", std::string(4096, '\0'))},
      {"PGM that says 20000 x 20000", "P5 20000 20000 255\n" + std::string(4096, '\0')},
      {"PNG of 74 bytes that says 100,000,000 x 1 RGBA of 16 bits", Png({100'000'000, 1, 16, 6}, Deflated("", 1000))},
      {"interlaced grey PNG that says 2^31-1 x 1", Png({INT32_MAX, 1, 8, 0, 1}, Deflated("", 1000))},
      {"interlaced PNG that says 2^31-1 x 1 RGBA of 16 bits", Png({INT32_MAX, 1, 16, 6, 1}, Deflated("", 1000))},
      {"arithmetic-coded JPEG of 67 x 43 whose frame says 8000 x 8000",
       WithFrameSize(ArithmeticJpeg(67, 43), 8000, 8000)},
      {"arithmetic-coded JPEG of 67 x 43 whose frame says 65500 x 65500",
       WithFrameSize(ArithmeticJpeg(67, 43), 65500, 65500)},
      {"progressive JPEG of 37 x 29 whose frame says 30000 x 30000",
       WithFrameSize(Jpeg(37, 29, Texture(37, 29), {.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}}}), 30000,
                     30000)},
      {"progressive JPEG of 16384 x 16384 of 64 KB whose luma has no scan", JpegWithoutLumaScans()},
      {"interlaced PNG of 8192 x 4096 that holds only its first pass",
       Png({kInterlaced.width, kInterlaced.height, 8, 0, 1}, Deflated(firstPass))},
      {"PNG of 140 KB that says 2^24 x 1 RGBA of 16 bits, its chunks but one of text",
       Png({1 << 24, 1, 16, 6}, Deflated("\0"s, 1000), PngChunk("tEXt", "a\0"s + std::string(140'000, 'b')))},
      // As many bytes of image data as its rows need, of which the first 2^26 rows are whole.
      {"PNG of 1 x (2^30 + 1), taller than an image can be",
       Png({1, (1U << 30) + 1}, Deflated("", 2 << 26) + std::string(2'100'000, '\0'))},
  };
  for (const auto& [what, contents] : files) {
    SCOPED_TRACE(what);
    const std::string path = Write(contents);
    const std::optional<int64_t> growth = PeakMemoryGrowth([&] { ExpectRefused(path); });
    if (!growth) GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    EXPECT_LT(*growth, kMostGrowth);
  }
  // A file that holds its image costs that image once: rows go straight into the image's pixels.
  constexpr int64_t kSide = 4096;
  constexpr int64_t kImageBytes = kSide * (kSide + 64);  // rows that lie a multiple of 1 KiB apart are moved apart
  const std::string flat = Write(Png({kSide, kSide}, Deflated("", kSide * (kSide + 1))), "flat");
  const std::optional<int64_t> growth = PeakMemoryGrowth([&] {
    const HostImage image(KovImageLoad(flat.c_str()));
    EXPECT_EQ(ImageSize(image), (PixelSize{kSide, kSide}));
  });
  EXPECT_LT(*growth, kImageBytes + kMostGrowth / 4);
}

// A palette of grey and colour, 16-bit samples, transparency, seven passes, and rows stored top down.
TEST_F(ImageFiles, EveryKindOfPixelLoadsAsItsBytesSay) {
  struct Case {
    std::string what;
    std::string contents;
    int64_t bands;
    Bytes pixels;  // one band after the other
  };
  const std::vector<Case> cases = {
      {"PNG palette of 2 bits",
       Png({3, 1, 2, 3}, Deflated("\0\x1B"s), PngChunk("PLTE", "\x10\x20\x30\x40\x50\x60\x70\x80\x90")),
       3,
       {0x10, 0x40, 0x70, 0x20, 0x50, 0x80, 0x30, 0x60, 0x90}},
      {"PNG grey of 1 bit", Png({3, 1, 1, 0}, Deflated("\0\xA0"s)), 1, {255, 0, 255}},
      {"PNG grey of 16 bits with alpha",
       Png({2, 1, 16, 4}, Deflated("\0\x12\x34\xFF\xFF\xAB\xCD\0\0"s)),
       1,
       {0x12, 0xAB}},
      // Pass 1 holds pixel (0, 0); 4 holds (2, 0); 5 (0, 2) and (2, 2); 6 (1, 0) and (1, 2); 7 all of row 1.
      {"PNG of seven passes",
       Png({3, 3, 8, 0, 1}, Deflated("\0\1\0\3\0\7\x09\0\2\0\x08\0\4\5\6"s)),
       1,
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"BMP of 1 bit, top down",
       Bmp(3, -2, 1, kBlackAndWhite, "\xA0\0\0\0\x40\0\0\0"s),
       3,
       {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0}},
      {"BMP of 4 bits",
       Bmp(3, 1, 4, kBlackAndWhite + "\x30\x20\x10\0"s, "\x21\0\0\0"s),
       3,
       {0x10, 255, 0, 0x20, 255, 0, 0x30, 255, 0}},
      {"BMP of 16 bits, 5 in each band", Bmp(2, 1, 16, "", "\x1F\0\0\x7C"s), 3, {0, 255, 0, 0, 255, 0}},
      {"BMP of 16 bits, masks 5-6-5",
       Bmp(1, 1, 16, LittleEndian32(0xF800) + LittleEndian32(0x7E0) + LittleEndian32(0x1F), "\xE0\x07\0\0"s, 3),
       3,
       {0, 255, 0}},
      {"BMP of 32 bits", Bmp(1, 1, 32, "", "\x30\x20\x10\x99"s), 3, {0x10, 0x20, 0x30}},
      {"PGM whose largest value is 15", "P5\n# samples 0 to 15\n2 1\n15\n\0\x0F"s, 1, {0, 15}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::wstring path = DecodeUtf8(Write(test.contents)).value();
    const PixelSize size{HostFileInquire(path.c_str(), FileItem::kWidth),
                         HostFileInquire(path.c_str(), FileItem::kHeight)};
    ASSERT_EQ(HostFileInquire(path.c_str(), FileItem::kBands), test.bands);
    const HostImage loaded(HostBufAllocColor(test.bands, size));
    ASSERT_TRUE(HostBufLoadFile(path.c_str(), loaded));
    EXPECT_EQ(loaded.Pixels(), test.pixels);
  }
}

// Each scan of a progressive file must code bits that no scan before it coded, and there may be a hundred.
TEST_F(ImageFiles, ProgressiveJpegsLoadOnlyWithScansThatEachCodeNewBits) {
  constexpr int kSide = 48;
  const Bytes picture = Texture(kSide, kSide);
  const auto scan = [](int first, int last, int above, int lowest) {
    return jpeg_scan_info{1, {0}, first, last, above, lowest};
  };
  std::vector<jpeg_scan_info> acAlone = {scan(0, 0, 0, 0)};
  std::vector<jpeg_scan_info> acInTwoSteps = acAlone;
  for (int k = 1; k < DCTSIZE2; ++k) {
    acAlone.push_back(scan(k, k, 0, 0));
    acInTwoSteps.push_back(scan(k, k, 0, 1));
  }
  for (int k = 1; k < DCTSIZE2; ++k) acInTwoSteps.push_back(scan(k, k, 1, 0));
  const std::string twoScans = Jpeg(kSide, kSide, picture, {.scans = {scan(0, 0, 0, 0), scan(1, 63, 0, 0)}});
  const HostImage sequential(KovImageLoad(Write(Jpeg(kSide, kSide, picture)).c_str()));
  ASSERT_EQ(ImageSize(sequential), (PixelSize{kSide, kSide}));

  const std::vector<std::pair<std::string, std::string>> loading = {
      {"DC, then all AC", twoScans},
      {"DC, then each AC coefficient alone: 64 scans", Jpeg(kSide, kSide, picture, {.scans = acAlone})},
  };
  for (const auto& [what, contents] : loading) {
    SCOPED_TRACE(what);
    EXPECT_EQ(HostImage(KovImageLoad(Write(contents).c_str())).Pixels(), sequential.Pixels());
  }
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"the AC scan twice", WithRepeatedEnd(WithoutLast(twoScans, 2), "\xFF\xC4", 2) + "\xFF\xD9"},
      {"the AC scan 2000 times", WithRepeatedEnd(WithoutLast(twoScans, 2), "\xFF\xC4", 2000) + "\xFF\xD9"},
      {"each AC coefficient in two steps: 127 scans", Jpeg(kSide, kSide, picture, {.scans = acInTwoSteps})},
  };
  for (const auto& [what, contents] : refused) {
    SCOPED_TRACE(what);
    ExpectRefused(Write(contents));
  }
}

// Bytes outside the pixel data, as cameras and other writers leave them, cost no pixel.
TEST_F(ImageFiles, FilesDamagedOnlyOutsideTheirPixelsLoad) {
  const std::string threeRows = "\0\1\2\0\3\4\0\5\6"s;
  const std::string png = Png({2, 3}, Deflated(threeRows));
  const auto beforePngEnd = [&](const std::string& chunk) {
    constexpr size_t kEndChunk = 12;
    return png.substr(0, png.size() - kEndChunk) + chunk + png.substr(png.size() - kEndChunk);
  };
  const std::string jpeg = Jpeg(37, 29, Texture(37, 29), {.restartInterval = 0});
  const std::string jpegFirstTable = "\xFF\xDB";
  const Bytes jpegPixels = HostImage(KovImageLoad(Write(jpeg).c_str())).Pixels();
  ASSERT_EQ(jpegPixels.size(), 37U * 29U);
  const std::string progressiveJpeg = JpegOfAScanForEachComponent(true);
  const Bytes progressivePixels = HostImage(KovImageLoad(Write(progressiveJpeg).c_str())).Pixels();
  ASSERT_EQ(progressivePixels.size(), 64U * 48U);
  // Two rows of two colours, bottom up, blue first; the last row stored lacks its two bytes of padding.
  const std::string bmp = Bmp(2, 2, 24, "", "\1\2\3\4\5\6\0\0\7\x08\x09\x0A\x0B\x0C"s);
  const HostImage bmpColours(KovImageAllocBands(2, 2, 3, 8));
  const Bytes planes = {9, 12, 3, 6, 8, 11, 2, 5, 7, 10, 1, 4};
  KovImagePut(bmpColours, planes.data(), 2);
  const HostImage bmpGrey(2, 2);
  KovImageCopy(bmpColours, bmpGrey);

  const Bytes pngPixels = {1, 2, 3, 4, 5, 6};
  std::vector<std::tuple<std::string, std::string, Bytes>> cases = {
      {"PNG text before the image whose checksum is wrong",
       Png({2, 3}, Deflated(threeRows), DamagedChunk("tEXt", "a\0b"s)), pngPixels},
      {"PNG text after the image whose checksum is wrong", beforePngEnd(DamagedChunk("tEXt", "a\0b"s)), pngPixels},
      {"PNG end whose checksum is wrong", WithoutLast(png, 1) + "\x01"s, pngPixels},
      {"PNG stream without its own checksum", Png({2, 3}, WithoutLast(Deflated(threeRows), 4)), pngPixels},
      {"BMP whose last row lacks its padding", bmp, bmpGrey.Pixels()},
      {"JPEG bytes before its end marker", Inserted(jpeg, "\xFF\xD9", std::string(100, '\x12')), jpegPixels},
      {"JPEG padding between header segments", Inserted(jpeg, jpegFirstTable, "\0\0\0\0"s), jpegPixels},
      {"JPEG ones as padding before its end marker, each 0xFF followed by a zero",
       Inserted(jpeg, "\xFF\xD9", "\xFF\0\xFF\0"s), jpegPixels},
      {"PNG that ends right after its image data", WithoutLast(png, 12), pngPixels},
      {"JPEG without its end marker", WithoutLast(jpeg, 2), jpegPixels},
      {"progressive JPEG without its end marker", WithoutLast(progressiveJpeg, 2), progressivePixels},
  };
  // Every cut of the end chunk, and of the head of another chunk after the image data, lies after every pixel.
  constexpr size_t kEndChunk = 12;
  for (size_t kept = 1; kept < kEndChunk; ++kept) {
    cases.emplace_back("PNG cut " + std::to_string(kept) + " bytes into its end chunk",
                       WithoutLast(png, kEndChunk - kept), pngPixels);
    cases.emplace_back("PNG cut " + std::to_string(kept) + " bytes into a text chunk after its image data",
                       WithoutLast(png, kEndChunk) + PngChunk("tEXt", "a\0b"s).substr(0, kept), pngPixels);
  }
  for (const auto& [what, contents, pixels] : cases) {
    SCOPED_TRACE(what);
    const HostImage loaded(KovImageLoad(Write(contents).c_str()));
    EXPECT_EQ(KovErrorCode(), K_ERROR_NONE) << KovErrorMessage();
    if (loaded.Id() != K_NULL) {
      EXPECT_EQ(loaded.Pixels(), pixels);
    }
  }
}

// A JPEG's marker may follow any number of 0xFF fill bytes. Padding after the scan loads, or is refused, wherever the
// loader's reads of the file end: before the padding's last byte, among the marker's fill bytes or right after them.
TEST_F(ImageFiles, JpegPaddingIsJudgedAloneWhereverTheMarkerAfterItIsCutByAReadOfTheFile) {
  const std::string jpeg = Jpeg(37, 29, Texture(37, 29), {.restartInterval = 0});
  const Bytes pixels = HostImage(KovImageLoad(Write(jpeg).c_str())).Pixels();
  ASSERT_EQ(pixels.size(), 37U * 29U);
  const std::string body = WithoutLast(jpeg, 2);
  const std::vector<std::pair<std::string, char>> paddings = {{"zeros", '\0'}, {"ones with their zeros", '\xFF'}};
  for (int64_t boundary = 64 * 1024; boundary <= 1024 * 1024; boundary *= 2) {
    for (int fill = 1; fill <= 3; ++fill) {
      for (int shift = -1; shift <= fill; ++shift) {
        // The end of a read lies after the padding's last byte and `shift` of the marker's 0xFF bytes.
        const auto padded = [&](char value, bool damaged) {
          std::string padding(boundary - std::ssize(body) - shift, '\0');
          if (value != '\0') {
            // Pairs of bytes: one shorter where that takes an odd length.
            padding.resize(padding.size() & ~size_t{1});
            for (size_t at = 0; at < padding.size(); at += 2) padding[at] = value;
          }
          if (damaged) padding[padding.size() / 2] = '\x12';
          return body + padding + std::string(fill, '\xFF') + "\xD9";
        };
        for (const auto& [what, value] : paddings) {
          SCOPED_TRACE(what + " up to " + std::to_string(boundary) + " - " + std::to_string(shift) + ", " +
                       std::to_string(fill) + " fill bytes");
          const HostImage loaded(KovImageLoad(Write(padded(value, false)).c_str()));
          EXPECT_EQ(KovErrorCode(), K_ERROR_NONE) << KovErrorMessage();
          if (loaded.Id() != K_NULL) {
            EXPECT_EQ(loaded.Pixels(), pixels);
          }
          ExpectRefused(Write(padded(value, true)));
        }
      }
    }
  }
}

// The filtered rows of a PNG of 8-bit pixels of `bands` bytes, in seven passes if `interlaced`.
std::string PngRows(const Bytes& pixels, int64_t width, int64_t height, int64_t bands, bool interlaced) {
  struct Pass {
    int64_t x, y, xStep, yStep;
  };
  const std::vector<Pass> passes = interlaced
                                       ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                       : std::vector<Pass>{{0, 0, 1, 1}};
  std::string rows;
  for (const Pass& pass : passes) {
    if (pass.x >= width) continue;
    for (int64_t y = pass.y; y < height; y += pass.yStep) {
      rows += '\0';
      for (int64_t x = pass.x; x < width; x += pass.xStep) {
        rows.append(reinterpret_cast<const char*>(&pixels[bands * (y * width + x)]), bands);
      }
    }
  }
  return rows;
}

// Every colour of a BMP, and random ones of PNG files stored in every way, become the grey of the luma weights,
// rounded half up, on every processor.
TEST_F(ImageFiles, ColoursLoadAsTheGreyOfTheirLuma) {
  const auto grey = [](const uint8_t* rgb) {
    return static_cast<uint8_t>(std::floor(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2] + 0.5));
  };
  constexpr int64_t kSide = 4096;  // a pixel of each colour
  std::string everyColour;
  Bytes everyGrey;
  for (uint32_t colour = 0; colour < kSide * kSide; ++colour) {
    const std::array<uint8_t, 3> rgb = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                        static_cast<uint8_t>(colour)};
    everyColour += {static_cast<char>(rgb[2]), static_cast<char>(rgb[1]), static_cast<char>(rgb[0])};
    everyGrey.push_back(grey(rgb.data()));
  }
  // Stored bottom up: the file's last row is the image's first.
  Bytes expected;
  for (int64_t y = kSide - 1; y >= 0; --y)
    expected.insert(expected.end(), everyGrey.begin() + y * kSide, everyGrey.begin() + (y + 1) * kSide);
  const std::string bmp = Write(Bmp(kSide, kSide, 24, "", everyColour), "every colour");

  constexpr int64_t kWidth = 61, kHeight = 37;
  const Bytes colours = RandomBytes(3 * kWidth * kHeight);
  Bytes greys;
  for (int64_t at = 0; at < kWidth * kHeight; ++at) greys.push_back(grey(&colours[3 * at]));
  const Bytes indices = RandomBytes(kWidth * kHeight, 2);
  const std::string palette(colours.begin(), colours.begin() + 3 * 256);
  Bytes paletteGreys;
  for (const uint8_t index : indices) paletteGreys.push_back(grey(&colours[3 * index]));
  const std::vector<std::tuple<std::string, std::string, Bytes>> cases = {
      {"PNG", Png({kWidth, kHeight, 8, 2}, Deflated(PngRows(colours, kWidth, kHeight, 3, false))), greys},
      {"PNG of seven passes", Png({kWidth, kHeight, 8, 2, 1}, Deflated(PngRows(colours, kWidth, kHeight, 3, true))),
       greys},
      {"PNG palette",
       Png({kWidth, kHeight, 8, 3}, Deflated(PngRows(indices, kWidth, kHeight, 1, false)), PngChunk("PLTE", palette)),
       paletteGreys},
  };
  for (const int64_t features : {kAllFeatures, int64_t{0}}) {
    SCOPED_TRACE(features);
    const FeatureMaskScope mask(features);
    EXPECT_EQ(HostImage(KovImageLoad(bmp.c_str())).Pixels(), expected) << KovErrorMessage();
    for (const auto& [what, contents, pixels] : cases) {
      SCOPED_TRACE(what);
      EXPECT_EQ(HostImage(KovImageLoad(Write(contents).c_str())).Pixels(), pixels) << KovErrorMessage();
    }
  }
}

// In a child whose address space ends a little above what it uses, so that each valid file below needs more memory than
// there is. A file that cannot fill what its header would reserve is refused before anything is reserved. An address
// sanitizer reserves far more than such a limit allows.
TEST_F(ImageFiles, RunningOutOfMemoryWhileDecodingIsAMemoryError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's reserved memory leaves no room for a limit of the address space";
#endif
  constexpr int64_t kRoom = 40 << 20;
  constexpr int kWide = 1 << 24;
  const std::vector<jpeg_scan_info> twoScans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
  const std::vector<std::tuple<std::string, std::string, int64_t>> files = {
      {"PNG rows of 128 MB for the decoder", Png({kWide, 1, 16, 6}, Deflated("\0"s, 8 * kWide)), K_ERROR_MEMORY},
      {"PNG of 48 MB of pixels", Png({8192, 6144}, Deflated("", 6144 * (1 + 8192))), K_ERROR_MEMORY},
      {"progressive JPEG of 64 MB of coefficients", Jpeg(8192, 4096, Bytes(8192 * 4096, 128), {.scans = twoScans}),
       K_ERROR_MEMORY},
      {"progressive JPEG of 37 x 29 whose frame says 30000 x 30000",
       WithFrameSize(Jpeg(37, 29, Texture(37, 29), {.scans = twoScans}), 30000, 30000), K_ERROR_FILE_ACCESS},
      {"progressive JPEG of 37 x 29 whose frame says 8000 x 8000, with 270 KB of comments",
       WithComments(WithFrameSize(Jpeg(37, 29, Texture(37, 29), {.scans = twoScans}), 8000, 8000), 270'000),
       K_ERROR_FILE_ACCESS},
      // Refused before its rows are decoded, or else the damage would refuse it first.
      {"PNG of 1 x 1,000,000, whose rows take 64 MB, damaged at its end",
       WithDamagedImageDataChecksum(Png({1, 1'000'000}, Deflated("", 2'000'000))), K_ERROR_MEMORY},
  };
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const auto& [what, contents, code] : files) paths.push_back(Write(contents, what));
  const std::string report = Path("report");
  ChildProcess child([&] {
    std::istringstream status(ReadTextFile("/proc/self/status"));
    int64_t used = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmSize:")) used = std::stoll(line.substr(7)) * 1024;
    }
    const rlimit limit{static_cast<rlim_t>(used + kRoom), static_cast<rlim_t>(used + kRoom)};
    if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return false;
    std::string codes;
    for (const std::string& path : paths) {
      const HostImage image(KovImageLoad(path.c_str()));
      codes += std::to_string(KovErrorCode()) + " ";
    }
    WriteTextFile(report, codes);
    return true;
  });
  ASSERT_TRUE(child.Succeeded());
  std::istringstream codes(ReadTextFile(report));
  for (const auto& [what, contents, expected] : files) {
    int64_t code = 0;
    codes >> code;
    EXPECT_EQ(code, expected) << what;
  }
}

// A '#' ends a number and starts a comment up to the end of its line, wherever a blank may stand.
TEST_F(ImageFiles, PgmCommentsMayStandWhereverABlankMay) {
  struct Case {
    std::string header;
    PixelSize size;
  };
  const std::vector<Case> cases = {
      {"P5\n67#width\n43#h\n255\n", {67, 43}},
      {"P5\n8# 1 255\n8\n255\n", {8, 8}},
      {"P5\n3 2\n255# the largest value\n", {3, 2}},
      {"P5#a\n3#b\r2#c\n255#d\n", {3, 2}},
      {"P5 3 2 255\n", {3, 2}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.header);
    const Bytes samples = RandomBytes(test.size.width * test.size.height);
    const HostImage loaded(KovImageLoad(Write(test.header + std::string(samples.begin(), samples.end())).c_str()));
    EXPECT_EQ(KovErrorCode(), K_ERROR_NONE) << KovErrorMessage();
    if (loaded.Id() == K_NULL) continue;
    EXPECT_EQ(ImageSize(loaded), test.size);
    EXPECT_EQ(loaded.Pixels(), samples);
  }
  ExpectRefused(Write("P5\n1 1\n255# a comment that the file ends in"));
}

TEST_F(ImageFiles, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const std::string pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  for (const std::string& path : {pipe, "/dev/zero"s, "/dev/null"s, Path("")}) {
    SCOPED_TRACE(path);
    ExpectRefused(path);
    const std::wstring widePath = DecodeUtf8(path).value();
    HostFileInquire(widePath.c_str(), FileItem::kWidth);
    EXPECT_EQ(TakeError(), ErrorCode::kFileAccess);
  }
}

TEST_F(ImageFiles, SavesReplaceFilesOfTheLongestNames) {
  const HostImage image = RandomImage(5, 3);
  for (const size_t length : {1, 200, 254, 255}) {
    const std::string path = Write("old", std::string(length, 'n'));
    KovImageSave(image, path.c_str());
    EXPECT_EQ(KovErrorCode(), K_ERROR_NONE) << length;
    EXPECT_EQ(HostImage(KovImageLoad(path.c_str())).Pixels(), image.Pixels()) << length;
  }
}

// The file system lives in a mount namespace of a child process, so that nothing else ever sees it.
TEST_F(ImageFiles, SavingOnAFullDiskKeepsTheOlderFileAndLeavesNothingBehind) {
  const std::filesystem::path disk = Path("disk");
  std::filesystem::create_directory(disk);
  const HostImage old = RandomImage(64, 64);
  const HostImage larger = RandomImage(256, 256);
  const std::string report = Path("report");
  ChildProcess child([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
      WriteTextFile(report, std::string("skipped: no private mount namespace and tmpfs here (") + std::strerror(errno) +
                                "); they need root, as in CI");
      return true;
    }
    const std::string oldPath = disk / "old.png";
    KovImageSave(old, oldPath.c_str());
    std::ofstream filler(disk / "filler", std::ios::binary);
    while (filler.put('\0') && filler.flush()) {
    }
    KovImageSave(larger, oldPath.c_str());
    const int64_t overOld = KovErrorCode();
    KovImageSave(larger, (disk / "new.png").c_str());
    const int64_t asNew = KovErrorCode();
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(disk)) names += entry.path().filename().string() + " ";
    const HostImage loaded(KovImageLoad(oldPath.c_str()));
    WriteTextFile(report, "over the old file " + std::to_string(overOld) + ", as a new one " + std::to_string(asNew) +
                              ", old file kept " +
                              std::to_string(loaded.Id() != K_NULL && loaded.Pixels() == old.Pixels()) + ", files " +
                              names);
    return true;
  });
  ASSERT_TRUE(child.Succeeded());
  const std::string outcome = ReadTextFile(report);
  if (outcome.starts_with("skipped")) GTEST_SKIP() << outcome;
  const std::string refused = std::to_string(K_ERROR_FILE_ACCESS);
  EXPECT_EQ(outcome.substr(0, outcome.find(", files")),
            "over the old file " + refused + ", as a new one " + refused + ", old file kept 1");
  EXPECT_EQ(outcome.find(".tmp"), std::string::npos) << outcome;
  EXPECT_EQ(outcome.find("new.png"), std::string::npos) << outcome;
}

// Where temporary files need names, a save that is killed between naming its file and renaming it leaves the file,
// which the next save of the target removes.
TEST_F(ImageFiles, ASaveRemovesWhatAKilledSaveLeftBehind) {
  const std::string path = Path("image.png");
  const HostImage image = RandomImage(512, 512);
  KovImageSave(image, path.c_str());
  auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) found.insert(entry.path().filename());
    return found;
  };
  constexpr int kMostKills = 100;
  for (int kill = 0; kill < kMostKills && names().size() == 1; ++kill) {
    ChildProcess saver([&] {
      if (!RefuseUnnamedFiles()) return false;
      for (;;) KovImageSave(image, path.c_str());
    });
    while (names().size() == 1) {
    }
    saver.Kill();
  }
  ASSERT_GT(names().size(), 1u) << "no save was killed while its file had a name";

  KovImageSave(image, path.c_str());
  EXPECT_EQ(KovErrorCode(), K_ERROR_NONE);
  EXPECT_EQ(names(), std::set<std::string>{"image.png"});
}

// What a save must keep of a file, and whether it holds an image.
std::string DescribeFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "missing";
  std::string names(4096, '\0');
  const ssize_t size = listxattr(path.c_str(), names.data(), names.size());
  names.resize(size > 0 ? size : 0);
  // In any order, which a system may change when one is set again.
  std::set<std::string> described;
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    std::string value(4096, '\0');
    const ssize_t length = getxattr(path.c_str(), names.c_str() + at, value.data(), value.size());
    described.insert(std::string(names.c_str() + at) + "=" +
                     std::to_string(std::hash<std::string>()(value.substr(0, length))) + " ");
  }
  const std::string attributes = std::accumulate(described.begin(), described.end(), std::string());
  return "owner " + std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + ", mode " +
         std::to_string(info.st_mode & ALLPERMS) + ", links " + std::to_string(info.st_nlink) + ", attributes " +
         attributes;
}

// An access ACL that also lets one other user write, as the system stores it: a version, then entries of a tag, the
// permissions and an id, ordered by tag.
std::string AclWithUser(uid_t user) {
  auto entry = [](uint16_t tag, uint16_t permissions, uint32_t id) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &tag, 2);
    std::memcpy(bytes.data() + 2, &permissions, 2);
    std::memcpy(bytes.data() + 4, &id, 4);
    return bytes;
  };
  constexpr uint32_t kVersion = 2;
  constexpr uint32_t kNoId = UINT32_MAX;
  constexpr uint16_t kReadWrite = 6;
  constexpr uint16_t kRead = 4;
  return std::string(reinterpret_cast<const char*>(&kVersion), 4) + entry(0x01, kReadWrite, kNoId) +
         entry(0x02, kReadWrite, user) + entry(0x04, kRead, kNoId) + entry(0x10, kReadWrite, kNoId) +
         entry(0x20, kRead, kNoId);
}

// A capability of a program file as the system stores it: a version and its flag that the capability is effective,
// then the permitted and inheritable sets, in two words each. It permits binding to low ports.
std::string NetBindCapability() {
  constexpr uint32_t kVersion2Effective = 0x02000001;
  constexpr uint32_t kNetBindService = 1u << 10;
  const std::array<uint32_t, 5> words = {kVersion2Effective, kNetBindService, 0, 0, 0};
  return std::string(reinterpret_cast<const char*>(words.data()), sizeof words);
}

// The number of the file, which a rename changes and a write in place keeps.
ino_t FileNumber(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Every save keeps all that a file is but its content, wherever it lies and whoever saves it: its owner, group,
// permissions, links and extended attributes. Each case has a new file system of its own kind, in a mount namespace of
// a child process, and is saved by an ordinary user in a further child unless it says root. A save goes by rename
// where the new file can be made the old one's equal, and a file with a second link is always written in place.
TEST_F(ImageFiles, SavesKeepWhatTheFileIsInEveryKindOfFolder) {
  constexpr uid_t kRoot = 0;
  constexpr uid_t kUser = 61234;
  constexpr gid_t kUserGroup = 61234;
  constexpr gid_t kOtherGroup = 61299;
  struct Case {
    std::string what;
    std::string kind = "tmpfs";
    mode_t folderMode = 0755;
    uid_t folderOwner = kUser;
    uid_t fileOwner = kUser;
    gid_t fileGroup = kUserGroup;
    mode_t fileMode = 0644;
    bool secondLink = false;
    bool attributes = false;
    bool capability = false;  // with a trusted attribute, which only root may see
    uid_t saver = kUser;
    bool fullDisk = false;
    bool unnamedFiles = true;  // false for a file system that refuses them, as network shares do
    bool locks = true;         // false for a network share whose lock service does not answer
    bool inPlace = false;      // written in place though it has one link
  };
  const std::vector<Case> cases = {
      {.what = "the user's file in the user's folder"},
      {.what = "a 0666 file in a folder that the user may not write",
       .folderMode = 0555,
       .folderOwner = kRoot,
       .fileOwner = kRoot,
       .fileGroup = 0,
       .fileMode = 0666,
       .inPlace = true},
      {.what = "root's 0666 file in a sticky folder",
       .folderMode = 01777,
       .folderOwner = kRoot,
       .fileOwner = kRoot,
       .fileGroup = 0,
       .fileMode = 0666,
       .inPlace = true},
      {.what = "a file with a second link", .secondLink = true},
      {.what = "a file with an ACL and an attribute", .attributes = true},
      {.what = "the user's file, saved by root", .saver = kRoot},
      {.what = "the user's file of a group that the user is not in", .fileGroup = kOtherGroup, .inPlace = true},
      {.what = "a file that its owner may write but not read", .fileMode = 0200},
      {.what = "a set-user-id file", .fileMode = 04755},
      {.what = "a set-group-id file", .fileMode = 02775},
      {.what = "a set-user-id file with a second link", .fileMode = 04755, .secondLink = true},
      {.what = "a program with a capability, saved by root", .fileMode = 0755, .capability = true, .saver = kRoot},
      {.what = "a program with a capability and a second link, saved by root",
       .fileMode = 0755,
       .secondLink = true,
       .capability = true,
       .saver = kRoot},
      {.what = "a file on a full disk", .fullDisk = true},
      {.what = "a file with a second link on a full disk", .secondLink = true, .fullDisk = true},
      {.what = "a file where temporary files need names", .unnamedFiles = false},
      {.what = "a file with a second link where temporary files need names", .secondLink = true, .unnamedFiles = false},
      {.what = "a file where locks fail and temporary files need names", .unnamedFiles = false, .locks = false},
      {.what = "a file with a second link where locks fail and temporary files need names",
       .secondLink = true,
       .unnamedFiles = false,
       .locks = false},
      {.what = "a file on a FAT memory stick", .kind = "vfat"},
      {.what = "a file on a full FAT memory stick", .kind = "vfat", .fullDisk = true},
  };
  const std::filesystem::path disk = Path("disk");
  const std::string oldPath = disk / "image.png";
  const std::string linkPath = disk / "link.png";
  const HostImage old = RandomImage(64, 64);
  const HostImage saved = RandomImage(256, 256);
  std::vector<std::string> skipped;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string report = Path("report");
    std::filesystem::remove(report);
    std::filesystem::create_directories(disk);
    ChildProcess child([&] {
      auto skip = [&](const std::string& why) {
        WriteTextFile(report, "skipped: " + why + " (" + std::strerror(errno) + "); they need root, as in CI");
        return true;
      };
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return skip("no private mount namespace here");
      if (test.kind == "tmpfs" && mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        return skip("no tmpfs here");
      const std::string stick = Path("stick");
      std::ostringstream fatDisk;
      fatDisk << "truncate -s 1M " << stick << " && mkfs.vfat " << stick << " >/dev/null && mount -o loop,uid=" << kUser
              << ",gid=" << kUserGroup << " " << stick << " " << disk.string() << " 2>/dev/null";
      if (test.kind == "vfat" && std::system(fatDisk.str().c_str()) != 0) {
        errno = ENODEV;
        return skip("no FAT file system here: it needs mkfs.vfat, a loop device and the kernel's vfat");
      }
      chmod(Path("").c_str(), 0755);
      std::ignore = chown(disk.c_str(), test.folderOwner, kUserGroup);
      chmod(disk.c_str(), test.folderMode);
      KovImageSave(old, oldPath.c_str());
      std::ignore = chown(oldPath.c_str(), test.fileOwner, test.fileGroup);
      chmod(oldPath.c_str(), test.fileMode);
      if (test.secondLink) link(oldPath.c_str(), linkPath.c_str());
      if (test.attributes) {
        const std::string acl = AclWithUser(kUser + 1);
        setxattr(oldPath.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0);
        setxattr(oldPath.c_str(), "user.camera", "3", 1, 0);
      }
      if (test.capability) {
        const std::string capability = NetBindCapability();
        if (setxattr(oldPath.c_str(), "security.capability", capability.data(), capability.size(), 0) != 0 ||
            setxattr(oldPath.c_str(), "trusted.station", "7", 1, 0) != 0) {
          return skip("no capabilities or trusted attributes here");
        }
      }
      if (test.fullDisk) {
        std::ofstream filler(disk / "filler", std::ios::binary);
        while (filler.put('\0') && filler.flush()) {
        }
      }
      const std::string before = DescribeFile(oldPath);
      const ino_t number = FileNumber(oldPath);
      ChildProcess saver([&] {
        if ((!test.unnamedFiles && !RefuseUnnamedFiles()) || (!test.locks && !RefuseFileLocks())) return false;
        if (test.saver != kRoot && (setgroups(0, nullptr) != 0 || setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
                                    setresuid(test.saver, test.saver, test.saver) != 0)) {
          return false;
        }
        KovImageSave(saved, oldPath.c_str());
        return KovErrorCode() == K_ERROR_NONE;
      });
      const bool succeeded = saver.Succeeded();
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(disk)) names.insert(entry.path().filename());
      names.erase("filler");
      auto holds = [&](const std::string& path) {
        const HostImage loaded(KovImageLoad(path.c_str()));
        return loaded.Id() == K_NULL               ? "nothing"
               : loaded.Pixels() == saved.Pixels() ? "the new image"
               : loaded.Pixels() == old.Pixels()   ? "the old image"
                                                   : "another image";
      };
      WriteTextFile(report, std::string(succeeded ? "saved" : "refused") + ", holds " + holds(oldPath) +
                                (test.secondLink ? std::string(", so does its link: ") + holds(linkPath) : "") +
                                ", kept " + std::to_string(DescribeFile(oldPath) == before) + ", " +
                                (FileNumber(oldPath) == number ? "in place" : "renamed") + " (" + before + "; now " +
                                DescribeFile(oldPath) + "), " +
                                std::accumulate(
                                    names.begin(), names.end(), std::string(),
                                    [](const std::string& all, const std::string& name) { return all + name + " "; }));
      return true;
    });
    ASSERT_TRUE(child.Succeeded());
    const std::string outcome = ReadTextFile(report);
    if (outcome.starts_with("skipped")) {
      skipped.push_back(test.what + ": " + outcome + "\n");
      continue;
    }
    const std::string image = test.fullDisk ? "the old image" : "the new image";
    const bool inPlace = test.inPlace || test.secondLink || test.fullDisk;
    EXPECT_EQ(outcome.substr(0, outcome.find(" (")), std::string(test.fullDisk ? "refused" : "saved") + ", holds " +
                                                         image +
                                                         (test.secondLink ? ", so does its link: " + image : "") +
                                                         ", kept 1, " + (inPlace ? "in place" : "renamed"))
        << outcome;
    EXPECT_EQ(outcome.substr(outcome.find("), ") + 3), test.secondLink ? "image.png link.png " : "image.png ")
        << outcome;
    if (test.attributes) {
      EXPECT_NE(outcome.find("posix_acl_access"), std::string::npos) << outcome;
    }
  }
  // The other kinds have been tried, so only a test that tried none is skipped.
  for (const std::string& reason : skipped) std::cout << "Not tried here: " << reason;
  if (skipped.size() == cases.size()) GTEST_SKIP();
}

}  // namespace
}  // namespace kov::test
