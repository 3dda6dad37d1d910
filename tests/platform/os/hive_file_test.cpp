/*
 * Runs a HiveFile against a real file in a scratch folder and changes that file behind it: by
 * plain writes, by a rename, through a second HiveFile and from forked children. The fixture's
 * helpers go through Read and Update on one value of the root key, so a test can state the content
 * as a single number. The last two tests also use the lock at the path plus ".lock", and count on
 * their first SetValue to have left it there.
 */
#include "platform/os/hive_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/api/file_descriptor.h"
#include "host/api/file_turns.h"
#include "support/child_process.h"
#include "support/scratch_registry.h"

namespace kov::pat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Hive : public testing::Test {
 protected:
  // The number in the root's value "v", or -1.
  int64_t Value(HiveFile& file) const {
    const HiveText* text = file.Read();
    const StoredValue* value = text != nullptr ? text->FindValue(KeyPath(), L"v") : nullptr;
    return value != nullptr ? static_cast<int64_t>(DecodeNumber(value->data)) : -1;
  }

  static void SetValue(HiveFile& file, uint8_t number) {
    // ASSERT_TRUE needs a function that returns void, and a failure leaves this helper alone: the
    // calling test runs on.
    ASSERT_TRUE(file.Update([&](HiveText& text) {
      text.SetValue(KeyPath(), L"v", {StoredType::kDword, {number, 0, 0, 0}});
      return true;
    }));
  }

  // Members are built in this order, and each of the next two takes its value from the one before
  // it.
  const test::ScratchRegistry registry_{};
  const fs::path path_ = registry_.Folder() / "hive.conf";
  HiveFile file_{path_, KeyLifetime::kPersistent};
};

TEST_F(Hive, ReadsEveryChangeThatAnotherWriterMakes) {
  test::WriteTextFile(path_, "v = dword:1\n");
  EXPECT_EQ(Value(file_), 1);
  test::WriteTextFile(path_, "v = dword:2\n");
  EXPECT_EQ(Value(file_), 2) << "rewritten in place, with the same size, within the same second";

  // Both files get this same time and hold 12 bytes, so neither size nor time tells the 3 from the
  // 2.
  const fs::file_time_type anHourAgo = fs::file_time_type::clock::now() - 1h;
  fs::last_write_time(path_, anHourAgo);
  EXPECT_EQ(Value(file_), 2);
  test::WriteTextFile(registry_.Folder() / "other", "v = dword:3\n");
  fs::last_write_time(registry_.Folder() / "other", anHourAgo);
  fs::rename(registry_.Folder() / "other", path_);
  EXPECT_EQ(Value(file_), 3) << "replaced by a file of the same size and time";

  fs::remove(path_);
  EXPECT_EQ(Value(file_), -1);
  fs::create_directory(path_);
  EXPECT_EQ(file_.Read(), nullptr);
}

TEST_F(Hive, AScopeSeesOneStateOfTheFileAndItsOwnChanges) {
  HiveFile other(path_, KeyLifetime::kPersistent);
  SetValue(file_, 1);
  {
    // Within the scope the foreign 2 stays unseen even by `other`, which had not read before, yet
    // the 3 written through `other` shows in file_: the two objects share one state.
    const HiveReadScope scope;
    EXPECT_EQ(Value(file_), 1);
    test::WriteTextFile(path_, "v = dword:2\n");
    EXPECT_EQ(Value(other), 1);
    SetValue(other, 3);
    EXPECT_EQ(Value(file_), 3);
  }
  test::WriteTextFile(path_, "v = dword:4\n");
  EXPECT_EQ(Value(file_), 4);
}

TEST_F(Hive, ABatchWritesWhenItEndsAndOnlyThenShowsElsewhere) {
  SetValue(file_, 1);
  HiveWriteBatch batch;
  SetValue(file_, 2);
  SetValue(file_, 3);
  EXPECT_EQ(Value(file_), 3);
  EXPECT_EQ(test::ReadTextFile(path_), "v = dword:1\n");
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(test::ReadTextFile(path_), "v = dword:3\n");
}

// In a forked child: becomes a user who is in `group` and in no other.
bool BecomeMemberOf(gid_t group) {
  constexpr uid_t kMember = 61234;
  // setuid comes last, since giving up root also gives up the right to change groups.
  return setgroups(1, &group) == 0 && setgid(group) == 0 && setuid(kMember) == 0 && geteuid() == kMember;
}

// Whoever created the lock file, under the usual umask it is closed to the group for writing.
TEST_F(Hive, AMemberOfTheGroupWhoMayWriteTheFileMaySaveIt) {
  constexpr gid_t kGroup = 61234;
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  SetValue(file_, 1);
  const fs::path lock = path_.string() + ".lock";
  // The group may write the folder and the file but can only read the lock, so the save must do
  // without opening the lock for writing.
  for (const auto& [path, mode] : {std::pair{registry_.Folder(), 0770}, {path_, 0660}, {lock, 0640}}) {
    ASSERT_EQ(chown(path.c_str(), 0, kGroup), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  test::ChildProcess probe([&] { return BecomeMemberOf(kGroup) && access(path_.c_str(), W_OK) == 0; });
  if (!probe.Succeeded()) GTEST_SKIP() << "no other user can be made here, or reach " << registry_.Folder();

  test::ChildProcess member([&] {
    HiveFile file(path_, KeyLifetime::kPersistent);
    return BecomeMemberOf(kGroup) && file.Update([](HiveText& text) {
      text.SetValue(KeyPath(), L"v", {StoredType::kDword, {2, 0, 0, 0}});
      return true;
    });
  });
  EXPECT_TRUE(member.Succeeded());
  EXPECT_EQ(Value(file_), 2);
  EXPECT_EQ(fs::status(lock).permissions(), fs::perms{0640});
}

// A writer waits for another one that holds the store's lock, as one stopped in its update, no longer than kov.h
// says: the update then fails, and changes nothing.
TEST_F(Hive, AnUpdateWaitsForAStoppedWriterOnlyAsLongAsItMay) {
  SetValue(file_, 1);
  // A flock belongs to the open file description, so an open of its own in the child conflicts
  // with this one, although fork passes this descriptor on as well.
  const FileDescriptor lock(open((path_.string() + ".lock").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(lock.Get(), LOCK_EX), 0);
  test::ChildProcess writer([&] {
    HiveFile other(path_, KeyLifetime::kPersistent);
    return !other.Update([](HiveText& text) {
      text.SetValue(KeyPath(), L"v", {StoredType::kDword, {2, 0, 0, 0}});
      return true;
    });
  });
  EXPECT_EQ(writer.SucceededWithin(6 * kLongestTurnWait), std::optional(true));
  EXPECT_EQ(Value(file_), 1);
}

}  // namespace
}  // namespace kov::pat
