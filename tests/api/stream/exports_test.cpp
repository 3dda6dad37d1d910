// Files, arguments and dialogs of KpatSave, KpatRestore and KpatStream.

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "api/frame/call_record_frame.h"
#include "api/roads.h"
#include "api/stream/stream_arguments.h"
#include "support/child_process.h"
#include "support/desktop/scripted_desktop.h"
#include "support/scratch_registry.h"
#include "support/stream_fixture.h"
#include "support/unnamed_files.h"

namespace kov::pat {
namespace {

using namespace kov::test;
namespace fs = std::filesystem;

// The tests share a small taught model and one file, named both in UTF-8 and in wide characters.
// The folder starts out empty, so a count of its entries shows whether a save left a temporary
// file behind.
class StreamExportsTest : public ApiTest {
 protected:
  // The size starts at -1, so a 0 in the result was written by the call. A restore puts the new
  // model's id into id.
  static int64_t StreamFile(const char* name, int64_t operation, KovId& id) {
    int64_t size = -1;
    KpatStreamA(const_cast<char*>(name), K_HOST_SYSTEM, operation, K_STREAM_FILE, K_DEFAULT, K_DEFAULT, &id, &size);
    return size;
  }
  static ::testing::AssertionResult CouldNotOpen() { return CallFailedWith(K_ERROR_FILE_ACCESS, "Cannot open file."); }

  std::string SavedBytes() const {
    const Bytes bytes = SaveToBytes(model);
    return {bytes.begin(), bytes.end()};
  }
  int64_t FileCount() const { return std::distance(fs::directory_iterator(folder.Path()), {}); }

  TemporaryFolder folder;
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the d and e of "der" would become part of it.
  const std::string file = folder.Path() /
                           "Zahnr\xC3\xA4"
                           "der.mod";
  const std::wstring wideFile = folder.Path().wstring() + L"/Zahnr\u00E4der.mod";
  const Model model = Teach(Workpiece{32, 24});
  KovId id = model;
};

TEST_F(StreamExportsTest, AllFormsNameTheSameFile) {
  const std::string bytes = SavedBytes();
  // Removes the file as well, so the next comparison cannot pass on what an earlier call wrote.
  const auto takeFile = [&] {
    std::string content = ReadTextFile(file);
    fs::remove(file);
    return content;
  };
  OnEveryRoad([&](Road) {
    KpatSaveA(file.c_str(), model);
    EXPECT_EQ(takeFile(), bytes);
    EXPECT_EQ(StreamFile(file.c_str(), K_STREAM_SAVE, id), bytes.size());
    EXPECT_EQ(takeFile(), bytes);
    EXPECT_EQ(StreamFile(nullptr, K_INQUIRE_SIZE_BYTE, id), bytes.size());
    // This file stays for the restores below; the last takeFile shows that they left it unchanged,
    // and clears it for the next road.
    KpatSaveW(wideFile.c_str(), model);

    KovId restored = K_NULL;
    const Model narrow(KpatRestoreA(K_DEFAULT, file.c_str(), &restored));
    EXPECT_EQ(restored, narrow);
    EXPECT_EQ(Ask(narrow, K_INQUIRE_WIDTH), 32);
    EXPECT_EQ(Ask(Model(KpatRestoreW(K_HOST_SYSTEM, wideFile.c_str(), nullptr)), K_INQUIRE_WIDTH), 32);
    EXPECT_EQ(StreamFile(file.c_str(), K_STREAM_RESTORE, restored), bytes.size());
    const Model streamed(restored);
    // Moves the acceptance away from the saved 70, so that only the replacement can bring it back.
    KpatSetAcceptance(streamed, 12);
    EXPECT_EQ(StreamFile(file.c_str(), K_STREAM_REPLACE, restored), bytes.size());
    EXPECT_EQ(Ask(streamed, K_INQUIRE_ACCEPTANCE), 70);
    EXPECT_EQ(takeFile(), bytes);
  });
}

TEST_F(StreamExportsTest, NamesThatCannotBeOpened) {
  const std::string pipe = folder.Path() / "pipe";
  // Opening a pipe for reading normally waits until there is a writer, so a call that simply
  // opened it would hang here.
  ASSERT_EQ(mkfifo(pipe.c_str(), S_IRWXU), 0);
  const std::string inMissingFolder = folder.Path() / "missing/a.mod";
  // The byte 0xFF occurs nowhere in valid UTF-8, so this name has no wide form.
  const std::string malformed = folder.Path() / "\xFF.mod";
  for (const char* name : {inMissingFolder.c_str(), malformed.c_str(), folder.Path().c_str(), pipe.c_str(), ""}) {
    SCOPED_TRACE(name);
    KpatSaveA(name, model);
    EXPECT_TRUE(CouldNotOpen());
    EXPECT_EQ(KpatRestoreA(K_DEFAULT, name, nullptr), K_NULL);
    EXPECT_TRUE(CouldNotOpen());
    EXPECT_EQ(StreamFile(name, K_STREAM_REPLACE, id), 0);
    EXPECT_TRUE(CouldNotOpen());
    EXPECT_EQ(id, model);
  }
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(StreamExportsTest, TheLongestNamesSaveAndRestore) {
  // Both names are 255 bytes long, the usual limit for one name on Linux: 251 + 4, and 125 umlauts
  // of 2 bytes + 5. A temporary file named by adding to the full name would not fit.
  std::string umlauts;
  while (umlauts.size() < 250) umlauts += "\xC3\xA4";
  for (const std::string& name : {std::string(251, 'n') + ".mod", umlauts + ".mod" + "x"}) {
    SCOPED_TRACE(name.size());
    const std::string path = folder.Path() / name;
    KpatSaveA(path.c_str(), model);
    EXPECT_TRUE(CallSucceeded());
    EXPECT_EQ(Ask(Model(KpatRestoreA(K_DEFAULT, path.c_str(), nullptr)), K_INQUIRE_WIDTH), 32);
    EXPECT_EQ(FileCount(), 1);
    fs::remove(path);
  }
}

TEST_F(StreamExportsTest, WriteThatFailsHalfWayLeavesTheOldFile) {
  WriteTextFile(file, "the old model");
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // Only the soft limit is lowered; the hard one has to stay, or an unprivileged process could not
  // raise the soft limit again.
  const rlimit halfTheModel{static_cast<rlim_t>(StreamSizeOf(model) / 2), usual.rlim_max};
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error that the save can report.
  const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &halfTheModel);
  KpatSaveA(file.c_str(), model);
  // Put back before the expectations, since the limit holds for any file the process writes, a log
  // of the test included.
  setrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, usualHandler);

  EXPECT_TRUE(CallFailedWith(K_ERROR_FILE_ACCESS, "Error writing model to disk."));
  EXPECT_EQ(ReadTextFile(file), "the old model");
  EXPECT_EQ(FileCount(), 1);
}

// Where every temporary file needs a name, each writer's sweep can meet another's file as it is being created.
TEST_F(StreamExportsTest, SavesOfOneFileByManyProcessesAllSucceedWhereTemporaryFilesNeedNames) {
  constexpr int kProcesses = 4;
  constexpr int kSaves = 500;
  std::vector<std::unique_ptr<ChildProcess>> savers;
  savers.reserve(kProcesses);
  for (int saver = 0; saver < kProcesses; ++saver) {
    savers.push_back(std::make_unique<ChildProcess>([&] {
      // Starts with whether unnamed files could be refused, so that a child without that condition
      // cannot pass.
      bool succeeded = RefuseUnnamedFiles();
      for (int save = 0; save < kSaves; ++save) {
        KpatSaveA(file.c_str(), model);
        succeeded &= static_cast<bool>(CallSucceeded());
      }
      return succeeded;
    }));
  }
  // The children are all started before the first is asked for its result, so that their 2000
  // saves can overlap.
  for (auto& saver : savers) EXPECT_TRUE(saver->Succeeded());
  EXPECT_EQ(Ask(Model(KpatRestoreA(K_DEFAULT, file.c_str(), nullptr)), K_INQUIRE_WIDTH), 32);
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(StreamExportsTest, ArgumentsAreCheckedInOrder) {
  const Model large = Teach(HostImage(300, 300), {0, 0, 300, 300});
  const Result result = NewResult();
  KovId largeId = large;
  KovId resultId = result;
  Bytes block(StreamSizeOf(large));
  void* const memory = block.data();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Some cases break several rules, and the message tells which is checked first. The second has a
  // bad stream type, a bad control flag and neither target nor model, yet only the type is
  // reported; the third mends the type and gets as far as the flag.
  const std::vector<std::pair<StreamArguments, std::string>> cases = {
      {{nullptr, K_DEFAULT, 3, 0, 1, 0}, "Invalid operation"},
      {{nullptr, K_DEFAULT, K_STREAM_SAVE, 26, 1, 0}, "Invalid stream type."},
      {{nullptr, K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, 1, 0}, "Invalid control flag."},
      {{memory, K_DEFAULT, K_INQUIRE_SIZE_BYTE, K_STREAM_MEMORY, 1},
       "Memory or filename must be K_NULL when operation is K_INQUIRE_SIZE_BYTE."},
      {{nullptr, K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, 1}, "Invalid memory pointer."},
      {{nullptr, K_DEFAULT, K_STREAM_RESTORE, K_STREAM_FILE, 1}, "Invalid filename."},
      {{memory, K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, 1}, "Invalid model pointer."},
      {{memory, K_DEFAULT, K_STREAM_REPLACE, K_STREAM_MEMORY, 1, K_DEFAULT, &resultId}, "Invalid ModelId."},
      {{memory, K_DEFAULT, K_STREAM_RESTORE, K_STREAM_MEMORY, 9, K_DEFAULT, &id},
       "Version must be set to K_DEFAULT for load or restore operation."},
      {{memory, K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, 7.5, K_DEFAULT, &largeId}, "Invalid stream version."},
      {{memory, K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, 10.2, K_DEFAULT, &id}, "Invalid stream version."},
      {{memory, K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, kNaN, K_DEFAULT, &id}, "Invalid stream version."},
      {{memory, K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, 9, K_DEFAULT, &largeId},
       "Invalid stream version for this large model."},
  };
  for (const auto& [call, message] : cases) {
    KpatStreamW(call.target, call.system, call.operation, call.kind, call.version, call.control, call.model, nullptr);
    EXPECT_TRUE(CallWasRefused(message));
  }
  EXPECT_EQ(block, Bytes(block.size()));

  // The other side of the limits above: 10.1 is taken where 10.2 is not, and the large model takes
  // 9.1 where 9 is refused. The version asked for does not change the bytes.
  for (auto [saved, version] : {std::pair(id, 8.0), {id, 10.1}, {largeId, 9.1}}) {
    block.resize(StreamSizeOf(saved));
    KpatStreamA(block.data(), K_NULL, K_STREAM_SAVE, K_STREAM_MEMORY, version, K_DEFAULT, &saved, nullptr);
    EXPECT_TRUE(CallSucceeded());
    EXPECT_EQ(block, SaveToBytes(saved));
  }
}

TEST_F(StreamExportsTest, BadPointersAndIdsAreRefusedOnEveryRoad) {
  Bytes block = SaveToBytes(model);
  OnEveryRoad([&](Road) {
    // The temporary model is gone at the end of this statement, so dead is an id that has just
    // stopped being valid.
    KovId dead = Teach(Workpiece{8, 8});
    KpatStreamW(block.data(), K_DEFAULT, K_STREAM_RESTORE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, nullptr, nullptr);
    EXPECT_TRUE(CallWasRefused("Invalid model pointer."));
    KpatStreamW(block.data(), K_DEFAULT, K_STREAM_SAVE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &dead, nullptr);
    EXPECT_TRUE(CallWasRefused("Invalid ModelId."));
    KpatStreamW(nullptr, K_DEFAULT, K_STREAM_REPLACE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &id, nullptr);
    EXPECT_TRUE(CallWasRefused("Invalid memory pointer."));
    KpatStreamW(block.data(), dead, K_STREAM_RESTORE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &id, nullptr);
    EXPECT_FALSE(CallSucceeded());
    EXPECT_EQ(id, model);
  });
}

TEST_F(StreamExportsTest, RecordDescribesTheTargetByOperation) {
  Bytes block;
  const CallRecordFrame frame({});
  // Fills the same slot of one record anew and reads it back. The stream call is only described,
  // not made, so the address of the empty block will do as a target.
  const auto recorded = [&](const void* target, int64_t operation, int64_t kind) {
    AddStreamTargetParameter(frame.Record(), 1,
                             {const_cast<void*>(target), K_NULL, operation, kind, K_DEFAULT, K_DEFAULT, &id});
    const CallParam& param = HostCallGet(frame.Record(), 1);
    return std::tuple(param.kind, param.count, param.descriptor.direction);
  };
  EXPECT_EQ(recorded(&block, K_STREAM_SAVE, K_STREAM_MEMORY),
            std::tuple(ParamKind::kMemory, StreamSizeOf(model), Direction::kOut));
  EXPECT_EQ(recorded(&block, K_STREAM_RESTORE, K_STREAM_MEMORY), std::tuple(ParamKind::kMemory, 0, Direction::kIn));
  // Five characters and the terminator make 6.
  EXPECT_EQ(recorded(L"a.mod", K_STREAM_REPLACE, K_STREAM_FILE), std::tuple(ParamKind::kString, 6, Direction::kIn));
  EXPECT_EQ(recorded(nullptr, K_INQUIRE_SIZE_BYTE, K_STREAM_FILE), std::tuple(ParamKind::kMemory, 0, Direction::kIn));
}

TEST_F(StreamExportsTest, UserIsAskedForAMissingName) {
  ScriptedDesktop desktop;
  const auto choose = [&](const std::wstring& title) {
    // The step is queued now but runs when the next call opens its dialog, after choose has
    // returned, so title is captured by value.
    desktop.Then([&, title] {
      EXPECT_EQ(desktop.Top().Text(), title);
      desktop.Type(wideFile);
      desktop.Press(ui::Key::kEnter);
    });
  };
  choose(L"Save Pattern Matching NGC model");
  KpatSaveA(nullptr, model);
  EXPECT_EQ(ReadTextFile(file), SavedBytes());
  choose(L"Restore Pattern Matching NGC model");
  EXPECT_NE(Model(KpatRestoreW(K_DEFAULT, nullptr, nullptr)), K_NULL);
  choose(L"Load Pattern Matching NGC model");
  EXPECT_EQ(StreamFile(nullptr, K_STREAM_REPLACE, id), fs::file_size(file));

  // Cancelling gives no name, which is reported in the same way as a file that cannot be opened.
  desktop.Then([&] { desktop.ClickButton(L"Cancel"); });
  KpatSaveW(nullptr, model);
  EXPECT_TRUE(CouldNotOpen());
}

// The desktop has no script, so a dialog would fail the test.
TEST_F(StreamExportsTest, NobodyIsAskedOnTheDirectRoadOrWithDialogsOff) {
  const ScriptedDesktop desktop;
  {
    // The scope ends before the second half, so that there only the registry setting keeps the
    // dialog away.
    const CallRoutingScope direct(CallRouting::kAlwaysDirect);
    KpatSaveW(nullptr, model);
    EXPECT_TRUE(CouldNotOpen());
  }
  const ScratchRegistry registry;
  registry.SwitchDialogsOff();
  EXPECT_EQ(KpatRestoreW(K_DEFAULT, nullptr, nullptr), K_NULL);
  EXPECT_TRUE(CouldNotOpen());
}

}  // namespace
}  // namespace kov::pat
