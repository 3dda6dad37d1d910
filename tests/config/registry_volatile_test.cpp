/*
 * Checks the keys that a restart is to wipe out: which paths lead into a volatile area, what the
 * first key there leaves behind, how the user's area is cleared, and how threads share the lock.
 * The tests act through RegistryKey, by a root id or by a path with a K_KOV_ name, and read the
 * result back through fresh keys. Reboot deletes the folder behind the user's runtime scope, so
 * checks of a marker there have to come before it.
 */
#include <ctime>
#include <future>
#include <thread>

#include "config/registry_fixture.h"
#include "platform/os/store_folders.h"

namespace kov::pat {
namespace {

using enum IfMissing;

constexpr const wchar_t* kUserArea = L"K_KOV_HKEY_CURRENT_USER_RUNTIME\\volatile";

class VolatileKeys : public RegistryFixture {
 protected:
  static void Reboot() { std::filesystem::remove_all(RuntimeFolder(StoreScope::kUser)); }
};

TEST_F(VolatileKeys, ClassifiesPaths) {
  using enum VolatilePathClass;
  constexpr auto kNone = RegistryRootId::kNone;
  constexpr auto kRuntime = RegistryRootId::kLocalMachineRuntime;
  const std::wstring library = L"Software\\Vantrel\\Vantrel Imaging Library\\";
  // With an empty hive the path is relative to `given`; otherwise the hive and path together have
  // to yield `found`. A full path outside the areas may still be opened but not created, as with
  // "volatiles" below the library, while the same word below a given root is refused both ways.
  const struct {
    const wchar_t* hive;
    std::wstring path;
    RegistryRootId given;
    VolatilePathClass toOpen;
    VolatilePathClass toCreate;
    RegistryRootId found;
  } cases[] = {
      {L"", L"plain", kRuntime, kOrdinary, kOrdinary, kRuntime},
      {L"", L"\\VOLATILE\\", kRuntime, kInArea, kInArea, kRuntime},
      {L"", L"volatile/x", kRuntime, kInArea, kInArea, kRuntime},
      {L"", L"\\volatile\\x", kRuntime, kRefused, kRefused, kRuntime},
      {L"", L"x\\volatile", kRuntime, kRefused, kRefused, kRuntime},
      {L"", L"volatiles", kRuntime, kRefused, kRefused, kRuntime},
      {L"hkey_local_machine", library + L"Runtime\\Volatile\\x", kNone, kInArea, kInArea, kRuntime},
      {L"HKEY_LOCAL_MACHINE", library + L"volatile", kNone, kInArea, kInArea, RegistryRootId::kLocalMachineRoot},
      {L"HKEY_CURRENT_USER", library + L"volatile", kNone, kOutsideAreas, kRefused, kNone},
      {L"HKEY_LOCAL_MACHINE", library + L"volatiles", kNone, kOutsideAreas, kRefused, kNone},
      {L"HKEY_CURRENT_USER", L"volatile\\x", kNone, kRefused, kRefused, kNone},
  };
  for (const auto& path : cases) {
    for (const IfMissing ifMissing : {kFail, kCreate}) {
      // ClassifyVolatilePath may replace the root, so each call starts from a fresh copy.
      // Otherwise the root found under kFail would be the input of the kCreate pass.
      RegistryRootId root = path.given;
      EXPECT_EQ(RegistryKey().ClassifyVolatilePath(path.hive, path.path, root, ifMissing),
                ifMissing == kFail ? path.toOpen : path.toCreate)
          << path.path;
      EXPECT_EQ(root, path.found) << path.path;
    }
  }
}

TEST_F(VolatileKeys, TheCreatorOfAnAreaLeavesAMarker) {
  RegistryKey key;
  EXPECT_FALSE(key.OpenCurrentUserRuntime(L"volatile", kFail));
  const int64_t before = std::time(nullptr);
  ASSERT_TRUE(key.OpenCurrentUserRuntime(L"Volatile\\First", kCreate));
  EXPECT_TRUE(key.WriteDword(L"one", 1) && key.WriteDword(L"two", 2) && key.Create(L"below"));
  // A second key in an existing area must not touch the marker: PathCreator stays
  // "Volatile\First", in the spelling of the first caller, and ValueCreator stays "one" although
  // "two" and "three" follow.
  RegistryKey latecomer(std::wstring(kUserArea) + L"\\Second", kCreate);
  EXPECT_TRUE(latecomer.WriteDword(L"three", 3));

  EXPECT_EQ(TextOf(kUserArea, L"PathCreator"), L"Volatile\\First");
  EXPECT_EQ(TextOf(kUserArea, L"ValueCreator"), L"one");
  EXPECT_EQ(TextOf(kUserArea, L"Process Name"), L"config_test");
  uint32_t created = 0;
  EXPECT_TRUE(RegistryKey(kUserArea, kFail).ReadDword(L"Creation Time", created));
  EXPECT_TRUE(created >= before && created <= std::time(nullptr));

  Reboot();
  EXPECT_FALSE(Exists(kUserArea));
  EXPECT_TRUE(Exists(L"K_KOV_HKEY_CURRENT_USER_RUNTIME"));
}

TEST_F(VolatileKeys, TheUsersBoardRootMarksTheMachinesAreaAndIsNotVolatile) {
  RegistryKey key;
  ASSERT_TRUE(key.SetRoot(RegistryRootId::kCurrentUserImagingBoard, L"volatile\\x", kCreate));
  EXPECT_FALSE(key.LockVolatileMutex());
  // The path was created below the user's root, yet the marker turns up below the machine's, and
  // without the values that a creator leaves in the user's runtime area.
  const RegistryKey marker(L"K_KOV_HKEY_LOCAL_MACHINE_IMAGING_BOARD\\volatile", kFail);
  EXPECT_TRUE(marker.IsOpen() && marker.GetValueCount() == 0);
  Reboot();
  EXPECT_TRUE(key.Flush());
}

TEST_F(VolatileKeys, ClearingEmptiesTheUsersAreaAndKeepsIt) {
  RegistryKey key;
  EXPECT_TRUE(key.ClearUserVolatileKeys());
  ASSERT_TRUE(key.OpenCurrentUserRuntime(L"volatile\\a\\b", kCreate));
  // Clearing has to remove both the nested keys and the creator's values, but not the area itself,
  // which the next line opens with kFail.
  EXPECT_TRUE(key.ClearUserVolatileKeys());
  const RegistryKey area(kUserArea, kFail);
  EXPECT_TRUE(area.IsOpen() && area.GetValueCount() == 0 && area.GetSubKeyCount() == 0);
}

TEST_F(VolatileKeys, AnAreasMutexHoldsOtherThreadsUntilUnlockedOrDestroyed) {
  EXPECT_FALSE(RegistryKey(L"HKEY_CURRENT_USER", kFail).LockVolatileMutex());
  for (const bool destroy : {false, true}) {
    // The holder and its rival use different roots, so the rival can be held up only if their
    // areas share one lock. A second attempt by the holder returns false instead of waiting for
    // itself.
    auto holder = std::make_unique<RegistryKey>(L"K_KOV_HKEY_COMMON_TOOLS_FOLDER\\volatile", kCreate);
    ASSERT_TRUE(holder->LockVolatileMutex());
    EXPECT_FALSE(holder->LockVolatileMutex());
    std::future<bool> rival = std::async(std::launch::async, [] {
      return RegistryKey(L"K_KOV_HKEY_LOCAL_MACHINE_DEVELOPMENT\\volatile", kCreate).LockVolatileMutex();
    });
    // Closing the key does not give up the mutex; that takes UnlockVolatileMutex or, in the second
    // round, the destructor.
    holder->Close();
    EXPECT_EQ(rival.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    if (destroy) {
      holder.reset();
    } else {
      EXPECT_TRUE(holder->UnlockVolatileMutex());
    }
    EXPECT_TRUE(rival.get());
  }
}

TEST_F(VolatileKeys, ThreadsThatSetUpDifferentAreasEachLeaveAMarker) {
  const wchar_t* otherArea = L"K_KOV_HKEY_CURRENT_USER_DEVELOPMENT\\volatile";
  std::thread other([&] { EXPECT_TRUE(RegistryKey(otherArea, kCreate).IsOpen()); });
  EXPECT_TRUE(RegistryKey(kUserArea, kCreate).IsOpen());
  other.join();
  EXPECT_EQ(TextOf(kUserArea, L"PathCreator"), L"volatile");
  EXPECT_EQ(TextOf(otherArea, L"PathCreator"), L"volatile");
}

}  // namespace
}  // namespace kov::pat
