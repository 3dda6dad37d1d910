/*
 * Tests what the other services rest on: the table that maps ids to objects, the blocks of memory
 * behind them, and the reporting of errors. Ids are used after being freed, passed to services of
 * the wrong kind and created by several threads at once. Counts of live objects and blocks, and
 * the stamps of images, show whether a refused or failed call left a trace. Each test also runs
 * under the leak check of HostTest, so whatever it allocates must be freed before it ends.
 */
#include <functional>
#include <set>
#include <thread>

#include "host_test.h"

namespace kov::test {
namespace {

using Objects = HostTest;

TEST_F(Objects, IdsNameTheirObjectsUntilFreedAndAreNotReused) {
  int first = 0;
  int second = 0;
  const KovId model = HostRegisterObject(ObjectType::kModel, &first);
  EXPECT_EQ(HostObjectFromId(model), &first);
  EXPECT_EQ(TypeOfObject(model), ObjectType::kModel);
  // Ids must survive a trip through a double, which holds whole numbers exactly only up to 2^53.
  EXPECT_EQ(static_cast<KovId>(static_cast<double>(model)), model);

  HostRebindId(model, &second);
  EXPECT_EQ(HostInquire(model, ObjectItem::kObject), reinterpret_cast<int64_t>(&second));
  HostControl(model, ObjectItem::kObject, reinterpret_cast<int64_t>(&first));
  HostControl(model, ObjectItem::kAnnounceType, static_cast<int64_t>(ObjectType::kModel));
  HostControl(model, ObjectItem::kIsComponent, 1);
  // Setting an item on the null id is ignored without an error, as the last expectation of this
  // test confirms.
  HostControl(K_NULL, ObjectItem::kIsComponent, 1);
  EXPECT_EQ(HostObjectFromId(model), &first);
  EXPECT_EQ(HostInquire(model, ObjectItem::kIsComponent), 1);

  HostFreeId(model);
  // A new object is made right after the free so that it could take over the old place in the
  // table. The old id must still name nothing.
  const HostImage successor(1, 1);
  for (const KovId id : {model, KovId{0}, KovId{-1}, KovId{K_DEFAULT}, INT64_MIN, INT64_MAX}) {
    EXPECT_EQ(TypeOfObject(id), ObjectType::kNone);
    EXPECT_EQ(HostObjectFromId(id), nullptr);
  }
  // The image is alive, but only ids made by HostRegisterObject are shown to lead to an object
  // here; an image's id gives null, without an error.
  EXPECT_EQ(HostObjectFromId(successor), nullptr);
  EXPECT_EQ(TakeError(), ErrorCode::kNone);
}

TEST_F(Objects, EveryServiceRefusesDeadForeignAndWrongKindIds) {
  const HostImage image = RandomImage(4, 4);
  const HostImage matrix(HostBufAlloc2d({3, 3}, PixelType::kFloat, BufferUse::kArray));
  const KovId list = KovGraphicListAlloc();
  const KovId histogram = HostImAllocHistogram();
  // The temporary image is destroyed at the end of this statement, which leaves an id that was
  // valid once.
  const KovId dead = HostImage(4, 4);
  // Stamp and count are taken after the setup and compared at the end, so a refused call that
  // touched the image, or created or freed an object, is noticed.
  const int64_t stamp = ImageStamp(image);
  const int64_t objects = HostLiveObjectCount();
  uint8_t memory[16] = {};
  const LineSegment line{};

  // Each entry passes the id under test in one place and valid arguments elsewhere, so that the
  // refusal can come only from that id. A service that accepts histograms does not belong here,
  // because the live histogram is one of the ids tried.
  const std::function<void(KovId)> services[] = {
      KovImageFree,
      KovImageChanged,
      KovImageWidth,
      KovGraphicListFree,
      KovGraphicListClear,
      KovGraphicListCount,
      KovGraphicsContextFree,
      KovCalibrationFree,
      HostFreeId,
      [&](KovId id) { KovImageChild(id, 0, 0, 1, 1); },
      [&](KovId id) { KovImagePut(id, memory, 4); },
      [&](KovId id) { KovImageGet(id, memory, 4); },
      [&](KovId id) { KovImageCopy(id, image); },
      [&](KovId id) { KovImageSetRegion(image, id); },
      [&](KovId id) { KovImageSetRegion(id, list); },
      [&](KovId id) { KovImageSetCalibration(image, id); },
      [&](KovId id) { KovGraphicListRender(id, image); },
      [&](KovId id) { HostRebindId(id, memory); },
      [&](KovId id) { HostBufClear(id, 0); },
      [&](KovId id) { HostBufGet(id, memory, sizeof memory); },
      [&](KovId id) {
        HostBufCopyRegion(id, image, {0, 0, 1, 1});
      },
      [&](KovId id) { HostBufCopyConvert(id, image); },
      [&](KovId id) { HostBufCombine(image, image, id); },
      [&](KovId id) { HostImWarp(id, image, matrix, {}); },
      [&](KovId id) { HostImWarp(image, image, id, {}); },
      [&](KovId id) { HostImRotate(image, id, 1, {}); },
      [&](KovId id) { HostImConvolve(id, image, Filter::kSmooth); },
      [&](KovId id) { HostImConvolve(image, image, id); },
      [&](KovId id) { HostImGenerate(image, id, image, Combination::kMask); },
      [&](KovId id) { HostImHistogram(id, histogram); },
      [&](KovId id) {
        HostGraLines(id, image, {&line, 1});
      },
      [&](KovId id) { HostGraRectAngle(K_DEFAULT, id, {}); },
      [&](KovId id) { HostCalibrationLink(id, image); },
      [&](KovId id) { HostCalTransformPoint(id, {}); },
  };
  for (size_t i = 0; i < std::size(services); ++i) {
    // In order: a freed id, a live one of the wrong kind, and two numbers that name no object. The
    // null id is left out because some services accept it; KovImageSetRegion, for one, takes it to
    // remove a region.
    for (const KovId id : {dead, histogram, KovId{12345}, KovId{-7}}) {
      services[i](id);
      EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter) << "service " << i << ", id " << id;
    }
  }
  // A failed allocation hands its 0 on to the image operations that follow.
  const std::function<void()> givenZero[] = {
      [&] { HostBufCopy(K_NULL, image); },
      [&] { HostImRotate(image, K_NULL, 1, {}); },
      [&] { HostImPointOp(K_NULL, image, 0.5, 0, Interpolation::kBilinear); },
      [&] { HostImConvolve(image, K_NULL, Filter::kLocalContrast); },
      [&] { HostImShift(K_NULL, K_NULL, 128); },
      [&] { HostImGenerate(image, K_NULL, image, Combination::kMask); },
  };
  for (const auto& operation : givenZero) {
    operation();
    EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter) << "operation " << &operation - givenZero;
  }
  EXPECT_EQ(ImageStamp(image), stamp);
  EXPECT_EQ(HostLiveObjectCount(), objects);
  HostImFreeResult(histogram);
  KovGraphicListFree(list);
}

TEST_F(Objects, BlocksAreAlignedPaddedAndCounted) {
  const int64_t before = HostLiveBlockCount();
  // Even a size of 0 must give a block of its own, with the padding after it.
  for (const int64_t size : {0, 1, 63, 1000, 1 << 20}) {
    const HostBlock<> block = MakeHostBlock(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % kHostBlockAlignment, 0U);
    // The bytes past the requested size must read as zero. Filling them with 0xFF below makes a
    // block that reuses this memory without clearing it fail here.
    EXPECT_EQ(Bytes(&block[size], &block[size] + kHostPadding), Bytes(kHostPadding));
    EXPECT_EQ(HostLiveBlockCount(), before + 1);
    std::fill_n(block.get(), size + kHostPadding, 0xFF);  // for the next block to find
  }
  EXPECT_EQ(HostMemory(-1), nullptr);
  // Adding the padding to this size would overflow, so it has to be refused before the sum is
  // formed.
  EXPECT_EQ(HostMemory(INT64_MAX), nullptr);
  // 2^61 doubles of 8 bytes are 2^64 bytes, which wraps to 0 in 64 bits and would pass for a tiny
  // request.
  EXPECT_EQ(MakeHostBlock<double>(int64_t{1} << 61), nullptr);
}

TEST_F(Objects, AFailedAllocationIsReportedAndLeavesNothingBehind) {
  for (const int64_t n : {1, 2}) {  // the pixels, then the id
    const FailingAllocationScope failing(n);
    EXPECT_EQ(KovImageAlloc(8, 8), K_NULL);
    EXPECT_EQ(KovErrorCode(), K_ERROR_MEMORY);
    EXPECT_TRUE(failing.HasFailed());
  }
  // An image takes exactly two allocations, so the third never comes and nothing fails. If this
  // expectation breaks because an image needs more, the loop above must cover the new steps too.
  const FailingAllocationScope failing(3);
  EXPECT_NE(HostImage(8, 8).Id(), K_NULL);
  EXPECT_FALSE(failing.HasFailed());
}

TEST_F(Objects, ThreadsGetDistinctIdsAndStampsWhileTheTableGrows) {
  constexpr int kThreads = 4;
  constexpr int kChildren = 1500;
  const HostImage parent(kChildren, 1);
  std::vector<std::vector<int64_t>> stamps(kThreads);
  std::vector<std::jthread> threads;
  for (auto& own : stamps) {
    // Each thread appends only to its own vector, and the outer vector keeps its size, so no lock
    // is needed.
    threads.emplace_back([&] {
      std::vector<HostImage> children;
      for (int x = 0; x < kChildren; ++x) {
        children.push_back(parent.Child({x, 0, 1, 1}));
        // The short-lived child frees its id at once, which mixes releases with the growth of the
        // table.
        EXPECT_NE(ImageStamp(parent.Child({0, 0, 1, 1})), ImageStamp(parent));
      }
      for (int x = 0; x < kChildren; ++x) {
        // Every child has its own offset, so an id that led to another object after the table grew
        // would give the wrong x.
        EXPECT_EQ(HostBufInquire(children[x], BufItem::kOffsetX), x);
        own.push_back(ImageStamp(children[x]));
      }
    });
  }
  // Destroying a jthread joins it, so all stamps are written before they are read below.
  threads.clear();
  std::set<int64_t> distinct;
  for (const auto& own : stamps) distinct.insert(own.begin(), own.end());
  // A stamp given out twice would make the set smaller than 4 * 1500 = 6000.
  EXPECT_EQ(distinct.size(), size_t{kThreads} * kChildren);
}

}  // namespace
}  // namespace kov::test
