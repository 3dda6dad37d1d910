/*
 * Sets up one interactive session on a scripted desktop for the tests that share it. The fixture
 * starts the session before each test and ends it afterwards, and OpenDialog ties the dialog to
 * the session and to a view that records its messages. Tests hook into a run through that view's
 * callback.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/host_api.h"
#include "results_display/interactive/interactive_session.h"
#include "results_display/interactive/ok_cancel_dialog.h"
#include "support/desktop/scripted_desktop.h"
#include "support/host_image.h"

namespace kov::pat {

// Keeps what a run tells it.
class RecordingView final : public InteractiveView {
 public:
  void OnInteractiveMessage(int message, SessionStepBlock* step) override {
    // The message is stored before the callback runs, so a callback finds its own message at the
    // end of the list.
    messages.push_back(message);
    if (onMessage) onMessage(message, step);
  }

  std::vector<int> messages;
  std::function<void(int message, SessionStepBlock* step)> onMessage;
};

// An image whose pixel (x, y) is 100 + x + y.
inline test::HostImage RampImage(int width, int height) {
  // Pixels are stored row by row. Values wrap past 255, so a test that counts on the formula needs
  // x + y of at most 155.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint8_t>(100 + x + y));
  }
  return {width, height, pixels};
}

// The process's session, on the scripted desktop.
class InteractiveTest : public testing::Test {
 protected:
  InteractiveTest() {
    HostClearError();
    EXPECT_TRUE(ShowInteractive(0));
  }
  // The body runs before the members are destroyed, so the session ends while dialog, view and
  // desktop still exist.
  ~InteractiveTest() override { DestroyInteractiveSession(); }

  static InteractiveSession& Session() { return *GetInteractiveSession(); }

  // Opens a tabbed dialog, modeless, that shows an image on its second tab.
  void OpenDialog(KovId image, bool withResults = false) {
    dialog.configuration = {.contextView = &view,
                            .contextSize = {150, 120},
                            .contextTemplate = 300,
                            .caption = L"Interactive",
                            .tabbed = true,
                            .showOpen = true,
                            .resizable = true,
                            .withResults = withResults,
                            .startBuffer = image};
    Session().SetDialog(&dialog);
    ASSERT_TRUE(dialog.Create());
    dialog.SetVisible(true);
  }

  CTabImage& Tab() { return dialog.Frame()->ImageTab(); }

  test::ScriptedDesktop desktop;
  RecordingView view;
  // Declared last and so destroyed first, before the view that its configuration points to and the
  // desktop it is shown on.
  COkCancelInteractiveDialog dialog;
};

}  // namespace kov::pat
