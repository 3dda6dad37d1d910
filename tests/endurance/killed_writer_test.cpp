// A writer of the registry killed again and again, at random moments of its rewrite of a large store. scripts/soak
// sets the number of kills; as a plain test this makes fewer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "platform/os/registry_handle.h"
#include "support/child_process.h"
#include "support/scratch_registry.h"

namespace kov::test {
namespace {

namespace fs = std::filesystem;
using pat::RegistryHandle;
using pat::StoredType;
using pat::StoredValue;

// The variable is read again before each kill; std::stoi throws if it does not begin with a
// number.
int KillsToMake() {
  constexpr int kKillsOfPlainTest = 100;
  const char* wanted = std::getenv("KOVPAT_SOAK_KILLS");
  return wanted != nullptr ? std::stoi(wanted) : kKillsOfPlainTest;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(KilledWriter, LeavesTheStoreWholeAndNothingBeside) {
  constexpr size_t kValueBytes = 400'000;  // a store of 1.2 MB
  const ScratchRegistry registry;
  // The two values differ in every byte, so a mixture of an old and a new store equals neither.
  const StoredValue first{StoredType::kBinary, std::vector<uint8_t>(kValueBytes, 1)};
  const StoredValue second{StoredType::kBinary, std::vector<uint8_t>(kValueBytes, 2)};
  const auto key =
      RegistryHandle::Create(pat::Hive::kCurrentUser, L"a", pat::KeyLifetime::kPersistent, pat::kKeyAllAccess);
  ASSERT_TRUE(key && key->SetValue(L"v", first));
  const std::set<std::string> store{"current_user.conf", "current_user.conf.lock"};

  std::mt19937 random(1);
  size_t mostLeftBehind = 0;
  for (int kill = 0; kill < KillsToMake(); ++kill) {
    // The writer alternates until it is killed and returns only if a write fails.
    ChildProcess writer([&] {
      while (key->SetValue(L"v", second) && key->SetValue(L"v", first)) continue;
      return false;
    });
    // Waits from 0 to 19.999 ms. The seed fixes the delays, but not the point of the write at
    // which a kill lands.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
    writer.Kill();
    const std::optional<StoredValue> found = key->QueryValue(L"v");
    ASSERT_TRUE(found == first || found == second) << "after " << kill << " kills";
    // The store and its lock file always count as two. Whatever a killed writer leaves must not
    // pile up, so the most ever seen beside them is one file.
    mostLeftBehind = std::max(mostLeftBehind, NamesIn(registry.Folder()).size() - store.size());
  }
  EXPECT_LE(mostLeftBehind, 1U) << "files beside the store at one time";
  // One undisturbed write has to clear away what the last kill left.
  ASSERT_TRUE(key->SetValue(L"v", second));
  EXPECT_EQ(NamesIn(registry.Folder()), store);
}

}  // namespace
}  // namespace kov::test
