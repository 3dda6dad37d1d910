// A damaged file is refused with one report, and leaves nothing behind.

#include <limits>
#include <string>

#include "support/hand_made_model.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace kov::pat {
namespace {

using namespace kov::test;
using namespace hand_made;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Files are written damaged under one name in a folder of the test's own. The damage is done to
// sound streams, so a refusal can be laid to the changed bytes.
class DamagedFileTest : public ApiTest {
 protected:
  void ExpectRefused(const Bytes& bytes, const std::string& damage) {
    WriteTextFile(file, std::string(bytes.begin(), bytes.end()));
    // Any id but K_NULL would do here: it shows that a refused restore clears the caller's id
    // instead of leaving it alone.
    KovId model = 77;
    EXPECT_EQ(Model(KpatRestoreA(K_HOST_SYSTEM, file.c_str(), &model)), K_NULL) << damage;
    EXPECT_TRUE(FileWasRefused()) << damage;
    EXPECT_EQ(model, K_NULL) << damage;
  }

  // Puts each of the values at each of the offsets in turn.
  template <typename Stored>
  void ExpectEachRefused(const Bytes& sound, std::initializer_list<size_t> offsets,
                         std::initializer_list<Stored> values) {
    // Each round starts again from the sound bytes, so only one stored value is changed at a time.
    for (const size_t offset : offsets) {
      for (const Stored value : values) {
        ExpectRefused(With<Stored>(sound, offset, value), std::to_string(value) + " at " + std::to_string(offset));
      }
    }
  }

  TemporaryFolder folder;
  const std::filesystem::path file = folder.Path() / "damaged.mod";
};

TEST_F(DamagedFileTest, EveryTruncation) {
  for (const Bytes& whole :
       {Joined(AnglePrefix(), Record()), Joined(OverscanPrefix(), Record(kLongCode)), Record(kFirstCode)}) {
    WriteTextFile(file, std::string(whole.begin(), whole.end()));
    // The whole file has to load first, or the refusals below would prove nothing about the cut.
    ASSERT_NE(Model(KpatRestoreA(K_HOST_SYSTEM, file.c_str(), nullptr)), K_NULL);
    // A file of 3 bytes is tried at 2, 1 and 0, and the unsigned size never wraps inside the loop.
    // Going down matters: growing a file again would fill it with zeros.
    for (size_t size = whole.size(); size-- > 0;) {
      std::filesystem::resize_file(file, size);
      ASSERT_EQ(KpatRestoreA(K_HOST_SYSTEM, file.c_str(), nullptr), K_NULL) << size << " of " << whole.size();
      ASSERT_TRUE(FileWasRefused()) << size << " of " << whole.size();
    }
  }
}

TEST_F(DamagedFileTest, CountsAndSizesOfTheRecord) {
  ExpectEachRefused<uint16_t>(Record(), {kShortBody}, {0, 4, 9, 0x8000, 0xFFFF});
  ExpectEachRefused<int16_t>(
      Record(), {kHeader + 8, kHeader + 10, kShortBody + 4, kShortBody + 6, kShortBody + 14, kShortBody + 26},
      {0, -1, 1, 9, INT16_MAX, INT16_MIN});
  // The long record keeps these sizes in 64 bits; 1 << 32 becomes 0 if it is cut down to 32.
  ExpectEachRefused<int64_t>(Record(kLongCode),
                             {kHeader + 280, kHeader + 288, kLongBody + 4, kLongBody + 12, kLongBody + 26},
                             {0, -1, int64_t{1} << 32, INT64_MAX, INT64_MIN});

  // The sizes agree with each other here, but not with the length of the file.
  for (const int64_t side :
       {int64_t{1}, int64_t{1} << 20, int64_t{1} << 30, int64_t{1} << 32, INT64_MAX, int64_t{-3}}) {
    // The product of the sides can mislead: (1 << 32) squared wraps to 0 in 64 bits, and -3 times
    // -3 is an ordinary 9. Both places get the same sides, so comparing them finds nothing.
    Bytes record = With<int64_t>(Record(kLongCode), kHeader + 280, side, side);
    Put<uint16_t>(record, kLongBody, 1);
    ExpectRefused(With<int64_t>(record, kLongBody + 4, side, side), "a side of " + std::to_string(side));
  }
}

TEST_F(DamagedFileTest, SettingsThatNoSetterTakes) {
  const Bytes sound = Joined(AnglePrefix(), Record());
  const size_t record = AnglePrefix().size();
  ExpectEachRefused<float>(
      sound, {record + kHeader + 16, record + kHeader + 20, record + kSettings + 46, record + kSettings + 50},
      {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()});
  // Every ordered comparison with NaN is false, so a check that only asks whether a value is below
  // or above a limit lets it through.
  ExpectEachRefused<double>(sound, {4, 12, 20, 28, 36, 44, 52, 60, 68, 76, 84}, {kNaN, -kInfinity});
  ExpectEachRefused<double>(sound, {20, 28, 36, 44, 68, 76, 84}, {-1, 181});
  ExpectEachRefused<double>(sound, {36, 44}, {0, 0.09});
}

TEST_F(DamagedFileTest, OverscanSection) {
  constexpr size_t kAt = kOverscanRecord;
  constexpr size_t kAngles = kOverscanAngles;
  const Bytes sound = Joined(OverscanPrefix(), Record());
  ExpectEachRefused<int32_t>(sound, {kAt + 4, kAt + 8, kAt + 40, kAt + 44, kAt + 288, kAt + 292, kAt + 400, kAt + 404},
                             {0, -1, 27, INT32_MAX, INT32_MIN});
  ExpectEachRefused<int32_t>(sound, {kAngles + 16, kAngles + 52}, {0, -1, 4097, INT32_MAX});
  ExpectEachRefused<int32_t>(sound, {kAngles + 52}, {1, 4});
  ExpectEachRefused<int32_t>(sound, {kAngles + 192, kAt + 364, kAt + 448, kAt + 520}, {-1, 32768});
  ExpectEachRefused<double>(
      sound, {kAngles + 24, kAngles + 80, kAngles + 88, kAt + 296, kAt + 392, kAt + 472, kAt + 576}, {kNaN, kInfinity});
  ExpectEachRefused<double>(sound, {kAngles + 32, kAngles + 64, kAngles + 112, kAngles + 120, kAngles + 200}, {0, -1});
  ExpectEachRefused<double>(sound, {kAngles + 96, kAngles + 104, kAngles + 112}, {181, K_DEFAULT});
  // The added half catches a check that drops the fraction before it looks for K_DEFAULT.
  ExpectEachRefused<double>(sound, {kAngles + 88}, {K_DEFAULT, K_DEFAULT + 0.5});

  constexpr int32_t kHuge = 1 << 29;
  ExpectRefused(With<int32_t>(With<int32_t>(sound, kAt + 288, kHuge, kHuge), kAt + 400, kHuge + 6, kHuge + 6), "huge");
  ExpectRefused(With<int32_t>(With<int32_t>(sound, kAt + 4, 15), kAt + 40, 15), "the section of another model");

  Bytes flat = With<uint8_t>(sound, kAt + 424, 0);
  std::fill_n(&flat[kAt + 584], kEnlargedSize.width * kEnlargedSize.height, 100);
  ExpectRefused(flat, "said to be preprocessed, but cannot be");
}

TEST_F(DamagedFileTest, HugeFileOfAnotherKindIsNotReadIn) {
  WriteTextFile(file, "no model");
  // Growing the file to 1 TiB adds only zeros, which take no space where files can be sparse. A
  // restore that read everything before looking at the start would run out of memory or time.
  std::filesystem::resize_file(file, int64_t{1} << 40);
  EXPECT_EQ(KpatRestoreA(K_HOST_SYSTEM, file.c_str(), nullptr), K_NULL);
  EXPECT_TRUE(FileWasRefused());
}

TEST_F(DamagedFileTest, FailedLoadLeavesItsTargetAsItWas) {
  const Model model = Teach(Workpiece{32, 24});
  const Bytes before = SaveToBytes(model);
  KovId id = model;
  int64_t size = -1;
  const auto load = [&](Bytes bytes) {
    KpatStreamW(bytes.data(), K_NULL, K_STREAM_REPLACE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &id, &size);
    return KovErrorCode();
  };
  EXPECT_EQ(load(With<uint16_t>(Record(), kShortBody, 9)), K_ERROR_FILE_ACCESS);
  EXPECT_EQ(std::pair(id, size), std::pair(model.Id(), int64_t{0}));
  EXPECT_EQ(SaveToBytes(model), before);

  for (const Bytes& sound : {Joined(AnglePrefix(), Record()), Joined(OverscanPrefix(), Record())}) {
    // Fails the first allocation of the load, then the second, and so on until a load ends without
    // reaching number n. With 5 allocations, rounds 1 to 5 fail and round 6 leaves the loop.
    for (int64_t n = 1;; ++n) {
      // Runs before the failing scope begins, so its own allocations are not counted. It also
      // undoes the successful load that ended the loop for the previous stream.
      ASSERT_EQ(load(before), K_ERROR_NONE);
      const Bytes loaded = SaveToBytes(model);
      const FailingAllocationScope failing(n);
      const int64_t error = load(sound);
      if (!failing.HasFailed()) break;
      ASSERT_EQ(error, K_ERROR_MEMORY) << "allocation " << n << ": " << KovErrorMessage();
      ASSERT_EQ(SaveToBytes(model), loaded) << "allocation " << n;
    }
    // The round that left the loop did load, so the same id now has the stream's width instead of
    // 32.
    EXPECT_EQ(Ask(model, K_INQUIRE_WIDTH), kLevels[0].width);
  }
}

}  // namespace
}  // namespace kov::pat
