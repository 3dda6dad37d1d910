#include "platform/os/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <utility>

#include "host/api/file_descriptor.h"
#include "host/api/utf8.h"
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
  fs::path At(const std::string& name) const { return folder_.Path() / name; }
  auto EntryCount() const { return std::distance(fs::directory_iterator(folder_.Path()), {}); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path()))
      names.insert(entry.path().filename());
    return names;
  }

  // Replaces the file, and returns the name that its temporary file had: the one name created in the folder meanwhile.
  std::string ReplaceAndNoteTemporaryName(const std::string& name) {
    const FileDescriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    EXPECT_GE(inotify_add_watch(watch.Get(), folder_.Path().c_str(), IN_CREATE), 0);
    EXPECT_EQ(ReplaceFile(At(name), new_), FileStatus::kOk);
    std::vector<std::string> created;
    alignas(inotify_event) char events[64 * 1024];
    const ssize_t size = read(watch.Get(), events, sizeof events);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(sizeof(inotify_event) + AsEvent(events + at)->len)) {
      if (AsEvent(events + at)->len > 0) created.emplace_back(AsEvent(events + at)->name);
    }
    EXPECT_EQ(created.size(), 1u);
    return created.empty() ? std::string() : created.front();
  }
  static const inotify_event* AsEvent(const char* bytes) { return reinterpret_cast<const inotify_event*>(bytes); }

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
// shows whether it still lives. Only names of the form that a writer writes are taken: others begin so but belong to
// another target (`file.kov-3`), or no writer gives them. The slots in use need not be consecutive, since writers end
// in any order, but one beyond 64 free slots could only have been taken by as many writers at once.
TEST_F(Files, ReplacingRemovesTheTemporaryFilesOfWritersThatAreGone) {
  WriteTextFile(At("file"), "old");
  const std::set<std::string> kept{".file.kov-2.tmp",           ".other.kov-1.tmp",    ".file.kov-1.tmp~",
                                   ".file.kov-3.kov-1.tmp",     ".file.kov-notes.tmp", ".file.kov-01.tmp",
                                   ".file.kov-+1.tmp",          ".file.kov-1-0.tmp",   ".file.kov-1000.tmp",
                                   ".file.kov-99999999999.tmp", ".file.kov-200.tmp"};
  for (const std::string& name : kept) WriteTextFile(At(name), "half");
  for (const std::string name : {".file.kov-0.tmp", ".file.kov-1.tmp", ".file.kov-40.tmp", ".file.kov-90.tmp"})
    WriteTextFile(At(name), "half");
  const FileDescriptor alive(open(At(".file.kov-2.tmp").c_str(), O_RDONLY));
  ASSERT_EQ(flock(alive.Get(), LOCK_EX), 0);

  EXPECT_EQ(ReplaceFile(At("file"), new_), FileStatus::kOk);
  std::set<std::string> expected = kept;
  expected.insert("file");
  EXPECT_EQ(Names(), expected);
}

// What is no regular file is nobody's temporary file, even of that name, and a device is never opened, since opening
// some acts on them.
TEST_F(Files, ReplacingLeavesWhatIsNoRegularFileAlone) {
  WriteTextFile(At("file"), "old");
  const std::string temporary = ReplaceAndNoteTemporaryName("file");
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  const std::vector<std::pair<std::string, std::function<bool(const fs::path&)>>> kinds = {
      {"a pipe", [](const fs::path& path) { return mkfifo(path.c_str(), 0600) == 0; }},
      {"a device", [&](const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0600, null.st_rdev) == 0; }},
      {"a symbolic link", [](const fs::path& path) { return symlink("file", path.c_str()) == 0; }},
      {"a folder", [](const fs::path& path) { return mkdir(path.c_str(), 0700) == 0; }},
  };
  for (const auto& [kind, make] : kinds) {
    SCOPED_TRACE(kind);
    if (!make(At(temporary))) {
      ADD_FAILURE() << "cannot make it here: " << std::strerror(errno);
      continue;
    }
    EXPECT_EQ(ReplaceFile(At("file"), new_), FileStatus::kOk);
    EXPECT_EQ(Names(), (std::set<std::string>{"file", temporary}));
    fs::remove(At(temporary));
  }
}

// Every name of up to 255 bytes, whatever its characters: the longest are cut for their temporary names, and no
// character may be cut in two.
TEST_F(Files, ANameOfAnyLengthIsReplacedAndItsTemporaryFilesSwept) {
  std::vector<std::string> names;
  for (const size_t length : {200, 214, 215, 241, 242, 243, 244, 254, 255}) names.emplace_back(length, 'n');
  for (const std::string character : {"\u00e9", "\u20ac", "\U0001F600"}) {
    for (size_t lead = 0; lead < character.size(); ++lead) {
      std::string name(lead, 'a');
      while (name.size() + character.size() <= NAME_MAX) name += character;
      names.push_back(name.append(NAME_MAX - name.size(), 'b'));
    }
  }

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string temporary = ReplaceAndNoteTemporaryName(name);
    EXPECT_EQ(ReadTextFile(At(name)), "new");
    EXPECT_LE(temporary.size(), size_t{NAME_MAX});
    EXPECT_TRUE(DecodeUtf8(temporary).has_value());
    EXPECT_TRUE(temporary.starts_with(".") && temporary.ends_with(".tmp"));

    // As a writer that was killed would leave it.
    WriteTextFile(At(temporary), "half");
    EXPECT_EQ(ReplaceFile(At(name), new_), FileStatus::kOk);
    EXPECT_EQ(Names(), std::set<std::string>{name});
    fs::remove(At(name));
  }
}

TEST_F(Files, LongNamesThatBeginAlikeKeepTheirTemporaryFilesApart) {
  const std::string first = std::string(250, 'n') + "1";
  const std::string second = std::string(250, 'n') + "2";
  const std::string alive = ReplaceAndNoteTemporaryName(first);
  const std::string gone = ReplaceAndNoteTemporaryName(first);
  const std::string other = ReplaceAndNoteTemporaryName(second);
  for (const std::string& name : {alive, gone, other}) WriteTextFile(At(name), "half");
  const FileDescriptor writer(open(At(alive).c_str(), O_RDONLY));
  ASSERT_EQ(flock(writer.Get(), LOCK_EX), 0);

  EXPECT_EQ(ReplaceFile(At(first), new_), FileStatus::kOk);
  EXPECT_EQ(Names(), (std::set<std::string>{first, second, alive, other}));
}

// The long form of a prefix, a cut name with "~" and a hash, is itself a name that a target may have.
TEST_F(Files, AShortNameNeverSharesTheTemporaryFilesOfALongOne) {
  const std::string longName(NAME_MAX, 'n');
  const std::string ofLongName = ReplaceAndNoteTemporaryName(longName);
  const std::string lookalike = ofLongName.substr(1, ofLongName.rfind(".kov") - 1);
  ASSERT_NE(lookalike.find('~'), std::string::npos) << ofLongName;
  WriteTextFile(At(lookalike), "old");
  const std::string ofLookalike = ReplaceAndNoteTemporaryName(lookalike);
  // As writers that were killed would leave them.
  WriteTextFile(At(ofLookalike), "half");
  WriteTextFile(At(ofLongName), "half");

  EXPECT_EQ(ReplaceFile(At(longName), new_), FileStatus::kOk);
  EXPECT_EQ(Names(), (std::set<std::string>{longName, lookalike, ofLookalike}));
  WriteTextFile(At(ofLongName), "half");
  EXPECT_EQ(ReplaceFile(At(lookalike), new_), FileStatus::kOk);
  EXPECT_EQ(Names(), (std::set<std::string>{longName, lookalike, ofLongName}));
}

}  // namespace
}  // namespace kov::pat
