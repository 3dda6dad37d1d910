#include "platform/os/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/api/file_descriptor.h"
#include "host/api/file_turns.h"
#include "host/api/utf8.h"
#include "support/child_process.h"
#include "support/no_file_locks.h"
#include "support/stepped_child.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"
#include "support/unnamed_files.h"

namespace kov::pat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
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

  static std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

  // The number of the file, which a rename changes and a write in place keeps.
  ino_t FileNumber(const std::string& name) const {
    struct stat info {};
    return stat(At(name).c_str(), &info) == 0 ? info.st_ino : 0;
  }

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

// Another writer's rename may give the target's name to its own finished file at any moment of a save: at the start of
// each system call of the save in turn. The save then writes into no file but its own, or the one that it looked at
// if the name still gave that one then: the other writer's file stays as it was, under the target's name or gone.
// Where the old file has a second link, that link holds the old content or the new.
TEST_F(Files, ASaveThatMeetsAnotherWritersRenameWritesIntoNoFileOfThatWriter) {
  const std::string ours(3000, 'n');
  const std::string theirs = "the other writer's file";
  for (const bool secondLink : {false, true}) {
    for (const bool unnamedFiles : {true, false}) {
      SCOPED_TRACE(std::string(secondLink ? "a second link" : "one link") +
                   (unnamedFiles ? "" : ", temporary files need names, and the target's name is the longest"));
      // Such a name has a temporary name of the other form.
      const std::string target = unnamedFiles ? "file" : std::string(NAME_MAX, 'n');
      int step = 1;
      for (;; ++step) {
        SCOPED_TRACE("at system call " + std::to_string(step));
        for (const std::string& name : Names()) fs::remove(At(name));
        WriteTextFile(At(target), "old");
        if (secondLink) fs::create_hard_link(At(target), At("link"));
        WriteTextFile(At("other"), theirs);
        const FileDescriptor theirFile(open(At("other").c_str(), O_RDONLY));
        const test::SteppedRun run = test::RunMeetingStep(
            [&] {
              return (unnamedFiles || test::RefuseUnnamedFiles()) &&
                     ReplaceFile(At(target), BytesOf(ours)) == FileStatus::kOk;
            },
            step, [&] { fs::rename(At("other"), At(target)); });
        if (!run.traced) GTEST_SKIP() << "no process may trace another here";
        if (!run.reached) break;
        const std::string file = ReadTextFile(At(target));
        const std::string link = secondLink ? ReadTextFile(At("link")) : "old";
        const std::string their = ReadTextFile("/proc/self/fd/" + std::to_string(theirFile.Get()));
        const bool sound =
            run.succeeded && their == theirs && (file == ours || file == theirs) && (link == ours || link == "old") &&
            Names() == (secondLink ? std::set<std::string>{target, "link"} : std::set<std::string>{target});
        EXPECT_TRUE(sound) << "saved " << run.succeeded << ", their file holds " << their.substr(0, 30)
                           << ", the target " << file.substr(0, 30) << ", the link " << link.substr(0, 30) << ", "
                           << Names().size() << " names";
        if (!sound) break;
      }
      EXPECT_GT(step, 20) << "the save made too few system calls to have been counted";
    }
  }
}

// Whether the process has ended, or waits for a lock, which it looks at again after pauses: at most a few seconds are
// waited for either.
bool EndsOrWaitsForALock(pid_t process) {
  const std::string folder = "/proc/" + std::to_string(process);
  for (int look = 0; look < 10000; ++look) {
    const std::string state = ReadTextFile(folder + "/stat");
    const size_t afterName = state.rfind(')');
    if (afterName == std::string::npos || state.substr(afterName + 2, 1) == "Z") return true;
    const std::string call = ReadTextFile(folder + "/syscall");
    for (const long waiting : {SYS_flock, SYS_clock_nanosleep, SYS_nanosleep}) {
      if (call.starts_with(std::to_string(waiting) + " ")) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// A file with a second link is written in place. At each step of one such save another runs whole, or until it waits
// for the first: the file is then one writer's whole file, never a mix of the two.
TEST_F(Files, SavesInPlaceTakeTurns) {
  const std::string first(4096, 'a');
  const std::string second(4096, 'b');
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE("at system call " + std::to_string(step));
    for (const std::string name : {"file", "link"}) fs::remove(At(name));
    WriteTextFile(At("file"), "old");
    fs::create_hard_link(At("file"), At("link"));
    std::unique_ptr<test::ChildProcess> other;
    const test::SteppedRun run =
        test::RunMeetingStep([&] { return ReplaceFile(At("file"), BytesOf(first)) == FileStatus::kOk; }, step,
                             [&] {
                               other = std::make_unique<test::ChildProcess>(
                                   [&] { return ReplaceFile(At("file"), BytesOf(second)) == FileStatus::kOk; });
                               EXPECT_TRUE(EndsOrWaitsForALock(other->Id()));
                             });
    if (!run.traced) GTEST_SKIP() << "no process may trace another here";
    if (!run.reached) break;
    const bool otherSucceeded = other->Succeeded();
    const std::string content = ReadTextFile(At("link"));
    EXPECT_TRUE(run.succeeded && otherSucceeded);
    EXPECT_TRUE(content == first || content == second) << content.substr(0, 8) << "..." << content.substr(4088);
    if (!run.succeeded || !otherSucceeded || (content != first && content != second)) break;
  }
  EXPECT_GT(step, 10) << "the save made too few system calls to have been counted";
}

// As on a network share whose lock service does not answer, and that has no files without a name: a save leaves
// nothing behind, goes by rename where it can, and writes in place only a file that it must.
TEST_F(Files, WhereLocksFailASaveLeavesNothingAndStillRenames) {
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "temporary files need names");
    WriteTextFile(At("file"), "old");
    WriteTextFile(At("linked"), "old");
    fs::create_hard_link(At("linked"), At("link"));
    const ino_t file = FileNumber("file");
    const ino_t linked = FileNumber("linked");
    test::ChildProcess saver([&] {
      return (unnamedFiles || test::RefuseUnnamedFiles()) && test::RefuseFileLocks() &&
             ReplaceFile(At("file"), new_) == FileStatus::kOk && ReplaceFile(At("new"), new_) == FileStatus::kOk &&
             ReplaceFile(At("linked"), new_) == FileStatus::kOk;
    });
    EXPECT_TRUE(saver.Succeeded());
    EXPECT_EQ(Names(), (std::set<std::string>{"file", "new", "linked", "link"}));
    for (const std::string name : {"file", "new", "link"}) EXPECT_EQ(ReadTextFile(At(name)), "new") << name;
    EXPECT_NE(FileNumber("file"), file);
    EXPECT_EQ(FileNumber("linked"), linked);
    for (const std::string name : {"file", "new", "linked", "link"}) fs::remove(At(name));
  }
}

// A save that writes in place needs no temporary file, and so names none, even where temporary files need names.
TEST_F(Files, ASaveInPlaceNamesNoTemporaryFile) {
  WriteTextFile(At("file"), "old");
  fs::create_hard_link(At("file"), At("link"));
  const FileDescriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ASSERT_GE(inotify_add_watch(watch.Get(), folder_.Path().c_str(), IN_CREATE), 0);
  test::ChildProcess saver(
      [&] { return test::RefuseUnnamedFiles() && ReplaceFile(At("file"), new_) == FileStatus::kOk; });
  EXPECT_TRUE(saver.Succeeded());
  EXPECT_EQ(ReadTextFile(At("link")), "new");
  alignas(inotify_event) char events[4096];
  const ssize_t size = read(watch.Get(), events, sizeof events);
  EXPECT_LT(size, 0) << "created " << (size > 0 ? AsEvent(events)->name : "");
}

}  // namespace
}  // namespace kov::pat

namespace kov::pat {
namespace {

// How long a test waits for a save that should end within kLongestTurnWait, on a loaded machine.
constexpr auto kGenerousWait = 6 * kLongestTurnWait;

// Whether another open file of it may be locked at once, as neither a writer in place nor a reader holds it.
bool IsUnlocked(const fs::path& path, TurnKind kind = TurnKind::kExclusive) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return file && flock(file.Get(), static_cast<int>(kind) | LOCK_NB) == 0;
}

// Writers that rename their files over one name, at once from many processes and threads, and a writer whose every
// look at the name finds that another writer's rename took it from the file that it opened: every save succeeds, the
// file is one writer's whole file, and nothing else is left.
TEST_F(Files, EveryWriterOfOneNameSucceeds) {
  constexpr int kWriters = 16;
  constexpr int kSaves = 20;
  const auto contentOf = [](int writer) { return std::string(32 * 1024 + writer, static_cast<char>('a' + writer)); };
  const auto saveOften = [&](int writer) {
    bool saved = true;
    for (int save = 0; save < kSaves; ++save)
      saved = ReplaceFile(At("file"), BytesOf(contentOf(writer))) == FileStatus::kOk && saved;
    return saved;
  };
  const auto isOneWritersFile = [&] {
    const std::string content = ReadTextFile(At("file"));
    const int writer = static_cast<int>(content.size()) - 32 * 1024;
    return writer >= 0 && writer < kWriters && content == contentOf(writer);
  };
  {
    std::vector<std::unique_ptr<test::ChildProcess>> processes;
    processes.reserve(kWriters);
    for (int writer = 0; writer < kWriters; ++writer)
      processes.push_back(std::make_unique<test::ChildProcess>([&, writer] { return saveOften(writer); }));
    for (int writer = 0; writer < kWriters; ++writer)
      EXPECT_TRUE(processes[writer]->Succeeded()) << "process " << writer;
    EXPECT_TRUE(isOneWritersFile());
    EXPECT_EQ(Names(), std::set<std::string>{"file"});
  }
  {
    std::atomic<int> failed = 0;
    std::vector<std::thread> threads;
    threads.reserve(kWriters);
    for (int writer = 0; writer < kWriters; ++writer)
      threads.emplace_back([&, writer] { failed += saveOften(writer) ? 0 : 1; });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed, 0) << "threads";
    EXPECT_TRUE(isOneWritersFile());
    EXPECT_EQ(Names(), std::set<std::string>{"file"});
  }

  const std::string ours(3000, 'n');
  const std::string theirs = "the other writer's file";
  int renames = 0;
  const test::SteppedRun run =
      test::RunMeetingEveryCall([&] { return ReplaceFile(At("file"), BytesOf(ours)) == FileStatus::kOk; },
                                [&](pid_t, const __ptrace_syscall_info& call) {
                                  if (call.entry.nr != SYS_newfstatat && call.entry.nr != SYS_fstat) return;
                                  WriteTextFile(At("other"), theirs);
                                  fs::rename(At("other"), At("file"));
                                  ++renames;
                                });
  if (!run.traced) GTEST_SKIP() << "no process may trace another here";
  EXPECT_TRUE(run.succeeded) << "after " << renames << " looks that met a rename";
  EXPECT_TRUE(ReadTextFile(At("file")) == ours) << ReadTextFile(At("file")).substr(0, 30);
  EXPECT_EQ(Names(), std::set<std::string>{"file"});
}

// A file with a second link is written in place, in turns. A save waits for its turn no longer than kov.h says,
// whoever holds the file: another process that reads it under a shared lock, the saving program itself, or another
// writer stopped inside its save. It then fails as busy, and writes nothing.
TEST_F(Files, ASaveInPlaceWaitsForItsTurnOnlyAsLongAsItMay) {
  const std::string ours(4096, 'z');
  const auto fileWithASecondLink = [&](const std::string& name) {
    WriteTextFile(At(name), "old");
    fs::create_hard_link(At(name), At(name + "-link"));
    return At(name);
  };
  const auto saveIsBusy = [&](const fs::path& path) { return ReplaceFile(path, BytesOf(ours)) == FileStatus::kBusy; };

  const fs::path readByAnother = fileWithASecondLink("read");
  const FileDescriptor reader(open(readByAnother.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(reader.Get(), LOCK_SH), 0);
  test::ChildProcess besideAReader([&] { return saveIsBusy(readByAnother); });

  const fs::path readBySaver = fileWithASecondLink("own");
  test::ChildProcess readingItself([&] {
    const FileDescriptor own(open(readBySaver.c_str(), O_RDONLY | O_CLOEXEC));
    return flock(own.Get(), LOCK_SH) == 0 && saveIsBusy(readBySaver);
  });

  // The other writer is stopped at each of its system calls in turn until it is stopped holding the file.
  const fs::path writtenByAnother = fileWithASecondLink("written");
  std::optional<bool> besideAStoppedWriter;
  for (int step = 1; !besideAStoppedWriter; ++step) {
    const test::SteppedRun run = test::RunMeetingStep(
        [&] { return ReplaceFile(writtenByAnother, BytesOf(std::string(4096, 'w'))) == FileStatus::kOk; }, step,
        [&] {
          if (IsUnlocked(writtenByAnother, TurnKind::kShared)) return;
          test::ChildProcess saver([&] { return saveIsBusy(writtenByAnother); });
          besideAStoppedWriter = saver.SucceededWithin(kGenerousWait).value_or(false);
          EXPECT_EQ(ReadTextFile(At("written-link")).find('z'), std::string::npos);
        });
    if (!run.traced) GTEST_SKIP() << "no process may trace another here";
    ASSERT_TRUE(run.reached) << "the writer never held its file";
  }
  EXPECT_TRUE(*besideAStoppedWriter) << "beside a writer stopped in its save";

  EXPECT_EQ(besideAReader.SucceededWithin(kGenerousWait), std::optional(true)) << "beside another program's reader";
  EXPECT_EQ(readingItself.SucceededWithin(kGenerousWait), std::optional(true)) << "in a program that reads it";
  for (const std::string name : {"read-link", "own-link"}) EXPECT_EQ(ReadTextFile(At(name)), "old") << name;
}

// A save in place holds the file only while it runs: it gives its turn back before it closes the file, so that a
// child forked meanwhile, which shares the open file, holds nothing after it, also where the saver is killed in its
// save, and an unlocking never reaches a number that another thread's file may already have.
TEST_F(Files, ASaveInPlaceLeavesNoLockBehind) {
  WriteTextFile(At("file"), "old");
  fs::create_hard_link(At("file"), At("link"));
  std::atomic<bool> saving = true;
  std::atomic<bool> saved = true;
  std::thread saver([&] {
    while (saving) saved = ReplaceFile(At("file"), std::vector<uint8_t>(1 << 20, 's')) == FileStatus::kOk && saved;
  });
  // Children forked while the save held the file, which live on after it.
  std::vector<std::unique_ptr<test::ChildProcess>> children;
  for (int look = 0; look < 100000 && children.size() < 3; ++look) {
    if (!IsUnlocked(At("file"), TurnKind::kShared))
      children.push_back(std::make_unique<test::ChildProcess>([] { return sleep(60) == 0; }));
  }
  saving = false;
  saver.join();
  EXPECT_TRUE(saved);
  ASSERT_EQ(children.size(), 3u) << "the saves never held the file when looked at";
  EXPECT_TRUE(IsUnlocked(At("file"))) << "the lock stayed with a forked child";

  // Nor when the saver is killed in its save, before it can give its turn back: here right after the fork.
  int forked[2] = {};
  ASSERT_EQ(pipe(forked), 0);
  test::ChildProcess killedSaver([&] {
    std::thread saves([&] {
      for (;;) ReplaceFile(At("file"), std::vector<uint8_t>(1 << 20, 'k'));
    });
    while (IsUnlocked(At("file"), TurnKind::kShared)) {
    }
    const pid_t child = fork();
    if (child == 0) _exit(sleep(60));
    if (write(forked[1], &child, sizeof child) == sizeof child) kill(getpid(), SIGKILL);
    return false;
  });
  pid_t grandchild = 0;
  ASSERT_EQ(read(forked[0], &grandchild, sizeof grandchild), sizeof grandchild);
  EXPECT_FALSE(killedSaver.Succeeded());
  // The system may close a killed process's files a moment after it has been reaped.
  bool unlocked = false;
  for (int look = 0; look < 1000 && !unlocked; ++look) {
    unlocked = IsUnlocked(At("file"));
    if (!unlocked) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(unlocked) << "the lock stayed with the child of a saver that was killed";
  kill(grandchild, SIGKILL);
  for (const int end : forked) close(end);

  std::vector<std::string> unlockedClosed;
  const test::SteppedRun run =
      test::RunMeetingEveryCall([&] { return ReplaceFile(At("file"), new_) == FileStatus::kOk; },
                                [&](pid_t child, const __ptrace_syscall_info& call) {
                                  if (call.entry.nr != SYS_flock || (call.entry.args[1] & LOCK_UN) == 0) return;
                                  const std::string number = std::to_string(call.entry.args[0]);
                                  if (!fs::exists("/proc/" + std::to_string(child) + "/fd/" + number))
                                    unlockedClosed.push_back(number);
                                });
  if (!run.traced) GTEST_SKIP() << "no process may trace another here";
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(ReadTextFile(At("link")), "new");
  EXPECT_TRUE(unlockedClosed.empty()) << "unlocked descriptor " << unlockedClosed.front() << " after closing it";
}

// In a sticky folder that anyone may write, as the system's temporary folder, another user may put a file or a pipe
// under the name that a program is about to save, to be handed what it saves. Where the system protects such names it
// refuses to create them, as a shell's "> name", and so does a save, by rename or in place: the planted file gets
// nothing. A file of the saver's own there is saved.
// Switches on the system's protection of a kind of file in sticky folders for as long as it lives, where it is off and
// the caller may change it (a Debian system has it on, a container often off), and puts the setting back after.
class StickyProtectionOn {
 public:
  explicit StickyProtectionOn(const std::string& setting) : path_("/proc/sys/fs/" + setting) {
    const std::string level = ReadTextFile(path_);
    on_ = level.find_first_of("12") == 0;
    if (on_ || level.empty()) return;
    const FileDescriptor file(open(path_.c_str(), O_WRONLY | O_CLOEXEC));
    switchedOn_ = file && write(file.Get(), "1", 1) == 1;
    on_ = switchedOn_;
  }
  ~StickyProtectionOn() {
    if (!switchedOn_) return;
    const FileDescriptor file(open(path_.c_str(), O_WRONLY | O_CLOEXEC));
    if (file) (void)!write(file.Get(), "0", 1);
  }
  StickyProtectionOn(const StickyProtectionOn&) = delete;
  StickyProtectionOn& operator=(const StickyProtectionOn&) = delete;

  bool IsOn() const { return on_; }

 private:
  fs::path path_;
  bool on_ = false;
  bool switchedOn_ = false;
};

TEST_F(Files, ASaveRefusesWhatAnotherUserPlantedInAStickyFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may plant files as another user";
  const StickyProtectionOn regularFiles("protected_regular");
  const StickyProtectionOn pipes("protected_fifos");
  const bool regular = regularFiles.IsOn();
  const bool fifos = pipes.IsOn();
  if (!regular && !fifos) GTEST_SKIP() << "the system protects no names in sticky folders";
  constexpr uid_t kPlanter = 64123;  // a user and group of no account
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
  const fs::path sticky = At("shared");
  fs::create_directory(sticky);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);

  int planted[2] = {};
  int saved[2] = {};
  ASSERT_EQ(pipe(planted), 0);
  ASSERT_EQ(pipe(saved), 0);
  test::ChildProcess planter([&] {
    umask(0);
    if (setresgid(kPlanter, kPlanter, kPlanter) != 0 || setresuid(kPlanter, kPlanter, kPlanter) != 0) return false;
    const FileDescriptor file(open((sticky / "z.png").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file || mkfifo((sticky / "f.png").c_str(), 0666) != 0) return false;
    const FileDescriptor fifo(open((sticky / "f.png").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    char byte = 1;
    if (!fifo || write(planted[1], &byte, 1) != 1 || read(saved[0], &byte, 1) != 1) return false;
    return read(fifo.Get(), &byte, 1) <= 0;
  });
  char byte = 0;
  ASSERT_EQ(read(planted[0], &byte, 1), 1) << "the other user could not plant";

  if (regular) {
    for (const ReplaceMode mode : {ReplaceMode::kKeepFile, ReplaceMode::kWholeOnly})
      EXPECT_EQ(ReplaceFile(sticky / "z.png", new_, mode), FileStatus::kCannotOpen);
    EXPECT_EQ(ReadTextFile(sticky / "z.png"), "");
    struct stat info {};
    EXPECT_TRUE(stat((sticky / "z.png").c_str(), &info) == 0 && info.st_uid == kPlanter);
  }
  if (fifos) {
    EXPECT_EQ(ReplaceFile(sticky / "f.png", new_), FileStatus::kCannotOpen);
  }
  WriteTextFile(sticky / "own.png", "old");
  EXPECT_EQ(ReplaceFile(sticky / "own.png", new_), FileStatus::kOk);
  EXPECT_EQ(ReadTextFile(sticky / "own.png"), "new");

  ASSERT_EQ(write(saved[1], &byte, 1), 1);
  EXPECT_TRUE(planter.Succeeded() || !fifos) << "the pipe was handed bytes";
  for (const int end : {planted[0], planted[1], saved[0], saved[1]}) close(end);
}

}  // namespace
}  // namespace kov::pat
