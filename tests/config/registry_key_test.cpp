/*
 * Checks RegistryKey against a store kept as text files: opening and moving, typed values, the
 * write rule, deletion, listing and copying. Most tests lay out the user's hive as text, act
 * through a key and then compare the file or read it through a second key. The object's own place
 * matters as much as the store, since a failed call may close the key, reset its path or leave it
 * as it was. Several tests replace the file while a key is open.
 */
#include "config/registry_fixture.h"

namespace kov::pat {
namespace {

using enum IfMissing;

std::wstring User(const wchar_t* path) { return std::wstring(L"HKEY_CURRENT_USER\\") + path; }

class RegistryKeys : public RegistryFixture {
 protected:
  void GivenUserFile(std::string_view text) const { test::WriteTextFile(registry_.UserFile(), text); }
};

TEST_F(RegistryKeys, RootsLeadToTheirBasePaths) {
  const std::wstring machine = L"HKEY_LOCAL_MACHINE\\Software\\";
  const std::wstring user = User(L"Software\\");
  const std::wstring library = L"Vantrel\\Vantrel Imaging Library\\";
  const struct {
    const wchar_t* name;
    std::wstring path;
    // In RTX mode the user's roots move as well, below the machine's hive.
    std::wstring rtxPath;
  } roots[] = {
      {L"k_kov_hkey_local_machine_runtime", machine + library + L"Runtime\\",
       machine + library + L"RTX\\Vantrel Imaging Library\\Runtime\\"},
      {L"K_KOV_HKEY_CURRENT_USER_RUNTIME", user + library + L"Runtime\\",
       machine + library + L"RTXUser\\Vantrel Imaging Library\\Runtime\\"},
      {L"K_KOV_HKEY_LOCAL_MACHINE_DEVELOPMENT", machine + library + L"Development\\",
       machine + library + L"RTX\\Vantrel Imaging Library\\Development\\"},
      {L"K_KOV_HKEY_CURRENT_USER_DEVELOPMENT", user + library + L"Development\\",
       machine + library + L"RTXUser\\Vantrel Imaging Library\\Development\\"},
      {L"K_KOV_HKEY_LOCAL_MACHINE_IMAGING_BOARD", machine + L"Vantrel\\Imaging Board\\",
       machine + library + L"RTX\\Imaging Board\\"},
      {nullptr, user + L"Vantrel\\Imaging Board\\", machine + library + L"RTXUser\\Imaging Board\\"},
      {L"K_KOV_HKEY_COMMON_TOOLS_FOLDER", machine + L"Wow6432Node\\Vantrel\\Vantrel Imaging Tools\\",
       machine + L"Wow6432Node\\" + library + L"RTX\\Vantrel Imaging Tools\\"},
      {L"K_KOV_HKEY_LOCAL_MACHINE_ROOT", machine + library, machine + library + L"RTX\\Vantrel Imaging Library\\"},
  };
  for (const bool rtxMode : {false, true}) {
    // A key takes over the mode when it is set up, so the switch must come before the key is made.
    RegistryKey::SetDefaultRtxMode(rtxMode);
    int id = 0;
    for (const auto& root : roots) {
      const std::wstring expected = (rtxMode ? root.rtxPath : root.path) + L"Sub";
      RegistryKey key;
      // The position in the table gives the root id, counted from 1, so the rows must keep the
      // order of the ids. The trailing backslash does not appear in the full path.
      ASSERT_TRUE(key.SetRoot(static_cast<RegistryRootId>(++id), L"Sub\\", kCreate));
      EXPECT_EQ(key.GetFullPath().Data(), expected);
      // The sixth root has no name here and is reached by its plain path instead.
      EXPECT_TRUE(key.ParsePath(root.name != nullptr ? root.name + std::wstring(L"\\Sub") : expected, kFail));
      EXPECT_EQ(key.GetFullPath().Data(), expected);
    }
  }
}

TEST_F(RegistryKeys, AFailedOpeningLeavesTheObjectReset) {
  RegistryKey key(L"hkey_users", kFail);
  EXPECT_STREQ(key.GetRootName().Data(), L"HKEY_USERS");
  // The table above has eight roots, so 9 is the first id without one.
  EXPECT_FALSE(key.SetRoot(static_cast<RegistryRootId>(9), L"", kCreate));
  // In turn: an unknown root, no text, no root before the backslash, and a parent step, which is
  // refused even when creating.
  for (const wchar_t* path : {L"NOWHERE\\a", L"", L"\\a", L"HKEY_USERS\\a\\.."})
    EXPECT_FALSE(key.ParsePath(path, kCreate));
  EXPECT_FALSE(key.ParsePath(User(L"missing"), kFail));
  EXPECT_TRUE(key.GetFullPath().IsEmpty());
  EXPECT_FALSE(key.Close() || key.Flush() || key.Create(L"a") || key.SubKeyExists(L""));
  // Clearing succeeds on an object that is already reset, unlike closing.
  EXPECT_TRUE(key.Clear());
}

TEST_F(RegistryKeys, OpeningAndClosingKeepThePlaceOnlyOnRequest) {
  GivenUserFile("[a]\n");
  RegistryKey key(User(L"a"), kFail);
  // The refusal leaves the open key alone, even though a reset was asked for.
  EXPECT_FALSE(key.Open(kFail, KeyAccess::kRead, KeyState::kReset)) << "a key is open already";
  EXPECT_TRUE(key.IsOpen() && key.Close(KeyState::kKeep));
  // The second close fails for want of an open key, but the path is kept.
  EXPECT_FALSE(key.IsOpen() || key.Close(KeyState::kKeep));
  EXPECT_EQ(key.GetFullPath().Data(), User(L"a"));

  GivenUserFile("");
  // The key is gone from the store. Because the path is kept on failure, the next call can create
  // the key at the same place.
  EXPECT_FALSE(key.Open(kFail, KeyAccess::kWrite, KeyState::kKeep));
  EXPECT_EQ(key.GetFullPath().Data(), User(L"a"));
  EXPECT_TRUE(key.Open(kCreate, KeyAccess::kRead, KeyState::kKeep) && Exists(User(L"a")));
  EXPECT_TRUE(key.Close(KeyState::kReset) && key.GetFullPath().IsEmpty());
  EXPECT_FALSE(key.Open(kFail, KeyAccess::kRead, KeyState::kReset) || key.IsOpen());
}

TEST_F(RegistryKeys, MovesRelatively) {
  GivenUserFile("[a\\b\\c]\n[a\\d]\n[e]\n");
  const struct {
    const wchar_t* expression;
    bool moves;
    const wchar_t* path;
  } cases[] = {
      {L"c\\", true, L"a\\b\\c"},  {L"..", true, L"a"},
      {L"..\\d", true, L"a\\d"},   {L"..\\..", true, L""},
      {L"\\e", true, L"e"},        {L"\\", true, L""},
      {L"..\\..\\..", false, L""}, {L"", false, L""},
      {L"x", false, L"a\\b\\x"},   {L"c\\..", false, L"a\\b\\c\\.."},
  };
  // Each step starts afresh at a\b. Leading parent steps are followed, up to the hive's root,
  // whose path is empty; one more fails. A missing key leaves its path behind without being open,
  // as "x" does, and ".." after a name is not resolved.
  for (const auto& step : cases) {
    RegistryKey key(User(L"a\\b"), kFail);
    EXPECT_EQ(key.OpenRelative(step.expression), step.moves) << step.expression;
    EXPECT_EQ(key.IsOpen(), step.moves);
    EXPECT_STREQ(key.GetPath().Data(), step.path);
  }
}

TEST_F(RegistryKeys, WritesAndReadsEachTypeWithoutConverting) {
  RegistryKey key(User(L"k"), kCreate);
  const uint8_t bytes[] = {1, 2, 3, 4};
  // A dword keeps the low 32 bits: 0x7FFFFFFFE becomes 0xFFFFFFFE, which is 4294967294. The last
  // write stores two bytes under the dword type, which the file can show only as raw(4).
  ASSERT_TRUE(key.WriteDword(L"d", 0x7FFFFFFFE) && key.WriteQword(L"q", int64_t{-2}) && key.WriteString(L"s", L"x") &&
              key.WriteExpandString(L"e", L"%HOME%") && key.WriteBinary(L"b", bytes) &&
              key.WriteValue(L"short", RegistryValueType::kDword, std::span(bytes, 2)));
  EXPECT_FALSE(key.WriteValue(L"m", RegistryValueType::kMultiString, bytes));
  EXPECT_EQ(test::ReadTextFile(registry_.UserFile()),
            "[k]\nd = dword:4294967294\nq = qword:18446744073709551614\ns = string:\"x\"\ne = expand:\"%HOME%\"\n"
            "b = binary:01 02 03 04\nshort = raw(4):01 02\n");
  // The text was in the file before this flush, so the dirty mark does not mean that writes are
  // held back.
  EXPECT_TRUE(key.IsDirty() && key.Flush() && !key.IsDirty());
  EXPECT_EQ(key.GetValueCount(), 6U);

  int32_t narrow = 0;
  int64_t wide = 0;
  uint64_t unsignedWide = 0;
  EXPECT_TRUE(key.ReadDword(L"D", narrow) && key.ReadDword(L"d", wide) && key.ReadDword(L"d", unsignedWide));
  // The type of the variable decides the widening: the same 0xFFFFFFFE is -2 in a signed one and
  // stays 4294967294 in an unsigned one.
  EXPECT_EQ(std::tuple(narrow, wide, unsignedWide), std::tuple(-2, -2, 0xFFFFFFFEU));
  // Neither type nor size is converted: four binary bytes are no dword, nor are two bytes of dword
  // type.
  EXPECT_FALSE(key.ReadDword(L"b", wide) || key.ReadDword(L"short", wide) || key.ReadQword(L"d", wide));
  EXPECT_TRUE(key.ReadQword(L"q", unsignedWide) && unsignedWide == ~uint64_t{1});
  EXPECT_EQ(TextOf(User(L"k"), L"e"), L"%HOME%");
  EXPECT_EQ(TextOf(User(L"k"), L"d"), L"(none)");

  uint8_t room[4] = {};
  int64_t size = 3;
  EXPECT_FALSE(key.ReadBinary(L"b", room, size));
  // A buffer that is too small stays untouched, but the size now tells what is needed, which the
  // next call uses.
  EXPECT_TRUE(size == 4 && room[0] == 0);
  EXPECT_TRUE(key.ReadBinary(L"b", room, size) && room[3] == 4);
  size = 100;
  EXPECT_FALSE(key.ReadBinary(L"missing", room, size));
  // The claimed 100 is cut to the room there really is.
  EXPECT_EQ(size, 4);
}

TEST_F(RegistryKeys, OnlyAHandleLevelBinaryQueryIsTraced) {
  GivenUserFile("b = binary:01 02\nm = multi:\"a\"\n");
  const RegistryHandle root = RegistryHandle::Open(Hive::kCurrentUser, L"", kKeyRead).value();
  uint8_t room[8] = {};
  int64_t size = 1;
  bool moreData = false;
  RegistryValueType type = RegistryValueType::kBinary;

  testing::internal::CaptureStdout();
  EXPECT_FALSE(RegistryKey::QueryValueOf(root, L"b", type, room, size, moreData));
  // The first call offers one byte for two. It sets the size to 2, with which the second call
  // succeeds.
  EXPECT_TRUE(moreData && size == 2);
  EXPECT_TRUE(RegistryKey::QueryValueOf(root, L"b", type, room, size, moreData) && !moreData && room[1] == 2);
  EXPECT_TRUE(RegistryKey(User(L""), kFail).ReadBinary(L"b", room, size));
  EXPECT_TRUE(RegistryKey::QueryValueTypeOf(root, L"m", type) && type == RegistryValueType::kMultiString);
  size = sizeof room;
  // A multi-string cannot be queried this way; the type is reset to unknown and nothing is traced.
  EXPECT_FALSE(RegistryKey::QueryValueOf(root, L"m", type, room, size, moreData));
  EXPECT_EQ(type, RegistryValueType::kUnknown);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Read value: b, type is 3, retval 234\nRead value: b, type is 3, retval 0\n");
}

TEST_F(RegistryKeys, TheWriteRuleGuardsOnlyTheMachinesValues) {
  RegistryKey key(L"HKEY_LOCAL_MACHINE\\k", kCreate);
  EXPECT_FALSE(key.WriteDword(L"v", 1));
  RegistryKey::EnableWriteAnyRoot();
  EXPECT_TRUE(key.WriteDword(L"v", 1));
  RegistryKey::DisableWriteAnyRoot();
  // Deleting a value and creating or deleting keys are not guarded, so they work with the rule
  // back in force.
  EXPECT_TRUE(key.DeleteValue(L"v") && key.Create(L"sub\\\\") && key.DeleteKey(L"sub"));

  RegistryKey::SetDefaultRtxMode(true);
  // The key was set up before the switch and keeps its old mode until Init takes over the new one,
  // under which the write is allowed.
  EXPECT_FALSE(key.WriteDword(L"v", 1));
  key.Init();
  EXPECT_TRUE(key.ParsePath(L"HKEY_LOCAL_MACHINE\\k", kFail) && key.WriteDword(L"v", 1));
}

TEST_F(RegistryKeys, DeletesTreesAndStaysWhereItWas) {
  GivenUserFile("[top\\a\\b]\nv = dword:1\n[top\\a\\b\\c\\d]\nv = dword:1\n[top\\a\\e\\f]\n[top\\g]\n");
  RegistryKey key(User(L"top"), kFail);
  EXPECT_TRUE(key.DeleteTree(L"a\\b"));
  EXPECT_STREQ(key.GetPath().Data(), L"top");
  // DeleteTree empties the key it names but leaves the key itself, whereas DeleteKey below takes
  // the key along with its sub keys.
  const RegistryKey emptied(User(L"top\\a\\b"), kFail);
  EXPECT_TRUE(emptied.IsOpen() && emptied.GetValueCount() == 0 && emptied.GetSubKeyCount() == 0);

  EXPECT_TRUE(key.DeleteKey(L"a\\e\\"));
  EXPECT_TRUE(key.SubKeyExists(L"a") && !key.SubKeyExists(L"a\\e"));
  EXPECT_TRUE(key.DeleteKey(L"A"));
  EXPECT_EQ(key.GetSubKeyCount(), 1U);
  EXPECT_FALSE(key.DeleteKey(L"missing"));
  // Failing to find the key to delete resets the object, so it must be opened again before further
  // use.
  EXPECT_FALSE(key.IsOpen());
}

TEST_F(RegistryKeys, NamesToCreateOrDeleteCannotLeadUpwards) {
  constexpr std::string_view kFile = "[top]\nv = dword:1\n[top\\a\\b]\n[top\\c]\n";
  GivenUserFile(kFile);
  RegistryKey key(User(L"top\\a"), kFail);
  for (const wchar_t* name : {L"..", L"\\", L"\\top", L"..\\c", L"b\\.."}) {
    EXPECT_FALSE(key.DeleteTree(name) || key.DeleteKey(name) || key.Create(name)) << name;
    // A name refused for its form leaves the key open, unlike a missing one.
    EXPECT_TRUE(key.IsOpen());
  }
  EXPECT_EQ(test::ReadTextFile(registry_.UserFile()), kFile);
}

TEST_F(RegistryKeys, AListingThatCannotBeCompletedFails) {
  RegistryKey key(User(L"k"), kCreate);
  // The name of 1024 characters can be written but is too long to be listed.
  ASSERT_TRUE(key.WriteDword(std::wstring(1024, L'x'), 1) && key.WriteDword(L"short", 1));
  WideStringList names;
  EXPECT_FALSE(key.EnumValues(names));
  // The names that could be read are still handed over, so the result alone tells that the list is
  // incomplete.
  EXPECT_EQ(names, WideStringList{L"short"});

  // Emptying the file removes the key from under the open object.
  GivenUserFile("");
  EXPECT_FALSE(key.EnumValues(names) || key.EnumSubKeys(names) || key.Flush());
}

TEST_F(RegistryKeys, CopiesValuesAndReportsThoseItCouldNot) {
  const std::string source =
      "[from]\nd = dword:1\nq = qword:2\ne = expand:\"%X%\"\nm = multi:\"a\"\nu = raw(99):\nb = binary:03\n";
  GivenUserFile(source);
  RegistryKey key(User(L"from"), kFail);
  // The multi-string and the value of type 99 are passed over without counting as failures; the
  // expand string arrives as a plain string with its text unexpanded.
  EXPECT_TRUE(key.CopyValuesTo(User(L"to")));
  EXPECT_EQ(test::ReadTextFile(registry_.UserFile()),
            source + "\n[to]\nd = dword:1\nq = qword:2\ne = string:\"%X%\"\nb = binary:03\n");

  GivenUserFile("[from\\a]\nbad = raw(4):01\ns = string:\"a\"\n[from\\b]\ns = string:\"b\"\n");
  // One byte is no valid dword, so "bad" cannot be copied. The copy carries on with the remaining
  // values and keys and reports the failure at the end.
  EXPECT_FALSE(key.CopyTree(User(L"to"), L""));
  EXPECT_EQ(TextOf(User(L"to\\a"), L"s") + TextOf(User(L"to\\b"), L"s"), L"ab");
  EXPECT_FALSE(key.CopyTree(L"HKEY_LOCAL_MACHINE\\to", L""));
  // The write rule stops the values but not the keys, so an empty tree is left behind.
  EXPECT_TRUE(Exists(L"HKEY_LOCAL_MACHINE\\to\\b"));
}

TEST_F(RegistryKeys, CopiesATreeIntoItselfOnceHoweverThePathsAreSpelt) {
  const std::wstring root = L"K_KOV_HKEY_CURRENT_USER_RUNTIME\\";
  // "Backup2" and "Skip2" merely begin like the target and the excluded key. Comparing paths by
  // prefix instead of by whole parts would lose them.
  GivenUserFile(Heading("t\\Backup2") + "s = string:\"x\"\n" + Heading("t\\Skip\\Deep") + Heading("t\\Skip2"));
  RegistryKey key(root + L"t", kFail);
  // The target lies inside the source, so the copy must leave out the target itself or it would go
  // on into its own result.
  EXPECT_TRUE(key.CopyTree(root + L"T\\BACKUP\\", root + L"t\\skip"));
  WideStringList copied;
  EXPECT_TRUE(RegistryKey(root + L"t\\Backup", kFail).EnumSubKeys(copied));
  EXPECT_EQ(copied, (WideStringList{L"Backup2", L"Skip2"}));

  // Copying upwards into the parent is allowed too.
  EXPECT_TRUE(key.OpenRelative(L"Backup2") && key.CopyTree(root + L"t", L""));
  EXPECT_EQ(TextOf(root + L"t", L"s"), L"x");
}

}  // namespace
}  // namespace kov::pat
