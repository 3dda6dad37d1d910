/*
 * Tests the owners of host objects, the checked allocators and the way exhausted memory ends the
 * process. Releases are observed through RecordRelease, which appends to a shared vector that the
 * tests clear first, or through a LeakCheck declared ahead of the holders, so that it is destroyed
 * after them. Failures that end the process run inside EXPECT_EXIT, in a child process, and leave
 * the test program running.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "foundation/memory/checked_alloc.h"
#include "foundation/memory/checked_buffers.h"
#include "foundation/resources/host_id_holder.h"
#include "foundation/resources/host_values.h"
#include "foundation/resources/shared_block_ref.h"
#include "support/host_scopes.h"

namespace kov::pat {
namespace {

// A function used as a template argument cannot capture, so the record has to live outside the
// tests.
std::vector<KovId> released;
void RecordRelease(KovId id) { released.push_back(id); }

TEST(HostIdHolder, ReleasesEachOwnedIdOnceAndNoBorrowedOne) {
  released.clear();
  {
    HostIdHolder<RecordRelease> holder(5);
    // Resetting to the id already held must not release it: 5 is to appear in the record once,
    // when 6 replaces it.
    holder.Reset(5);
    holder.Reset(6, Ownership::kBorrowed);
    holder.Reset(7);
    HostIdHolder<RecordRelease> moved(std::move(holder));
    holder = HostIdHolder<RecordRelease>(8, Ownership::kBorrowed);
    // This releases the 7 that moved had taken over and hands it the borrowed 8, which is never
    // recorded.
    moved = std::move(holder);
    holder.Reset(9);
    // Detach gives 9 up unreleased, so 10, still held at the end of the block, is the last entry.
    EXPECT_EQ(holder.Detach(), 9);
    holder.Reset(10);
  }
  EXPECT_EQ(released, (std::vector<KovId>{5, 7, 10}));
  EXPECT_EQ(GraphicListHolder::Borrow(K_DEFAULT).Id(), kDefaultGraphicsContext);
}

TEST(HostBufferHolder, FreesItsBufferAlsoWhenTheNextIsRefused) {
  const test::LeakCheck leakCheck;
  uint8_t pixels[6] = {};
  HostBufferHolder holder;
  const KovId parent = holder.Create(pixels, {3, 2}, 3);
  // The child starts at column 1, row 1 of a buffer with a pitch of 3, hence at pixel 1 * 3 + 1 =
  // 4.
  EXPECT_EQ(ImageAddress(ChildBufferHolder(parent, {1, 1, 2, 1}).Id()), &pixels[4]);
  // The negative width is refused, yet the buffer held before is gone, as the parent's id no
  // longer names an object.
  EXPECT_EQ(holder.Alloc({-1, 1}), K_NULL);
  EXPECT_EQ(TypeOfObject(parent), ObjectType::kNone);
}

TEST(HostBufferHolder, TheUnheldMakersLeaveTheBufferToTheCaller) {
  const test::LeakCheck leakCheck;
  uint8_t pixels[6] = {};
  // The unheld makers return bare ids; wrapping them in holders here is what frees them before the
  // leak check ends. The child is declared after its parent and so is destroyed before it.
  const HostBufferHolder wrapped(HostBufferHolder::CreateUnheld(pixels, {3, 2}, 3));
  const HostBufferHolder child(HostBufferHolder::AllocChildUnheld(wrapped.Id(), {1, 1, 2, 1}));
  const HostBufferHolder allocated(HostBufferHolder::AllocUnheld({4, 5}));
  EXPECT_EQ(ImageAddress(child.Id()), &pixels[4]);
  EXPECT_EQ(ImageWidth(allocated.Id()), 4);
  EXPECT_EQ(ImageHeight(allocated.Id()), 5);
  EXPECT_EQ(HostBufferHolder::AllocUnheld({-1, 1}), K_NULL);
}

TEST(MappedBufferHolder, ForgetsTheDescriptorOfABorrowedBuffer) {
  const HostBufferHolder owner(CheckedBufAlloc2d({4, 3}));
  MappedBufferHolder mapped(owner.Id(), Ownership::kBorrowed);
  EXPECT_EQ(mapped.Descriptor()->width, 4);
  // Only the borrowing holder lets go: the descriptor becomes null, while the owner can still
  // report its height.
  mapped.Reset(K_NULL);
  EXPECT_EQ(mapped.Descriptor(), nullptr);
  EXPECT_EQ(ImageHeight(owner.Id()), 3);
}

TEST(SharedBlockRef, TheLastReleaseDestroysTheObject) {
  released.clear();
  // The shared object is itself a holder of id 1, so its destruction shows as an entry in the
  // record.
  SharedBlockRef first(std::make_unique<HostIdHolder<RecordRelease>>(1));
  SharedBlockRef second = first;
  first.Release();
  EXPECT_EQ(second.Get()->Id(), 1);
  second.Release();
  EXPECT_EQ(released, std::vector<KovId>{1});
}

TEST(HostValues, AreReadAtEveryUse) {
  const test::ThresholdScope thresholds(0);
  // The value is assigned after the scope has set the thresholds to 0, so reading 7 shows that no
  // earlier value was kept.
  HostMpPeakScanThreshold2 = 7;
  EXPECT_EQ(ReadPeakScanThreshold1(), 0);
  EXPECT_EQ(ReadPeakScanThreshold2(), 7);
  EXPECT_EQ(WorkerContextRef().WorkerBlock(), nullptr);
  // A loaded ELF module begins with these four bytes. The explicit length is needed because the
  // bytes that follow are not text.
  EXPECT_EQ(std::string_view(static_cast<const char*>(ModuleHandle()), 4), "\177ELF");
}

TEST(CopyBytes, CopiesExactlyTheCountToAnyAddress) {
  for (const size_t count : {0, 1, 7, 8, 100}) {
    // One spare byte on either side shows a copy that starts early or runs on. The data begins at
    // index 1 and counts up from 1, so no source byte equals the zeros of the destination.
    std::vector<uint8_t> source(count + 2);
    std::iota(source.begin(), source.end(), uint8_t{1});
    std::vector<uint8_t> destination(count + 2);
    EXPECT_EQ(CopyBytes(&destination[1], &source[1], count), &destination[1]);
    std::vector<uint8_t> expected(count + 2);
    std::copy_n(&source[1], count, &expected[1]);
    EXPECT_EQ(destination, expected) << count;
  }
  EXPECT_EQ(CopyBytes(nullptr, nullptr, 0), nullptr);
}

TEST(CheckedBuffers, TheReservedAllocatorsPassOnEachArgument) {
  const test::LeakCheck leakCheck;
  const KovId arrays[] = {
      CheckedAlloc108({1, 2, 3, 4, 5}),       CheckedAlloc111({1, 2, 3, 4}),
      CheckedAlloc113({1, 2, 3, 4}),          CheckedAlloc904({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      CheckedAlloc926({1, 2, 3, 4, 5, 6, 7}), CheckedAlloc1835({1, 2, 3, 4, 5, 6, 7, 8}),
  };
  std::vector<int64_t> counts;
  for (const KovId array : arrays) {
    std::vector<double> arguments(ImageWidth(array));
    HostBufGet(array, arguments.data(), arguments.size() * sizeof(double));
    // The arguments are 1, 2, 3 and so on, so the last one equals the width when none is dropped.
    // The table of counts below then pins the number for each allocator.
    EXPECT_EQ(arguments.back(), static_cast<double>(arguments.size()));
    counts.push_back(std::ssize(arguments));
    HostBufFree(array);
  }
  EXPECT_EQ(counts, (std::vector<int64_t>{5, 4, 4, 10, 7, 8}));
}

TEST(FatalExitDeathTest, EveryKindOfExhaustionEndsTheProcessWithItsMessage) {
  void (*const exhaustions[])() = {
      [] { ForceAllocationFailure(kForceHeapFailure); },
      [] {
        // Exit processing would tear down what other threads still use.
        std::atexit([] { std::fputs("exit handlers ran", stderr); });
        // Output from this destructor or from the exit handler would join the message on stderr
        // and break the match, which is anchored at both ends.
        static const struct Static {
          ~Static() { std::fputs("static destructors ran", stderr); }
        } objectWithDestructor;
        ForceAllocationFailure(kForceHeapFailure);
      },
      [] { ExitOnExhaustedMemory([] { throw std::bad_alloc(); }); },
      [] {
        CheckedBufAllocColor(3, {-1, 1});
      },
      [] {
        CheckedBufChild2d(K_NULL, {0, 0, 1, 1});
      },
      [] {
        CheckedBufCreate2d(nullptr, {1, 1}, 1);
      },
      [] {
        // The scope has to be alive during the call, since the allocation it makes fail is the one
        // inside CheckedAlloc108.
        const test::FailingAllocationScope failure(1);
        CheckedAlloc108({});
      },
  };
  for (const auto exhaust : exhaustions) {
    EXPECT_EXIT(exhaust(), testing::ExitedWithCode(1), "^Fatal memory error. Not enough heap memory to process.\n$");
  }

  // The angle brackets and the missing newline tell the sink's output from the default message.
  // The sink is set in this process and inherited by the child, so it is put back to null
  // afterwards.
  SetFatalMessageSink([](const wchar_t* text, const wchar_t*) { std::fprintf(stderr, "<%ls>", text); });
  EXPECT_EXIT(CheckBufferOrExit(K_NULL), testing::ExitedWithCode(1), "^<Not enough buffer memory to process.>$");
  SetFatalMessageSink(nullptr);

  // Unlike the heap failure above, this one returns and leaves an error pending, so it needs no
  // child process.
  ForceAllocationFailure(kForceBufferFailure);
  EXPECT_TRUE(ErrorIsPending());
}

}  // namespace
}  // namespace kov::pat
