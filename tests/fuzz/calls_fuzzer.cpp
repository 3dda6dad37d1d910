// Sequences of all the calls of kov.h and kpat.h, with wild arguments, on every road. Whatever they are, the library
// reports errors: it does not crash, hang or leak.

#include <cstdlib>

#include "fuzz/calls/application.h"
#include "support/host_scopes.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

constexpr int kMostActions = 48;

void Act(Application& app) {
  const bool isForHost = app.Byte() % 4 == 3;
  app.Pick(isForHost ? HostActions() : PatternActions())(app);
  Demand((KovErrorCode() == K_ERROR_NONE) == (*KovErrorMessage() == '\0'), "an error has a code and a message");
}

void RunApplication(std::span<const uint8_t> bytes) {
  static const TemporaryFolder kFiles;
  const SplitEverythingScope usesTheWorkers;
  Application app(bytes, kFiles.Path());
  for (int i = 0; i < kMostActions && !app.IsUsedUp(); ++i) Act(app);
}

}  // namespace
}  // namespace kov::test

// Without a display no call can wait for a user.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const kov::test::TemporaryFolder kRegistry;
  setenv("KOV_REGISTRY_DIR", kRegistry.Path().c_str(), 1);
  unsetenv("DISPLAY");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t objects = kov::HostLiveObjectCount();
  const int64_t blocks = kov::HostLiveBlockCount();
  kov::test::RunApplication({data, size});
  kov::test::Demand(kov::HostLiveObjectCount() == objects, "host objects balance");
  kov::test::Demand(kov::HostLiveBlockCount() == blocks, "host memory blocks balance");
  return 0;
}
