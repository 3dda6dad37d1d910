/*
 * Checks the text form of the build flags, the CRC, and the stamp that hides a short text in an
 * image. A stamp is the text, an end mark and a two-byte CRC, one bit to a pixel. WriteImageStamp
 * puts it into pixels that the test owns, so the tests can compare or damage them directly before
 * ReadImageStamp looks again. A stamp that fails its check reads as "No stamp found".
 */
#include <gtest/gtest.h>

#include <numeric>

#include "config/stamps/build_stamp.h"
#include "config/stamps/image_stamp.h"
#include "foundation/resources/host_id_holder.h"

namespace kov::pat {
namespace {

using Pixels = std::vector<uint8_t>;

TEST(BuildStamp, IsRenderedOnlyIntoABufferThatHoldsIt) {
  const std::wstring expected =
      L"COMPVER=1010 DEBUG=0 RELEASE=1 UNICODE_KOV=1 UNICODE_API=1 WIN_CE=0 LINUX=0 WINDOWS=1 64_BIT=1 VNTDMA=0 "
      L"MEM_MGR=1 KOV_LITE=1 KOV_DLL=0 ";
  EXPECT_EQ(GetBuildStamp(), 0xD4E3F2U);
  // The added bits have no name in the text, so the output must be the same as for the plain
  // stamp.
  const BuildStamp withUnnamedBits = GetBuildStamp() | 0xFE080000;
  const int64_t size = FormatBuildStamp(withUnnamedBits, nullptr, 0);
  ASSERT_EQ(size, std::ssize(expected) + 1);

  std::vector<wchar_t> buffer(static_cast<size_t>(size), L'-');
  wchar_t* text = buffer.data();
  // The result is the size needed, with the terminating null, even when the buffer is one
  // character short; the dash shows that nothing was written at its start.
  EXPECT_EQ(FormatBuildStamp(withUnnamedBits, &text, size - 1), size);
  EXPECT_EQ(text[0], L'-');
  FormatBuildStamp(withUnnamedBits, &text, size);
  EXPECT_EQ(text, expected);
}

TEST(Crc16, HasTheKermitCheckValue) {
  const auto* digits = reinterpret_cast<const uint8_t*>("123456789");
  EXPECT_EQ(Crc16(digits, 9, 1, 0), 0x2189U);
  // The last argument is the CRC so far, so a block can be summed in pieces: four digits, then
  // five.
  EXPECT_EQ(Crc16(digits + 4, 5, 1, Crc16(digits, 4, 1, 0)), 0x2189U);
  // The length counts the bytes spanned, not those read: step 2 over 17 bytes takes offsets 0, 2,
  // up to 16, which are the nine digits.
  EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>("1-2-3-4-5-6-7-8-9"), 17, 2, 0), 0x2189U);
  for (const int64_t step : {0, -1}) EXPECT_EQ(Crc16(digits, 9, step, 77), 77U);
}

// 64 pixels, which carry 8 bytes, and the mask 16 XOR 4.
class ImageStamps : public testing::Test {
 protected:
  static constexpr int64_t kWidth = 16;
  static constexpr uint8_t kMask = 20;

  ImageStamps() {
    std::iota(pixels_.begin(), pixels_.end(), uint8_t{100});
    image_ = KovImageWrap(pixels_.data(), kWidth, 4, kWidth);
  }
  // The image wraps pixels_ without a copy. This body runs before the members are destroyed, so
  // the image goes first.
  ~ImageStamps() override { KovImageFree(image_); }

  std::string Read(size_t size = 32) const {
    std::vector<char> text(size, '-');
    ReadImageStamp(image_, text.data(), std::ssize(text));
    return text.data();
  }

  Pixels pixels_ = Pixels(64);
  KovId image_;
};

TEST_F(ImageStamps, LiesInTheLowestBitsOfTheFirstPixels) {
  Pixels expected = pixels_;
  Pixels covered(pixels_.begin() + 40, pixels_.end());
  // After the pixels behind the record come the width 16, the height 4 and the type 8, each as
  // four bytes with the lowest first.
  covered.insert(covered.end(), {16, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0});
  const uint64_t crc = Crc16(covered.data(), std::ssize(covered), 1, 0);
  const uint64_t record[] = {'O' ^ kMask, 'k' ^ kMask, 0, crc / 256 ^ kMask, crc % 256 ^ kMask};
  // The highest bit of a byte comes first. 'O' is 79, and 79 XOR 20 is 91, or 01011011, so pixel 4
  // changes from 104 to 105 while pixels 0 to 3 already have the right parity.
  for (size_t p = 0; p < 40; ++p)
    expected[p] = static_cast<uint8_t>(expected[p] / 2 * 2 + (record[p / 8] >> (7 - p % 8)) % 2);

  WriteImageStamp(image_, "Ok");
  EXPECT_EQ(pixels_, expected);
  EXPECT_EQ(Read(), "Ok");

  pixels_[0] ^= 0xFE;
  // Pixel 7 carries the lowest bit of the first letter, which turns 'O' into 'N'. Pixel 40 is the
  // first that the CRC covers.
  pixels_[7] ^= 1;
  EXPECT_EQ(Read(), "Nk") << "the CRC covers neither the text nor the pixels that carry it";
  pixels_[40] ^= 0x80;
  EXPECT_EQ(Read(), "No stamp found");
}

TEST_F(ImageStamps, KeepsWithinTheImageAndTheDestination) {
  const Pixels original = pixels_;
  // Six letters, the end mark and the CRC make 9 bytes, one more than 64 pixels carry, so nothing
  // is written. Five letters fill the image exactly.
  WriteImageStamp(image_, "123456");
  EXPECT_EQ(pixels_, original);
  WriteImageStamp(image_, "12345");
  EXPECT_EQ(Read(6), "12345");
  EXPECT_EQ(Read(5), "No s");
  WriteImageStamp(image_, "");
  EXPECT_EQ(Read(), "");
  WriteImageStamp(image_, "a\x14z");
  EXPECT_EQ(Read(), "No stamp found") << "a byte equal to the mask reads as the end of the text";
}

// With no pixel after the record, the CRC covers only the size and the type.
TEST(ImageStamp, IsReadFromAByteThatTheLastPixelCutsShort) {
  for (int64_t width = 17; width < 24; ++width) {
    const uint8_t mask = static_cast<uint8_t>(width ^ 1);
    const Pixels sizeAndType = {static_cast<uint8_t>(width), 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0};
    const uint64_t crc = Crc16(sizeAndType.data(), std::ssize(sizeAndType), 1, 0);
    const auto bitsLeft = static_cast<int>(width - 16);
    // An empty text needs 24 pixels, 8 for the end mark and 16 for the CRC. At width 19 only 3 are
    // left for the low byte, so it must be below 8, and they hold its bits 2, 1 and 0.
    const unsigned low = (crc % 256) ^ mask;
    if (low >> bitsLeft != 0) continue;  // the bits that the image has cannot spell it

    Pixels pixels(static_cast<size_t>(width), 0);
    for (int p = 0; p < 8; ++p) pixels[static_cast<size_t>(8 + p)] = ((crc / 256 ^ mask) >> (7 - p)) & 1U;
    for (int p = 0; p < bitsLeft; ++p) pixels[static_cast<size_t>(16 + p)] = (low >> (bitsLeft - 1 - p)) & 1U;
    const HostIdHolder<KovImageFree> image(KovImageWrap(pixels.data(), width, 1, width));
    char text[16] = "-";
    ReadImageStamp(image.Id(), text, sizeof text);
    EXPECT_STREQ(text, "") << width;
    pixels[static_cast<size_t>(width - 1)] ^= 1;
    ReadImageStamp(image.Id(), text, sizeof text);
    EXPECT_STREQ(text, "No stamp found") << width;
    return;
  }
  FAIL() << "no width gives a CRC that fits";
}

TEST(ImageStamp, NeedsOneBandOfEightBits) {
  for (const auto& [bands, bits] : {std::pair(3, 8), std::pair(1, 16)}) {
    const HostIdHolder<KovImageFree> image(KovImageAllocBands(16, 4, bands, bits));
    const int64_t before = ImageStamp(image.Id());
    WriteImageStamp(image.Id(), "Ok");
    EXPECT_EQ(ImageStamp(image.Id()), before);
    char text[16];
    ReadImageStamp(image.Id(), text, sizeof text);
    EXPECT_STREQ(text, "No stamp found");
  }
}

}  // namespace
}  // namespace kov::pat
