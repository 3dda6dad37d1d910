/*
 * Checks file-name conversion, tree removal, the wildcard finder and the lookup of special folders
 * against real files. The Folders fixture joins a temporary folder to the scratch registry of its
 * base class, so a test can lay out files and registry text side by side. Its helpers turn short
 * relative names into wide absolute paths, call the code under test and check what must hold on
 * each call. The path filter of the removal is tested apart from the removal, on strings alone.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstring>
#include <set>

#include "config/folders/directory_removal.h"
#include "config/folders/file_finder.h"
#include "config/folders/native_path.h"
#include "config/folders/special_folders.h"
#include "config/registry_fixture.h"
#include "support/child_process.h"

namespace kov::pat {
namespace {

namespace fs = std::filesystem;
using test::VariableScope;
using test::WriteTextFile;

// Never hand these paths to the removal itself: if it were wrong, it would empty the machine that runs the test.
// A file name of any bytes goes through wide text and back unchanged, and only a name that came from bytes so does.
TEST(NativePath, KeepsTheBytesOfNamesThatAreNoUtf8) {
  const struct {
    std::string bytes;
    std::wstring shown;
  } names[] = {
      {"caf\xC3\xA9", L"caf\u00E9"},                      // UTF-8, which stays as it was
      {"caf\xE9", L"caf\uFFFD"},                          // Latin-1
      {"\xFF\xFE", L"\uFFFD\uFFFD"},                      // bytes that begin no character
      {"a\xC3", L"a\uFFFD"},                              // a character cut short at the end
      {"\xC3(", L"\uFFFD("},                              // and in the middle
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // an overlong slash
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& [bytes, shown] : names) {
    // Each undecodable byte becomes one wide character of its own, so the three bytes of the
    // surrogate are shown as three U+FFFD. Only the shown form loses the bytes; the wide form
    // still leads back to them.
    const std::wstring wide = DecodeFileName(bytes);
    EXPECT_EQ(EncodeFileName(wide), bytes) << bytes;
    EXPECT_EQ(NativePath(wide), bytes) << bytes;
    EXPECT_EQ(ShownFileName(wide), shown) << bytes;
  }
  // Escaped bytes that together spell a character would name another file than the one they came from.
  const std::wstring spelled = {static_cast<wchar_t>(kEscapedByteBase + 0xC3),
                                static_cast<wchar_t>(kEscapedByteBase + 0xA9)};
  // C3 A9 is the UTF-8 form of é, which decoding turns into U+00E9, so this escaped pair cannot
  // come from a real name. The empty result marks the refusal.
  EXPECT_EQ(NativePath(spelled), "");
  // Other halves of surrogate pairs stand for no byte.
  EXPECT_EQ(NativePath(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
  // 0x41 is ASCII and decodes as itself, so an escape for it has no source.
  EXPECT_EQ(NativePath(std::wstring(1, static_cast<wchar_t>(kEscapedByteBase + 0x41))), "");
}

TEST(RemovableFolderPath, RefusesWhateverCouldBeTheRoot) {
  EXPECT_FALSE(RemovableFolderPath(nullptr));
  // "/tmp/.." reaches the root by a parent step, and the lone 0xD800 has no native form. An empty
  // conversion must count as a refusal too.
  for (const wchar_t* path :
       {L"", L"/", L"///", L"/.", L"/./", L"/..", L"/tmp/..", L"/tmp/../", L".", L"..", L"/a\xD800"}) {
    EXPECT_FALSE(RemovableFolderPath(path));
  }
  // Two dots inside a name are no parent step; trailing slashes are dropped.
  EXPECT_EQ(RemovableFolderPath(L"some/a..b//"), "some/a..b");
}

class Folders : public RegistryFixture {
 protected:
  // The name must be relative: joining an absolute path would discard the temporary folder. A
  // trailing slash survives the join.
  fs::path At(const char* name) const { return folder_.Path() / name; }
  std::wstring Wide(const char* name) const { return At(name).wstring(); }
  bool Remove(const char* name, uint8_t flag = 0) const { return RemoveDirectoryTreeEx(Wide(name).c_str(), flag); }

  std::set<std::wstring> Matches(const char* pattern) const {
    std::set<std::wstring> names;
    FileFinder finder;
    for (bool found = finder.FindFirst(Wide(pattern)); found; found = finder.FindNext()) {
      if (!finder.IsDotEntry()) names.insert(finder.GetFileName());
    }
    // A search that found something must end with "no more files", while a failed first search
    // must leave another error. A pattern that matches nothing but dot entries would therefore
    // fail here.
    EXPECT_EQ(IsNoMoreFilesError(), !names.empty());
    EXPECT_STREQ(finder.GetFullPath(), L"");
    return names;
  }

  static std::wstring Special(const wchar_t* name) {
    WideString folder(L"untouched");
    // The marker text shows whether the output was written: a failed lookup must leave it alone.
    const bool found = FindSpecialFolder(folder, name);
    EXPECT_EQ(found, folder != L"untouched");
    return folder.Data();
  }

  test::TemporaryFolder folder_;
};

TEST_F(Folders, RemovalTakesTheWholeTreeButNothingBehindALink) {
  for (const char* file : {"kept/file", "tree/a..b", "tree/.hidden", "tree/sub/deep/\xFF"})
    WriteTextFile(At(file), "x");
  fs::create_symlink(At("kept"), At("tree/sub/link"));
  fs::create_symlink(At("kept"), At("top-link"));

  // The trailing slash matters, since the system would resolve "top-link/" to the folder behind
  // the link.
  EXPECT_FALSE(Remove("top-link") || Remove("top-link/") || Remove("missing") || Remove("kept/file"));
  EXPECT_TRUE(RemoveDirectoryTree(Wide("tree/").c_str()));
  EXPECT_FALSE(fs::exists(At("tree")));
  // Looking through the link proves at once that the link and its target are still there.
  EXPECT_TRUE(fs::exists(At("top-link/file")));
}

// The mount lives in a mount namespace of a child process, so that nothing else ever sees it.
TEST_F(Folders, RemovalLeavesAFileSystemMountedInTheTreeAlone) {
  WriteTextFile(At("precious/important"), "x");
  WriteTextFile(At("doomed/inner/file"), "x");
  fs::create_directories(At("doomed/inner/mnt"));
  const fs::path report = At("report");
  test::ChildProcess child([&] {
    // Making the mounts private comes before the bind mount, which could otherwise spread to the
    // parent's namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(At("precious").c_str(), At("doomed/inner/mnt").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      WriteTextFile(report, std::string("skipped: no private mount namespace and bind mount here (") +
                                std::strerror(errno) + "); they need root, as in CI");
      return true;
    }
    FileFinder finder;
    // A bind mount within one file system keeps the device number, so comparing devices would not
    // reveal it.
    const bool seen = finder.FindFirst(Wide("doomed/inner/mnt")) && finder.IsDirectory() && finder.IsReparsePoint();
    const bool removed = Remove("doomed");
    // The findings travel through a file outside the doomed tree, because a failed expectation in
    // the child would not reach the parent's test.
    WriteTextFile(report, "seen as a mount " + std::to_string(seen) + ", removed " + std::to_string(removed) +
                              ", mount point kept " + std::to_string(fs::exists(At("doomed/inner/mnt/important"))));
    return true;
  });
  ASSERT_TRUE(child.Succeeded());
  const std::string outcome = test::ReadTextFile(report);
  if (outcome.starts_with("skipped")) GTEST_SKIP() << outcome;
  EXPECT_EQ(outcome, "seen as a mount 1, removed 0, mount point kept 1");
  EXPECT_TRUE(fs::exists(At("precious/important")));
}

TEST_F(Folders, RemovalTakesReadOnlyFilesOnlyOnRequest) {
  WriteTextFile(At("tree/sub/file"), "x");
  fs::permissions(At("tree/sub/file"), fs::perms::owner_read);
  // Both names share one inode and hence one mode, so changing the mode before deleting would show
  // on the twin.
  fs::create_hard_link(At("tree/sub/file"), At("twin"));
  EXPECT_FALSE(Remove("tree") || Remove("tree", 2));
  EXPECT_TRUE(Remove("tree", kResetAttributes));
  EXPECT_EQ(fs::status(At("twin")).permissions(), fs::perms::owner_read);
}

TEST_F(Folders, FinderMatchesWildcardsWithoutCase) {
  using Names = std::set<std::wstring>;
  for (const char* file : {"a.MOD", "a..b", "abab.mod", "[a]", "\xFF"}) WriteTextFile(At(file), "");
  // "*.*" also takes "[a]", which has no dot, but the name that is no UTF-8 is left out.
  EXPECT_EQ(Matches("*.*"), (Names{L"a.MOD", L"a..b", L"abab.mod", L"[a]"}));
  EXPECT_EQ(Matches("?.mod"), Names{L"a.MOD"});
  // The first star has to give up its match at the first "ab", which no dot follows, and try the
  // second; the last star matches nothing.
  EXPECT_EQ(Matches("*AB.m*d*"), Names{L"abab.mod"});
  EXPECT_EQ(Matches("[a]"), Names{L"[a]"});
  EXPECT_EQ(Matches("a"), Names{});
  EXPECT_EQ(Matches("missing/*"), Names{});
}

TEST_F(Folders, FinderDescribesAnEntry) {
  WriteTextFile(At("sub/.big"), "");
  // 5 GiB does not fit in 32 bits, so a truncated size would show.
  fs::resize_file(At("sub/.big"), uint64_t{5} << 30);
  fs::permissions(At("sub/.big"), fs::perms{0440});
  const timespec times[] = {{1000, 0}, {2000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, At("sub/.big").c_str(), times, 0), 0);
  fs::create_symlink("sub", At("link"));

  FileFinder finder;
  ASSERT_TRUE(finder.FindFirst(Wide("sub/*big")));
  EXPECT_EQ(finder.GetFileSize(), 5'368'709'120U);
  EXPECT_TRUE(finder.IsHidden() && finder.IsReadOnly() && !finder.IsDirectory() && !finder.IsReparsePoint());
  EXPECT_EQ(std::pair(finder.GetLastAccessTime(), finder.GetLastWriteTime()), std::pair(1000L, 2000L));
  // The system sets this time itself, so only a lower bound can be checked.
  EXPECT_GE(finder.GetCreationTime(), 2000);
  EXPECT_TRUE(finder.ClearReadOnly());
  EXPECT_EQ(fs::status(At("sub/.big")).permissions(), fs::perms{0640});

  // The trailing slashes are dropped, so the entry is the link itself, though IsDirectory answers
  // for its target.
  ASSERT_TRUE(finder.FindFirst(Wide("link//")));
  EXPECT_EQ(finder.GetFolder(), Wide(""));
  EXPECT_EQ(finder.GetFullPath(), Wide("link"));
  EXPECT_TRUE(finder.IsDirectory() && finder.IsReparsePoint() && !finder.IsHidden());
  // A failed search also clears what the earlier one had found.
  EXPECT_FALSE(finder.FindFirst(L"") || finder.IsDirectory() || finder.FindNext());
  // 116444736000000000 ticks of 100 ns lie between 1601 and 1970; the remaining 19999999 make
  // 1.9999999 seconds, cut to 1.
  EXPECT_EQ(FileFinder::FileTimeToUnixTime(116'444'736'019'999'999), 1);
}

TEST_F(Folders, SpecialFoldersComeFromTheFirstSourceThatHasOne) {
  const auto setting = [&](const char* name, const char* folder) {
    return Heading("Settings\\Debug") + name + " = string:\"" + At(folder).string() + "\"\n";
  };
  WriteTextFile(At("user/file"), "");
  WriteTextFile(At("machine/file"), "");
  const VariableScope noTrace("TRACEFOLDER", nullptr), noTemp("TEMP", nullptr), noPath("KOV_PATH64", nullptr);
  EXPECT_EQ(Special(L"TraceFolder"), L"untouched");

  const VariableScope temp("TEMP", "from the variable");
  WriteTextFile(registry_.MachineFile(), setting("TempFolder", "machine/"));
  WriteTextFile(registry_.UserFile(), Heading("Settings\\Debug") + "TempFolder = dword:1\n");
  // The user's dword is no text, so the machine's value counts, and the trace folder falls back on
  // the temporary one.
  EXPECT_EQ(Special(L"TRACEFOLDER"), Wide("machine/"));
  WriteTextFile(registry_.UserFile(), setting("TempFolder", "user"));
  EXPECT_EQ(Special(L"temp"), Wide("user"));
  WriteTextFile(registry_.UserFile(), setting("TempFolder", "user/file") + setting("TraceFolder", "user"));
  // The user's value names a file, so it is refused; the variable follows, not the machine's
  // folder, and its text need not exist as a folder.
  EXPECT_EQ(Special(L"Temp"), L"from the variable");
  EXPECT_EQ(Special(L"TRACEFOLDER"), Wide("user"));

  const VariableScope path("KOV_PATH", "32");
  EXPECT_EQ(Special(L"KOV_PATH"), L"32");
  const VariableScope path64("KOV_PATH64", "64");
  // Once KOV_PATH64 is set it wins for both names, hence "64" twice.
  EXPECT_EQ(Special(L"kov_path") + Special(L"KOV_PATH64"), L"6464");

  EXPECT_TRUE(FileExists(Wide("user/file")));
  EXPECT_FALSE(FileExists(Wide("user")) || FileExists(Wide("missing")) || FileExists(nullptr) || DirectoryExists(L""));
}

TEST_F(Folders, ADebugSettingMayLieInASubKey) {
  WriteTextFile(registry_.MachineFile(), Heading("Settings\\Debug\\A\\B") + "Size = qword:7\n");
  uint64_t size = 0;
  // The last part names the value and the parts before it the sub key, without regard to case.
  EXPECT_TRUE(ReadFolderFromRegistry(L"a\\b\\size", size) && size == 7);
}

}  // namespace
}  // namespace kov::pat
