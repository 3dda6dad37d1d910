#pragma once

#include <gtest/gtest.h>

#include "support/desktop/scripted_desktop.h"

namespace kov::test {

// A fixture for controls: an empty dialog of 600 x 390 pixels, shown on the scripted desktop.
class OpenDialogTest : public testing::Test {
 protected:
  OpenDialogTest() {
    dialog.Create();
    dialog.SetVisible(true);
  }

  ScriptedDesktop desktop;
  ui::Dialog dialog{{L"Test", {400, 240}, true}};
};

}  // namespace kov::test
