#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temporary_folder.h"

// No test sees the configuration or the desktop of the person who runs it.
int main(int argc, char** argv) {
  const kov::test::TemporaryFolder registry;
  setenv("KOV_REGISTRY_DIR", registry.Path().c_str(), 1);
  unsetenv("DISPLAY");

  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
