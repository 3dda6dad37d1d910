/*
 * Checks image buffers: which sizes and pointers are refused, how children and wrapped memory
 * share pixels, what copies cover and how values are converted. The copy and conversion tests
 * write known bytes through one call and compare the whole pixel array, so that a pixel touched by
 * mistake shows too. Change stamps link the tests: one test proves when a stamp changes, and
 * another relies on that to show that refused calls wrote nothing.
 */
#include <algorithm>
#include <functional>
#include <set>

#include "host_test.h"
#include "support/guarded_buffer.h"

namespace kov::test {
namespace {

using Buffers = HostTest;

TEST_F(Buffers, ImpossibleSizesAndNullPointersAreRefused) {
  const HostImage image = RandomImage(4, 4);
  const int64_t stamp = ImageStamp(image);
  uint8_t memory[16] = {};
  const std::function<void()> calls[] = {
      [] { KovImageAlloc(0, 1); },
      [] { KovImageAlloc(1, -1); },
      [] { KovImageAlloc(INT64_MAX, INT64_MAX); },
      [] { KovImageAlloc(kMaxBufferSide, kMaxBufferSide); },
      [] { KovImageAllocBands(1, 1, 2, 8); },
      [] { KovImageAllocBands(1, 1, 1, 12); },
      [] { KovImageWrap(nullptr, 4, 4, 4); },
      [&] { KovImageWrap(memory, 4, 4, 3); },
      [&] { KovImageWrap(memory, 4, 4, INT64_MAX); },
      [&] { KovImageChild(image, -1, 0, 2, 2); },
      [&] { KovImageChild(image, 0, 4, 2, 2); },
      [&] { KovImageChild(image, 0, 0, 2, 0); },
      [&] { KovImagePut(image, nullptr, 4); },
      [&] { KovImagePut(image, memory, -4); },
      [&] { KovImageGet(image, memory, INT64_MAX); },
      [&] { HostBufPut(image, memory, 15); },
      [&] {
        // Columns 3 and 4 are asked for, but the last column of a 4 x 4 image is 3.
        HostBufPut2d(image, {3, 3, 2, 1}, memory, 16);
      },
      [&] {
        // 1 + INT64_MAX does not fit into int64_t, so a bounds check that adds offset and width
        // would overflow here.
        HostBufGet2d(image, {1, 1, INT64_MAX, 1}, memory, 16);
      },
      [&] {
        // The product of the two negative sides is 1, so a check of the area alone would take this
        // for one pixel.
        HostBufGet2d(image, {1, 1, -1, -1}, memory, 16);
      },
      [&] {
        HostBufCopyRegion(image, image, {0, 0, -1, 1});
      },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    calls[i]();
    EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter) << "call " << i;
  }
  // Every write gives an image a new stamp, so an equal stamp shows that no refused call had begun
  // to write.
  EXPECT_EQ(ImageStamp(image), stamp);
  // The sides of 2^23 are accepted as such, but they make 2^46 pixels. The failure is therefore
  // one of memory, not of a parameter.
  EXPECT_EQ(KovImageAlloc(1 << 23, 1 << 23), K_NULL);
  EXPECT_EQ(KovErrorCode(), K_ERROR_MEMORY);
}

TEST_F(Buffers, OwnedImagesAreZeroedAlignedAndPaddedAtBothEnds) {
  const HostImage image(70, 3);
  const uint8_t* first = ImageAddress(image);
  // The bitwise OR joins the low bits of address and pitch, so one remainder of 0 shows that both
  // are multiples of the alignment, which must be a power of two for this.
  EXPECT_EQ((reinterpret_cast<uintptr_t>(first) | ImagePitch(image)) % kHostBlockAlignment, 0U);
  // Covers the padding before the first row, the three rows with the gaps between them, and the
  // padding after the last. The comparison is with as many zero bytes.
  const Bytes reachable(first - kHostPadding, first + 3 * ImagePitch(image) + kHostPadding);
  EXPECT_EQ(reachable, Bytes(reachable.size()));
  EXPECT_TRUE(IsReadableBeyondEnds(image.Child({1, 1, 2, 2})));
}

TEST_F(Buffers, ChildrenSharePixelsAreClippedAndOutliveTheirParents) {
  HostImage parent = RandomImage(10, 8);
  const uint8_t expected = parent.At(9, 7);
  // The first child is clipped to 8 x 7 at (2, 1), the second to 5 x 3 at (3, 4) within it. The
  // offsets add up to (5, 5) in the parent. The child in between is a temporary that is gone after
  // this statement.
  const HostImage grandchild = parent.Child({2, 1, 100, INT64_MAX}).Child({3, 4, 50, 50});
  EXPECT_EQ(ImageSize(grandchild), (PixelSize{5, 3}));
  EXPECT_EQ(HostBufInquire(grandchild, BufItem::kOffsetX), 5);
  EXPECT_EQ(HostBufInquire(grandchild, BufItem::kOffsetY), 5);
  EXPECT_EQ(HostBufInquire(grandchild, BufItem::kMemoryOwner), grandchild.Id());
  EXPECT_EQ(HostImageDescriptor(grandchild)->pixels, ImageAddress(parent) + 5 * ImagePitch(parent) + 5);
  // Gives up the parent's handle while the grandchild is still in use. Its pixel (4, 2) is the
  // parent's (9, 7), whose value was noted beforehand.
  parent = HostImage();
  EXPECT_EQ(grandchild.At(4, 2), expected);
}

TEST_F(Buffers, WrappedMemoryIsUsedInPlaceAndOnlyWhereItsPixelsAre) {
  // One full pitch of 4 bytes and then the 3 pixels of the last row: the memory ends where the
  // last pixel does, without a gap after it.
  const GuardedBuffer memory(4 + 3);
  const HostImage image(KovImageWrap(memory.Data(), 3, 2, 4));
  EXPECT_FALSE(IsReadableBeyondEnds(image));
  HostBufClear(image, 7);
  EXPECT_EQ(Bytes(memory.Data(), memory.Data() + 7), (Bytes{7, 7, 7, 0, 7, 7, 7}));
  // The caller's rows lie 5 bytes apart and the image's 4. The two 9s between the rows must be
  // skipped here, and the two 8s in the copy must survive the read below.
  KovImagePut(image, Bytes{1, 2, 3, 9, 9, 4, 5, 6}.data(), 5);
  Bytes copy(8, 8);
  KovImageGet(image, copy.data(), 5);
  EXPECT_EQ(copy, (Bytes{1, 2, 3, 8, 8, 4, 5, 6}));
}

TEST_F(Buffers, StampsChangeOnEveryWriteAndAtNoOtherTime) {
  const HostImage parent(8, 8);
  const HostImage child = parent.Child({0, 0, 4, 4});
  const HostImage sibling = parent.Child({0, 0, 4, 4});
  const HostImage other = RandomImage(8, 8);
  const HostImage matrix(HostBufAlloc2d({3, 3}, PixelType::kFloat, BufferUse::kArray));
  HostGenTransform(K_NULL, matrix, TransformStep::kRotate, 10);
  Bytes memory(64);
  const LineSegment line{{0, 0}, {2, 2}};
  const std::function<void(KovId from, KovId to)> writers[] = {
      HostBufCopy,
      [](KovId, KovId to) { KovImageChanged(to); },
      [&](KovId, KovId to) { KovImagePut(to, memory.data(), 8); },
      [&](KovId, KovId to) {
        HostBufPut2d(to, {0, 0, 1, 1}, memory.data(), 1);
      },
      [](KovId, KovId to) { HostBufClear(to, 1); },
      [](KovId, KovId to) { HostBufCopyConvert(K_DEFAULT, to); },
      [](KovId from, KovId to) {
        HostBufCopyRegion(from, to, {1, 1, 2, 2});
      },
      [](KovId from, KovId to) { HostBufCombine(from, to, from); },
      [&](KovId from, KovId to) { HostImWarp(from, to, matrix, {}); },
      [](KovId from, KovId to) { HostImConvolve(from, to, Filter::kSmooth); },
      [](KovId from, KovId to) { HostImShift(from, to, 128); },
      [&](KovId, KovId to) {
        HostGraLines(K_DEFAULT, to, {&line, 1});
      },
  };
  const auto stamps = [&] { return std::vector{ImageStamp(parent), ImageStamp(child), ImageStamp(sibling)}; };
  // Seeding the set with 0, -1 and the other image's stamp means that none of these can pass as a
  // new one.
  std::set<int64_t> seen = {0, -1, ImageStamp(other)};
  const auto allNew = [&] {
    // Passes if all three stamps are unseen and differ from each other. It also records them, so a
    // second call without a write in between fails.
    return std::ranges::count_if(stamps(), [&](int64_t stamp) { return seen.insert(stamp).second; }) == 3;
  };
  ASSERT_TRUE(allNew());

  for (const auto& write : writers) {
    SCOPED_TRACE(&write - writers);
    // Writing to the parent or to one child must renew the stamps of all three, as the sibling
    // covers the same pixels as the child.
    for (const KovId target : {parent.Id(), child.Id()}) {
      write(other, target);
      EXPECT_TRUE(allNew());
    }
    const auto before = stamps();
    // Here the parent is the source, and what follows reads it, asks for its address or writes an
    // empty rectangle. None of this may change a stamp of the family.
    write(parent, other);
    ImageAddress(parent.Child({1, 1, 1, 1}));
    KovImageGet(parent, memory.data(), 8);
    KovImageUseRegion(child, K_OFF);
    HostBufPut2d(parent, {0, 0, 0, 0}, nullptr, 0);
    EXPECT_EQ(stamps(), before);
  }

  // Each new buffer is likely to take the memory of the one freed just before.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(seen.insert(ImageStamp(HostImage(8, 8))).second);
}

TEST_F(Buffers, CopiesCoverWhatBothHaveEvenWhenTheyOverlap) {
  const HostImage source(3, 2, Bytes{1, 2, 3, 4, 5, 6});
  // Each copy gets a new, zeroed destination of 2 x 3, so a 0 in the result marks a pixel that the
  // copy left alone.
  const auto onto2x3 = [](const auto& copy) {
    const HostImage destination(2, 3);
    copy(destination);
    return destination.Pixels();
  };
  EXPECT_EQ(onto2x3([&](KovId to) { HostBufCopy(source, to); }), (Bytes{1, 2, 4, 5, 0, 0}));
  // The region starts at (1, 1) and is cut to what both images have, which leaves the single pixel
  // of value 5. It keeps its position in the destination.
  EXPECT_EQ(onto2x3([&](KovId to) { HostBufCopyRegion(source, to, {1, 1, 9, 9}); }), (Bytes{0, 0, 0, 5, 0, 0}));
  // The source moves one column left and two rows down, so 2 and 3 of its first row land in the
  // last row.
  EXPECT_EQ(onto2x3([&](KovId to) { HostBufCopyOffset(source, to, {-1, 2}); }), (Bytes{0, 0, 0, 0, 2, 3}));
  EXPECT_EQ(onto2x3([&](KovId to) { HostBufCopyOffset(source, to, {INT64_MIN, INT64_MAX}); }), Bytes(6));
  // The mask value 254 must block its pixel just as 0 does; the two pixels under 255 get through.
  const HostImage mask(2, 2, Bytes{255, 254, 0, 255});
  EXPECT_EQ(onto2x3([&](KovId to) { HostBufCombine(source, to, mask); }), (Bytes{1, 0, 0, 5, 0, 0}));

  const HostImage column(1, 4, Bytes{1, 2, 3, 4});
  // Source and destination overlap. Copying row by row from the top would read pixels already
  // overwritten and give 1, 1, 1, 1.
  HostBufCopyOffset(column, column, {0, 1});
  EXPECT_EQ(column.Pixels(), (Bytes{1, 1, 2, 3}));
  EXPECT_EQ(TakeError(), ErrorCode::kNone);
}

TEST_F(Buffers, TypesAndBandsAreConverted) {
  const HostImage grey(3, 1);
  const HostImage reals(HostBufAlloc2d({3, 1}, PixelType::kFloat, BufferUse::kArray));
  // One value below the range, one halfway between two integers and one far above: they become 0,
  // 18 and 255.
  const float values[] = {-4, 17.5F, 1e30F};
  HostBufPut(reals, values, sizeof values);
  HostBufCopy(reals, grey);
  EXPECT_EQ(grey.Pixels(), (Bytes{0, 18, 255}));

  const HostImage color(KovImageAllocBands(3, 1, 3, 8));
  HostBufCopy(grey, color);
  HostBufClear(color.Child({0, 0, 1, 1}), K_COLOR_RGB(200, 100, 50));
  // The bands lie one after the other: three red values, three green, three blue. The first pixel
  // turns into grey as 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2, so 124.
  EXPECT_EQ(color.Pixels(), (Bytes{200, 18, 255, 100, 18, 255, 50, 18, 255}));
  HostBufCopy(color, grey);
  EXPECT_EQ(grey.Pixels(), (Bytes{124, 18, 255}));

  const HostImage deep(KovImageAllocBands(3, 1, 1, 16));
  HostBufClear(deep, 0x1234);
  EXPECT_EQ(deep.Pixels(), (Bytes{0x34, 0x12, 0x34, 0x12, 0x34, 0x12}));
  EXPECT_FALSE(IsMono8(deep) || IsMono8(color));
}

TEST_F(Buffers, AttachedDataStaysWithinItsCapacity) {
  const HostImage buffer(HostAllocUnused111({1, 2, 3, 4}));
  const std::array data = {std::byte{1}, std::byte{2}, std::byte{3}};
  // Fails because no room has been reserved yet. Once 8 bytes are reserved the same data fits, and
  // the size reported is the 3 bytes stored, not the capacity.
  EXPECT_FALSE(HostPutAttachedData(buffer, data));
  HostBufControl(buffer, BufItem::kReserveAttached, 8);
  EXPECT_TRUE(HostPutAttachedData(buffer, data));
  EXPECT_EQ(HostBufInquire(buffer, BufItem::kAttachedSize), 3);
  std::array<std::byte, 3> copy = {};
  // A target that is too short is refused instead of getting the first two bytes.
  EXPECT_FALSE(HostGetAttachedData(buffer, std::span(copy).first(2)));
  EXPECT_TRUE(HostGetAttachedData(buffer, copy));
  EXPECT_EQ(copy, data);
}

}  // namespace
}  // namespace kov::test
