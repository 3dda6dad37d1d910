#include "platform/os/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <set>

#include "platform/os/file_descriptor.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace kov::pat {
namespace {

namespace fs = std::filesystem;
using test::ReadTextFile;
using test::WriteTextFile;

class Files : public testing::Test {
 protected:
  fs::path At(const char* name) const { return folder_.Path() / name; }
  auto EntryCount() const { return std::distance(fs::directory_iterator(folder_.Path()), {}); }

  test::TemporaryFolder folder_;
  const std::vector<uint8_t> new_{'n', 'e', 'w'};
};

TEST_F(Files, ReadsOnlyRegularFilesWithinTheLimit) {
  WriteTextFile(At("file"), "new");
  ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);

  EXPECT_EQ(ReadRegularFile(At("file"), 3).bytes, new_);
  EXPECT_EQ(ReadRegularFile(At("file"), 2).status, FileStatus::kCannotOpen);
  EXPECT_EQ(ReadRegularFile(At("missing")).status, FileStatus::kMissing);
  EXPECT_EQ(ReadRegularFile(At("pipe")).status, FileStatus::kCannotOpen);
  EXPECT_EQ(ReadRegularFile(folder_.Path()).status, FileStatus::kCannotOpen);
}

TEST_F(Files, ReplacingFollowsLinksAndKeepsPermissions) {
  WriteTextFile(At("sub/target"), "the old content");
  fs::permissions(At("sub/target"), fs::perms{0606});
  fs::create_symlink("target", At("sub/inner"));
  fs::create_symlink(At("sub/inner"), At("outer"));
  fs::create_symlink("not-yet", At("dangling"));

  EXPECT_EQ(ReplaceFile(At("outer"), new_), FileStatus::kOk);
  EXPECT_EQ(ReadTextFile(At("sub/target")), "new");
  EXPECT_EQ(fs::status(At("sub/target")).permissions(), fs::perms{0606});
  EXPECT_EQ(ReplaceFile(At("dangling"), new_), FileStatus::kOk);
  EXPECT_EQ(ReadTextFile(At("not-yet")), "new");
  EXPECT_TRUE(fs::is_symlink(At("outer")) && fs::is_symlink(At("dangling")));
}

TEST_F(Files, ReplacingRefusesWhatCannotBeAFile) {
  fs::create_symlink("loop", At("loop"));
  for (const fs::path& path : {At("loop"), At("missing/file"), At("missing/"), folder_.Path(), fs::path()}) {
    EXPECT_EQ(ReplaceFile(path, new_), FileStatus::kCannotOpen) << path;
  }
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(Files, APipeIsWrittenInPlaceAndNeverWaitedFor) {
  ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReplaceFile(At("pipe"), new_), FileStatus::kCannotOpen);

  const FileDescriptor reader(open(At("pipe").c_str(), O_RDONLY | O_NONBLOCK));
  EXPECT_EQ(ReplaceFile(At("pipe"), new_), FileStatus::kOk);
  char received[8] = {};
  EXPECT_EQ(read(reader.Get(), received, sizeof received), 3);
  EXPECT_STREQ(received, "new");
}

TEST_F(Files, AWriteThatFailsHalfWayLeavesTheOldFileAndNoOther) {
  WriteTextFile(At("file"), "old");
  test::ChildProcess writer([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
           ReplaceFile(At("file"), std::vector<uint8_t>(200)) == FileStatus::kTransferFailed;
  });
  EXPECT_TRUE(writer.Succeeded());
  EXPECT_EQ(ReadTextFile(At("file")), "old");
  EXPECT_EQ(EntryCount(), 1);
}

// A writer that is killed between naming its temporary file and renaming it leaves the file. Its lock on the file
// shows whether it still lives.
TEST_F(Files, ReplacingRemovesTheTemporaryFilesOfWritersThatAreGone) {
  WriteTextFile(At("file"), "old");
  for (const char* name : {".file.kov-1-0.tmp", ".file.kov-2-0.tmp", ".other.kov-1-0.tmp", ".file.kov-1-0.tmp~"})
    WriteTextFile(At(name), "half");
  const FileDescriptor alive(open(At(".file.kov-2-0.tmp").c_str(), O_RDONLY));
  ASSERT_EQ(flock(alive.Get(), LOCK_EX), 0);

  EXPECT_EQ(ReplaceFile(At("file"), new_), FileStatus::kOk);
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path())) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"file", ".file.kov-2-0.tmp", ".other.kov-1-0.tmp", ".file.kov-1-0.tmp~"}));
}

}  // namespace
}  // namespace kov::pat
