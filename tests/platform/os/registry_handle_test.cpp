/*
 * Checks the registry store through RegistryHandle, from single calls up to competing and killed
 * processes. Open and Create work below the current user's root with full access unless told
 * otherwise, and each RegistryStore test gets a scratch folder of its own. The random test applies
 * every operation to the store and to Model, a plain map, and then compares the two. The later
 * tests cover refusals, volatile keys, lost updates and torn files, and the last one checks how
 * environment variables choose the folders.
 */
#include "platform/os/registry_handle.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <list>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "platform/os/store_folders.h"
#include "support/child_process.h"
#include "support/scratch_registry.h"

namespace kov::pat {
namespace {

namespace fs = std::filesystem;
using Names = std::multiset<std::wstring>;

StoredValue Dword(uint32_t number) { return {StoredType::kDword, EncodeNumber(number, 4)}; }

std::optional<RegistryHandle> Open(std::wstring_view path, uint32_t access = kKeyAllAccess) {
  return RegistryHandle::Open(Hive::kCurrentUser, path, access);
}

std::optional<RegistryHandle> Create(std::wstring_view path, KeyLifetime lifetime = KeyLifetime::kPersistent) {
  return RegistryHandle::Create(Hive::kCurrentUser, path, lifetime, kKeyAllAccess);
}

std::wstring Folded(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// A multiset keeps duplicates, so a name that the store lists twice, in two spellings, makes the
// comparison fail. A list that could not be read makes value() throw.
Names Folded(const std::optional<RegistryHandle::NameList>& list) {
  Names names;
  for (const std::wstring& name : list.value()) names.insert(Folded(name));
  return names;
}

// What the store should hold. Paths are folded and end with a backslash; keys below "v" are volatile.
struct Model {
  // Maps each key's folded path to its values, and those from folded name to number.
  std::map<std::wstring, std::map<std::wstring, uint32_t>> keys;

  void Create(const std::wstring& path) {
    // Creates the missing parents as well: "a\v\" adds "a\" and then "a\v\". The increment takes
    // the backslash into the prefix and moves the search past it; a key that exists keeps its
    // values.
    for (size_t end = 0; (end = path.find(L'\\', end)) != std::wstring::npos;) keys[path.substr(0, ++end)];
  }

  Names SubKeys(const std::wstring& path) const {
    Names names;
    for (const auto& [other, values] : keys) {
      // Direct children are exactly one letter and a backslash longer, which holds only while key
      // names have a single letter.
      if (other.starts_with(path) && other.size() == path.size() + 2) names.insert(other.substr(path.size(), 1));
    }
    return names;
  }

  void ExpectMatch(const std::wstring& path) const {
    const std::optional<RegistryHandle> key = Open(path);
    // Checks both directions, so a key the model lacks must not open either.
    ASSERT_EQ(key.has_value(), keys.contains(path)) << path;
    if (!key) return;
    Names valueNames;
    for (const auto& [name, number] : keys.at(path)) {
      valueNames.insert(name);
      EXPECT_EQ(key->QueryValue(name), Dword(number));
    }
    EXPECT_EQ(Folded(key->ValueNames()), valueNames);
    EXPECT_EQ(Folded(key->SubKeyNames()), SubKeys(path));
  }
};

class RegistryStore : public testing::Test {
 protected:
  test::ScratchRegistry registry_;
};

TEST_F(RegistryStore, RandomOperationsAgreeWithACaseFoldedMap) {
  std::mt19937 random(7);
  const auto letter = [&] { return std::wstring(1, L"aAvV"[random() % 4]); };
  Model model;
  // The model does not know this key until the first create. Nothing compares it before then, as
  // each random path has at least two levels.
  ASSERT_TRUE(Create(L"a"));
  // A failed ASSERT in ExpectMatch returns from that function alone, so the loop has to ask for
  // failures itself.
  for (uint32_t step = 0; step < 600 && !HasFailure(); ++step) {
    std::wstring path = L"A\\";
    for (auto depth = 1 + random() % 3; depth > 0; --depth) path += letter() + L'\\';
    const std::wstring folded = Folded(path);
    const std::wstring name = letter();
    const std::optional<RegistryHandle> key = Open(path);

    if (const auto action = random() % 4; action == 0) {
      // One level at a time, so that only the keys from a "v" on are volatile.
      for (size_t end = 4; end <= path.size(); end += 2) {
        // For "A\a\V\" the "v" is at index 4: the prefix of length 4 is made persistent, the one
        // of length 6 volatile.
        ASSERT_TRUE(
            Create(path.substr(0, end), folded.find(L'v') < end ? KeyLifetime::kVolatile : KeyLifetime::kPersistent));
      }
      model.Create(folded);
    } else if (action == 1) {
      // A key with subkeys must stay, and the && keeps the model from erasing it. The store has to
      // agree even through a root handle opened just for reading.
      const bool deleted = model.SubKeys(folded).empty() && model.keys.erase(folded) == 1;
      EXPECT_EQ(Open(L"", kKeyRead)->DeleteSubKey(path), deleted);
    } else if (key && action == 2) {
      EXPECT_TRUE(key->SetValue(name, Dword(step)));
      model.keys[folded][Folded(name)] = step;
    } else if (key) {
      EXPECT_EQ(key->DeleteValue(name), model.keys[folded].erase(Folded(name)) == 1);
    }
    // The loop below visits keys the model knows; this call also checks a path that was just
    // deleted or never existed.
    model.ExpectMatch(folded);
    for (const auto& [known, values] : model.keys) model.ExpectMatch(known);
  }
}

TEST_F(RegistryStore, ReadersCreateNothing) {
  EXPECT_FALSE(Open(L"a"));
  // The root opens although nothing is stored yet, and its list is empty rather than missing.
  EXPECT_EQ(Open(L"")->SubKeyNames(), RegistryHandle::NameList());
  EXPECT_TRUE(fs::is_empty(registry_.Folder()));
}

TEST_F(RegistryStore, RefusesWhatWouldDamageTheTree) {
  // Only the backslash separates keys, so "../x" is one ordinary name here, while a name that is
  // ".." alone is refused below. The last path refused there would put a second heading into the
  // file.
  const RegistryHandle key = Create(L"Outer\\../x\\Inner").value();
  for (const wchar_t* path : {L"..", L"a\\..\\b", L"\\a", L"a]\n[b"}) EXPECT_FALSE(Create(path)) << path;
  EXPECT_FALSE(key.DeleteSubKey(L""));
  EXPECT_FALSE(Open(L"outer", kKeyRead)->SetValue(L"v", Dword(1)));

  ASSERT_TRUE(Open(L"outer")->DeleteSubKey(L"../X\\inner"));
  // The handle outlived its key, and writing through it must not bring the key back.
  EXPECT_FALSE(key.SetValue(L"v", Dword(1)));
  // The parent stays, under a heading spelled as the deletion reached it: "outer" from Open and
  // "../X" from DeleteSubKey.
  EXPECT_EQ(test::ReadTextFile(registry_.UserFile()), "[outer\\../X]\n");
}

TEST_F(RegistryStore, AFileThatCannotBeReadIsNeverReplaced) {
  const RegistryHandle key = Create(L"a").value();
  // 2^27 bytes are 128 MiB, more than the store agrees to read. A store that took the unreadable
  // file for an empty one would replace it at the next write, and the size would shrink.
  const uintmax_t tooLarge = uintmax_t{1} << 27;
  fs::resize_file(registry_.UserFile(), tooLarge);
  EXPECT_FALSE(key.SetValue(L"v", Dword(1)));
  EXPECT_FALSE(key.ValueNames());
  EXPECT_FALSE(Create(L"b"));
  EXPECT_EQ(fs::file_size(registry_.UserFile()), tooLarge);
}

TEST_F(RegistryStore, VolatileKeysLiveOnlyInAPrivateRuntimeFolder) {
  ASSERT_TRUE(Create(L"base"));
  ASSERT_TRUE(Create(L"base\\brief", KeyLifetime::kVolatile).value().SetValue(L"v", Dword(1)));
  // A persistent key cannot lie below a volatile one, since its parent would vanish before it.
  EXPECT_FALSE(Create(L"base\\brief\\lasting"));
  EXPECT_EQ(test::ReadTextFile(registry_.UserFile()), "[base]\n");

  const fs::path runtime = RuntimeFolder(StoreScope::kUser);
  // Losing the runtime folder must cost the volatile keys alone: the persistent "base" still
  // opens.
  const auto expectUnusable = [] {
    EXPECT_FALSE(Open(L"base\\brief"));
    EXPECT_FALSE(Create(L"base\\more", KeyLifetime::kVolatile));
    EXPECT_TRUE(Open(L"base"));
  };
  fs::permissions(runtime, fs::perms::others_write, fs::perm_options::add);
  expectUnusable();
  // The mode is put back first, so that the symbolic link is the one thing left to refuse.
  fs::permissions(runtime, fs::perms::owner_all);
  fs::rename(runtime, registry_.Folder() / "elsewhere");
  fs::create_symlink("elsewhere", runtime);
  expectUnusable();
}

bool WriteOwnValues(int writer, uint32_t count) {
  const std::optional<RegistryHandle> key = Create(L"shared");
  for (uint32_t i = 0; i < count; ++i) {
    // Writers use separate names as long as count is at most 100: writer 3 takes 300 to 319. A
    // missing value therefore means a lost update, not an overwritten one.
    if (!key || !key->SetValue(std::to_wstring(writer * 100 + i), Dword(i))) return false;
  }
  return true;
}

TEST_F(RegistryStore, ForkedWritersLoseNoValue) {
  // A list builds its elements in place and does not move them as it grows.
  std::list<test::ChildProcess> writers;
  for (int writer = 0; writer < 4; ++writer) writers.emplace_back([writer] { return WriteOwnValues(writer, 20); });
  for (test::ChildProcess& writer : writers) EXPECT_TRUE(writer.Succeeded());
  EXPECT_EQ(Folded(Open(L"shared").value().ValueNames()).size(), 80U);
}

TEST_F(RegistryStore, WriterThreadsLoseNoValue) {
  // Both threads belong to one process, so a lock that merely keeps processes apart would not pass
  // here.
  std::thread other([] { EXPECT_TRUE(WriteOwnValues(1, 20)); });
  EXPECT_TRUE(WriteOwnValues(0, 20));
  other.join();
  EXPECT_EQ(Folded(Open(L"shared").value().ValueNames()).size(), 40U);
}

TEST_F(RegistryStore, AKilledWriterLeavesTheOldOrTheNewFile) {
  // Length and bytes both differ, so a mixture of the two values equals neither.
  const StoredValue first{StoredType::kBinary, std::vector<uint8_t>(20000, 1)};
  const StoredValue second{StoredType::kBinary, std::vector<uint8_t>(30000, 2)};
  const RegistryHandle key = Create(L"a").value();
  const auto isWhole = [&] {
    const std::optional<StoredValue> found = key.QueryValue(L"v");
    return found == first || found == second;
  };
  for (int round = 0; round < 15; ++round) {
    ASSERT_TRUE(key.SetValue(L"v", first));
    test::ChildProcess writer([&] {
      while (key.SetValue(L"v", second) && key.SetValue(L"v", first)) continue;
      return false;
    });
    // The kill comes 0 to 14 ms after the fork, to hit the writer at different points of its work.
    // The next round's SetValue also shows that a dead writer blocks nobody.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(round);
    while (std::chrono::steady_clock::now() < end) ASSERT_TRUE(isWhole());
    writer.Kill();
    ASSERT_TRUE(isWhole());
  }
}

TEST(StoreFolders, FollowTheXdgVariables) {
  const test::TemporaryFolder folder;
  const std::string base = folder.Path();
  const test::VariableScope noOverride("KOV_REGISTRY_DIR", nullptr);
  const test::VariableScope home("HOME", base.c_str());
  // A relative folder is ignored, so the result falls back to .config below HOME.
  const test::VariableScope relative("XDG_CONFIG_HOME", "relative");
  const test::VariableScope runtime("XDG_RUNTIME_DIR", base.c_str());
  EXPECT_EQ(ConfigurationFile(StoreScope::kUser, "f"), base + "/.config/kov/f");
  EXPECT_EQ(RuntimeFolder(StoreScope::kUser), base + "/kov");

  const test::VariableScope noList("XDG_CONFIG_DIRS", nullptr);
  EXPECT_EQ(ConfigurationFile(StoreScope::kMachine, "f"), "/etc/xdg/kov/f");
  const test::VariableScope list("XDG_CONFIG_DIRS", (base + "/desktop:" + base + "/general").c_str());
  // Neither folder holds the file yet, so the last one in the list is given; once "desktop" has
  // it, that one wins.
  EXPECT_EQ(ConfigurationFile(StoreScope::kMachine, "f"), base + "/general/kov/f");
  test::WriteTextFile(base + "/desktop/kov/f", "");
  EXPECT_EQ(ConfigurationFile(StoreScope::kMachine, "f"), base + "/desktop/kov/f");
}

}  // namespace
}  // namespace kov::pat
