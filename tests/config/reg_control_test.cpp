/*
 * Checks the table of control settings: its records, cursors, edits, loading, saving and the
 * instance shared by the process. Tests write registry text with Given, let a RegControl load it,
 * change the table and save. Results are read back through Stored, which loads a fresh table, so
 * they show what reached the store and not what the edited table remembers. Saving needs the write
 * rule lifted first, since the values lie in the machine's hive.
 */
#include "config/table/reg_control.h"

#include <sys/inotify.h>

#include <thread>
#include <tuple>

#include "config/interactive_dialogs.h"
#include "config/registry_fixture.h"
#include "host/api/file_descriptor.h"

namespace kov::pat {
namespace {

// No test here stores 99, so reading it back means that there is no value.
constexpr int kDefault = 99;

class ConfigTable : public RegistryFixture {
 protected:
  static std::string Section(const std::string& name) { return Heading("Controls\\" + name); }
  void Given(const std::string& text) const { test::WriteTextFile(registry_.MachineFile(), text); }
  static bool SectionExists(const std::wstring& name) {
    // An empty name asks for the Controls key itself.
    return Exists(L"K_KOV_HKEY_LOCAL_MACHINE_RUNTIME\\Controls\\" + name);
  }

  static int Stored(const wchar_t* section, const wchar_t* name) {
    // The argument true also loads undeclared sections and values, without which "Stray" could not
    // be seen.
    const RegControl table(true);
    return table.GetValue(table.FindSection(section), name, kDefault);
  }

  static std::pair<uint32_t, bool> FlagsAndModified(const RegControl& table, int section, const wchar_t* name) {
    // A missing key gives flags 0, which differs from a declared key without a value, whose flags
    // are 4.
    KeyRecord* key = nullptr;
    return table.FindKey(section, name, key) ? std::pair(key->Flags(), key->Modified()) : std::pair(0U, false);
  }
};

TEST(ConfigRecords, KeysAnswerForEachFlagAndSectionsCopyTheirFlagOnlyByAssignment) {
  struct Case {
    bool hasValue, marked, declared;
    uint32_t flags;
  };
  // The flags add up: 1 for a value, 2 for the mark that IsStringTyped reports, 4 for declared. A
  // declared key without value or mark thus has 4.
  for (const Case& c : {Case{true, true, true, 7}, Case{false, false, true, 4}, Case{true, false, false, 1},
                        Case{false, true, false, 2}}) {
    const KeyRecord key = c.hasValue ? KeyRecord(L"k", 7, c.marked, c.declared) : KeyRecord(L"k", c.marked, c.declared);
    EXPECT_EQ(key.Flags(), c.flags);
    EXPECT_EQ(std::tuple(key.HasValue(), key.IsStringTyped(), key.IsDeclared()),
              std::tuple(c.hasValue, c.marked, c.declared));
  }

  SectionRecord section;
  EXPECT_FALSE(section.RegistryKeyExisted());
  section.SetRegistryKeyExisted(true);
  // The copy constructor starts with the flag off, while the assignment below carries it over.
  // Code that copies sections has to choose between the two.
  EXPECT_FALSE(SectionRecord(section).RegistryKeyExisted());
  SectionRecord assigned;
  assigned = section;
  EXPECT_TRUE(assigned.RegistryKeyExisted());
  section.SetRegistryKeyExisted(false);
  EXPECT_FALSE(section.RegistryKeyExisted());
}

TEST_F(ConfigTable, TheDialogsAreOnUnlessTheMachineSaysZero) {
  EXPECT_TRUE(InteractiveDialogsEnabled());
  // Asking must not create a store.
  EXPECT_TRUE(std::filesystem::is_empty(registry_.Folder()));
  test::WriteTextFile(registry_.UserFile(), Section("General") + "UseInteractiveDialogs = dword:0\n");
  // A zero in the user's hive has no say.
  EXPECT_TRUE(InteractiveDialogsEnabled());
  registry_.SwitchDialogsOff();
  EXPECT_FALSE(InteractiveDialogsEnabled());
  Given(Section("Debug") + "Debug = string:\"\"\n" + Section("GENERAL") + "useinteractivedialogs = dword:0\n");
  EXPECT_FALSE(InteractiveDialogsEnabled());
  // Only a dword counts: neither the text "0" nor the untyped 0 further down switches the dialogs
  // off.
  Given(Section("General") + "UseInteractiveDialogs = string:\"0\"\n");
  EXPECT_TRUE(InteractiveDialogsEnabled());
  Given(Section("General") + "UseInteractiveDialogs = 0\n");
  EXPECT_TRUE(InteractiveDialogsEnabled());
  // The heading is spelt out because a remark follows its bracket, which the parser must accept.
  Given(
      "[Software\\Vantrel\\Vantrel Imaging Library\\Runtime\\Controls\\General]  # switch the dialogs off\n"
      "UseInteractiveDialogs = dword:0\n");
  EXPECT_FALSE(InteractiveDialogsEnabled());
}

TEST_F(ConfigTable, TheCursorsVisitEveryDeclaredKey) {
  RegControl table;
  table.DeclareAndLoad();
  std::vector<int> counts;
  int markedCount = 0;
  do {
    counts.push_back(0);
    do {
      WideString name;
      uint32_t value = 0;
      // The flags start out opposite to what is expected of declared and modified, so the call has
      // to fill them in even though it returns false for a key without a value.
      bool marked = false, declared = false, modified = true;
      EXPECT_FALSE(table.CurrentKeyInfo(name, value, marked, declared, modified));
      KeyRecord* first = nullptr;
      // Searching by name must lead to the very record under the cursor, which also fails if a
      // section declares a name twice.
      EXPECT_TRUE(table.FindKey(table.SectionCursorRef(), name, first) && first == table.CurrentKey() && declared &&
                  !modified);
      ++counts.back();
      markedCount += marked;
    } while (table.NextKey());
  } while (table.NextSection());

  // One count per declared section, in order of declaration; adding or removing a declared key
  // changes them.
  EXPECT_EQ(counts, (std::vector{21, 56, 77, 251, 10, 11, 11, 11, 11, 23, 10, 6, 23, 1, 57, 16, 5, 6, 12, 26, 3}));
  EXPECT_EQ(markedCount, 19);
  // A step that fails leaves the cursors where they were, on the last key of the last section.
  EXPECT_STREQ(table.CurrentSectionName().Data(), L"KOVDig");
  EXPECT_STREQ(table.CurrentKey()->Name().Data(), L"WindowsTimePeriod");
  table.ResetSectionCursor();
  // Neither call touches the key cursor: it still holds 2 from the last section, which has three
  // keys. NextSection, by contrast, begins at the first key, as the loop above relies on.
  EXPECT_TRUE(table.AdvanceSection() && table.KeyCursorRef() == 2);
  table.ResetKeyCursor();
  EXPECT_EQ(table.CurrentKey(), table.KeyAt(kSectionDebug, 0));
  EXPECT_EQ(table.FindSection(L"general"), kSectionGeneral);
  EXPECT_TRUE(table.IsDeclared(kSectionDebug, L"tracecategories_15") && !table.IsDirty());
}

TEST_F(ConfigTable, IndexesAndCursorsThatPointAtNothingAreHarmless) {
  RegControl table;
  WideString name;
  // With 21 declared sections the last valid index is 20, so 21 is the first one past the end.
  for (const int section : {-1, 21, INT32_MAX}) {
    // The pointer starts out set, so that the failing GetSectionRecord has to clear it; the chain
    // tests it right after that call.
    SectionRecord* record = table.SectionAt(0);
    table.SetSectionCursor(section);
    EXPECT_FALSE(table.DeclareKey(section, L"k", false) || table.SetSectionName(section, L"s") ||
                 table.RemoveSection(section) || table.SetOrAddValue(section, L"k", 1, true) ||
                 table.GetSectionName(section, name) || table.GetSectionRecord(section, record) || record ||
                 table.CurrentKey() || table.NextKey() || RegControl::IsValidSectionIndex(section));
    EXPECT_TRUE(table.GetSection(section).IsEmpty());
  }
  int empty = 0;
  // The empty key name is refused, yet the section is created and its index returned. This is how
  // a section without keys comes about.
  EXPECT_FALSE(table.AddKey(L"Empty", L"", 1, empty, true));
  table.SetSectionCursor(empty);
  EXPECT_TRUE(table.CurrentSection() && !table.NextKey() && !table.CurrentKey());

  table.Clear();
  uint32_t index = 0;
  EXPECT_FALSE(table.NextSection() || table.CurrentSection() || table.FindSectionIndex(L"General", index));
  EXPECT_EQ(index, 0xFFFFFFFF);
}

TEST_F(ConfigTable, SetsAddsAndClearsValues) {
  RegControl table;
  // Setting an unknown key and clearing one without a value both fail and leave the table clean.
  EXPECT_FALSE(table.SetValue(kSectionGpu, L"New", 1, true) || table.ClearValue(kSectionGpu, L"Processing") ||
               table.IsDirty());
  EXPECT_TRUE(table.SetOrAddValue(kSectionGpu, L"New", 1, false));
  EXPECT_EQ(FlagsAndModified(table, kSectionGpu, L"new"), std::pair(3U, false));
  // False means that the key was there already, not that the value was refused: the new value is
  // stored and, despite the last argument, marked as modified.
  EXPECT_FALSE(table.SetOrAddValue(kSectionGpu, L"NEW", 0xFFFFFFFF, false));
  EXPECT_EQ(FlagsAndModified(table, kSectionGpu, L"new"), std::pair(3U, true));
  // The 32-bit value 0xFFFFFFFF is widened with its sign, hence -1.
  EXPECT_EQ(table.GetValue(kSectionGpu, L"New", int64_t{kDefault}), -1);

  EXPECT_TRUE(table.SetValue(kSectionDebug, L"OpenMsgDrvLog", 1, false));
  EXPECT_FALSE(table.HasValue(kSection1394, L"OpenMsgDrvLog"));
  EXPECT_TRUE(table.ClearValue(kSectionDebug, L"OpenMsgDrvLog"));
  // The declaration outlives the value, and the modified mark lets the next save delete the stored
  // one.
  EXPECT_EQ(FlagsAndModified(table, kSectionDebug, L"OpenMsgDrvLog"), std::pair(4U, true));

  int section = 0;
  // A section name becomes one registry key, so it may be neither empty nor a path nor a parent
  // step.
  for (const wchar_t* name : {L"..", L"a\\b", L""}) {
    EXPECT_FALSE(table.AddKey(name, L"k", 1, section, true) || table.SetSectionName(0, name));
  }
  EXPECT_TRUE(table.RemoveSection(kSectionGpu) && table.AddKey(L"gpu", L"k", 1, section, true));
  // The removed section is not revived: the key lands in a new section after the declared ones,
  // and the name still counts as inactive.
  EXPECT_EQ(section, kDeclaredSectionCount);
  EXPECT_FALSE(table.IsSectionActive(L"GPU"));
  // Copying drops the removed mark as well.
  EXPECT_FALSE(SectionRecord(*table.SectionAt(kSectionGpu)).removed);
}

TEST_F(ConfigTable, TheTwoLoadsTakeDifferentValuesAndLeaveDifferentMarks) {
  Given(Section("Debug") + "ShowRegControlAssert = dword:0\nExtra = dword:5\n" + Section("Own") +
        "A = dword:1\nB = dword:2\n");
  RegControl declared;
  // The default load takes declared keys only, so "Extra" is not there.
  EXPECT_FALSE(declared.ShowAssert() || declared.IsDirty() || declared.KeyExists(kSectionDebug, L"Extra"));
  EXPECT_EQ(declared.SectionCount(), kDeclaredSectionCount);

  RegControl all(true);
  EXPECT_TRUE(all.Reload() && all.IsDirty() && !all.ShowAssert());
  // 5 is a value on a declared key, while the undeclared "Extra" gets 3.
  EXPECT_EQ(FlagsAndModified(all, kSectionDebug, L"ShowRegControlAssert"), std::pair(5U, false));
  EXPECT_EQ(FlagsAndModified(all, kSectionDebug, L"Extra"), std::pair(3U, false));
  EXPECT_EQ(all.SectionCount(), kDeclaredSectionCount + 1);
  // Loading marks this key of an undeclared section as modified, which is why the table is dirty
  // before any edit.
  EXPECT_EQ(FlagsAndModified(all, kDeclaredSectionCount, L"B"), std::pair(3U, true));

  Given(Section("MP") + "SetNbCores = qword:1\nUseMP = dword:7\n");
  for (RegControl* table : {&declared, &all}) {
    // A qword in place of a dword makes the reload report failure, but the rest is still taken and
    // values gone from the store are dropped.
    EXPECT_FALSE(table->Reload());
    EXPECT_FALSE(table->HasValue(kSectionMp, L"SetNbCores") || table->HasValue(kSectionDebug, L"ShowRegControlAssert"));
    EXPECT_EQ(table->GetValue(kSectionMp, L"UseMP", kDefault), 7);
  }
}

TEST_F(ConfigTable, SavesOnlyWhatIsModified) {
  RegistryKey::EnableWriteAnyRoot();
  RegControl table;
  EXPECT_TRUE(table.SaveModified() && std::filesystem::is_empty(registry_.Folder()));
  table.SetValue(kSectionMp, L"UseMP", 1, true);
  table.SetValue(kSectionMp, L"CoreSharing", 2, true);
  // The last argument false leaves the key unmarked, so the save passes it over and GPU is not
  // created.
  table.SetValue(kSectionGpu, L"Processing", 3, false);
  EXPECT_TRUE(table.SaveModified() && !table.IsDirty());
  EXPECT_EQ(Stored(L"MP", L"UseMP"), 1);
  EXPECT_FALSE(SectionExists(L"GPU"));

  table.ClearValue(kSectionMp, L"UseMP");
  EXPECT_TRUE(table.SaveModified());
  EXPECT_EQ(Stored(L"MP", L"UseMP"), kDefault);
  EXPECT_EQ(Stored(L"MP", L"CoreSharing"), 2);

  EXPECT_TRUE(RegControl::DeleteRegistrySections());
  // The sections go, but the key that held them stays.
  EXPECT_TRUE(SectionExists(L"") && !SectionExists(L"MP"));
}

// The system tells of every file that is renamed within the folder, which is how the store is replaced.
int RenamesIn(const FileDescriptor& watch) {
  int renames = 0;
  alignas(inotify_event) char events[1 << 16];
  // The descriptor must be non-blocking: once the events are used up, read returns -1 and ends the
  // loop instead of waiting.
  for (ssize_t size = 0; (size = read(watch.Get(), events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(sizeof(inotify_event))) {
      // Each event is a header followed by len bytes of name. The body skips the name and the loop
      // step the header: with a 16-byte header and a len of 16, the next event starts at 32.
      at += reinterpret_cast<const inotify_event*>(events + at)->len;
      ++renames;
    }
  }
  return renames;
}

TEST_F(ConfigTable, ASaveRewritesTheStoreOnce) {
  RegistryKey::EnableWriteAnyRoot();
  Given(Section("MP") + "Stray = dword:1\n");
  RegControl table;
  for (int section = 0; section < table.SectionCount(); ++section) {
    for (const KeyRecord* key : table.SectionAt(section)->keys) table.SetValue(section, key->Name(), 7, true);
  }
  table.ClearValue(kSectionMp, L"UseMP");
  table.RemoveSection(kSectionGpu);

  const FileDescriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  // The watch asks for the old name only, so that one rename gives one event.
  ASSERT_GE(inotify_add_watch(watch.Get(), registry_.Folder().c_str(), IN_MOVED_FROM), 0);
  ASSERT_TRUE(table.SaveModified());
  // However many values change, they must reach the store in a single replacement.
  EXPECT_EQ(RenamesIn(watch), 1);
  EXPECT_EQ(Stored(L"Display", L"NoDib"), 7);
  // The table never loaded this undeclared value, and the save must leave it alone.
  EXPECT_EQ(Stored(L"MP", L"Stray"), 1);
  EXPECT_EQ(Stored(L"MP", L"UseMP"), kDefault);
}

TEST_F(ConfigTable, ARemovedSectionIsDeletedBeforeLaterValuesAreWritten) {
  RegistryKey::EnableWriteAnyRoot();
  Given(Section("GPU\\Sub") + Section("MP") + "UseMP = dword:1\nStray = dword:1\n");
  RegControl table;
  EXPECT_TRUE(table.RemoveSection(kSectionGpu) && table.SaveModified());
  EXPECT_FALSE(SectionExists(L"GPU"));

  // Setting a value revives the removed section. The save must delete the old key first: in the
  // other order CoreSharing would vanish, and without the deletion UseMP and Stray would survive.
  EXPECT_TRUE(table.RemoveSection(kSectionMp) && table.SetValue(kSectionMp, L"CoreSharing", 2, true) &&
              table.SaveModified());
  EXPECT_TRUE(table.IsSectionActive(L"MP"));
  EXPECT_EQ(Stored(L"MP", L"CoreSharing"), 2);
  EXPECT_EQ(Stored(L"MP", L"UseMP"), kDefault);
  EXPECT_EQ(Stored(L"MP", L"Stray"), kDefault);
}

TEST_F(ConfigTable, AFailedSaveSaysSoAndStaysDirty) {
  RegControl table;
  table.SetValue(kSectionMp, L"UseMP", 1, true);
  EXPECT_FALSE(table.SaveModified()) << "the write rule forbids it";

  RegistryKey::EnableWriteAnyRoot();
  Given(Section("GPU") + std::string(2000, 'x') + " = dword:1\n");
  table.RemoveSection(kSectionGpu);
  EXPECT_FALSE(table.SaveModified()) << "the section cannot be listed, hence not deleted";

  std::filesystem::remove(registry_.MachineFile());
  std::filesystem::create_directory(registry_.MachineFile());
  // A directory stands where the file should be, so reading it fails.
  EXPECT_FALSE(table.SaveModified() || RegControl::DeleteRegistrySections()) << "the hive cannot be read";

  std::filesystem::remove(registry_.MachineFile());
  // The failed saves kept their marks, so this one still writes UseMP. IsDirty has to be asked
  // first, because a successful save clears it.
  EXPECT_TRUE(table.IsDirty() && table.SaveModified());
  EXPECT_EQ(Stored(L"MP", L"UseMP"), 1);
}

TEST_F(ConfigTable, ThreadsShareOneProcessWideTable) {
  Given(Section("Own") + "A = dword:1\n");
  RegControl* seen[4] = {};
  std::vector<std::thread> threads;
  for (RegControl*& table : seen) {
    // The capture refers to the array element, not to the loop variable, so each thread fills its
    // own slot.
    threads.emplace_back([&table] {
      RegControl::Instance(false);
      table = RegControl::ProcessInstance();
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The table exists already, so asking for everything does not load it again, and "Own" stays
  // unknown.
  RegControl::Instance(true);
  for (const RegControl* table : seen) ASSERT_EQ(table, RegControl::ProcessInstance());
  EXPECT_FALSE(seen[0]->IsSectionActive(L"Own"));

  RegControl* installed = RegControl::CreateInstanceFromBlob({}, true, true);
  EXPECT_TRUE(installed == RegControl::ProcessInstance() && !installed->IsSectionActive(L"Own"));
  RegControl::FreeInstance();
  // Freeing twice is allowed, and no table is left for the next test.
  RegControl::FreeInstance();
  EXPECT_EQ(RegControl::ProcessInstance(), nullptr);
}

}  // namespace
}  // namespace kov::pat
