/*
 * Checks who may own the interactive session and how a run passes through it. A run starts from
 * the dialog's loaded image, cuts out the selection, hands it to the view in a fixed order of
 * messages and unlocks the dialog at the end. The tests record those messages and step in from the
 * view's callback while the run is under way. Further tests cover closing the dialog during a run
 * and the services for overlays and buffers.
 */
#include "results_display/interactive/interactive_session.h"

#include <array>
#include <thread>

#include "interactive_fixture.h"

namespace kov::pat {
namespace {

using M = SessionMessage;

// The view receives its messages as plain integers, so the enumerators are converted for
// comparison.
constexpr int N(SessionMessage message) { return static_cast<int>(message); }

// The complete order of one run. Tests compare whole lists, so a missing, repeated or misplaced
// message fails them.
const std::vector<int> kRun{N(M::kStart),      N(M::kThreadBegin), N(M::kStepReady),
                            N(M::kStepPolled), N(M::kThreadDone),  N(M::kEnd)};

TEST(InteractiveSessionThread, OneSessionAtATime) {
  EXPECT_TRUE(ShowInteractive(0));
  InteractiveSession* first = GetInteractiveSession();
  // A second session is refused even on the thread that owns the first, with the same error as for
  // another thread.
  EXPECT_FALSE(ShowInteractive(0));
  EXPECT_EQ(HostLastError().code, ErrorCode::kThread);
  EXPECT_EQ(HostLastError().title, L"Thread error");
  EXPECT_EQ(HostLastError().message, L"It is impossible to show interactives dialogs in differents threads.");
  std::thread([] { EXPECT_FALSE(ShowInteractive(0)); }).join();
  // Neither refusal may disturb the session that exists.
  EXPECT_EQ(GetInteractiveSession(), first);
  DestroyInteractiveSession();
  EXPECT_EQ(GetInteractiveSession(), nullptr);
  // Once the session is destroyed, a different thread can have one; it also destroys it before it
  // ends.
  std::thread([] {
    EXPECT_TRUE(ShowInteractive(0));
    DestroyInteractiveSession();
  }).join();
}

using InteractiveRunThread = InteractiveTest;

TEST_F(InteractiveRunThread, HandsTheSelectionToTheViewInAFixedOrder) {
  const test::HostImage image = RampImage(40, 30);
  OpenDialog(image);
  // Opening the dialog with an image has already sent a message, which would stand before those of
  // the run.
  view.messages.clear();
  const std::thread::id testThread = std::this_thread::get_id();

  // Both ends are included: columns 10 to 29 make 20 and rows 5 to 14 make 10, the size of the
  // children below.
  ASSERT_TRUE(Tab().Drawing().SelectImageRect({10, 5, 29, 14}, true, 1, 40, 30));
  KovId imageChild = 0;
  KovId overlayChild = 0;
  view.onMessage = [&](int message, SessionStepBlock* step) {
    // The view is called on the thread that owns the dialog, so it may touch controls without
    // locking.
    EXPECT_EQ(std::this_thread::get_id(), testThread);
    if (message == N(M::kStart) || message == N(M::kStepReady)) {
      EXPECT_FALSE(dialog.OkButton().IsEnabled());
    }
    if (message == N(M::kEnd)) {
      EXPECT_TRUE(dialog.OkButton().IsEnabled());
    }
    // The step is read only for this message; the others leave before it is used.
    if (message != N(M::kStepReady)) return;
    // The identifiers are kept to ask after the run whether the buffers still exist.
    imageChild = step->imageBuffer;
    overlayChild = step->overlayBuffer;
    EXPECT_EQ(ImageSize(imageChild), (PixelSize{20, 10}));
    EXPECT_EQ(ImageSize(overlayChild), (PixelSize{20, 10}));
    // The child's first pixel is (10, 5) of the image: 100 + 10 + 5 = 115.
    EXPECT_EQ(test::HostImage(HostBufChild2d(imageChild, {0, 0, 1, 1})).At(0, 0), 115);
    EXPECT_EQ(step->transparentColour, kDisplayTransparentColour);
    EXPECT_EQ(step->colours[1], K_COLOR_RGB(255, 255, 255));
    EXPECT_FALSE(Session().Start(0));  // one run at a time
  };
  ASSERT_TRUE(Session().Start(5));
  // The list of messages is complete only when the run is over, so it is compared after this wait.
  Session().WaitForRun();
  EXPECT_EQ(view.messages, kRun);
  EXPECT_FALSE(Session().IsRunning());
  // The children are gone; the whole image is handed over when there is no selection.
  EXPECT_EQ(TypeOfObject(imageChild), ObjectType::kNone);
  EXPECT_EQ(TypeOfObject(overlayChild), ObjectType::kNone);
  // A selection one pixel wide stands for the whole image, as does none.
  ASSERT_TRUE(Tab().Drawing().SelectImageRect({10, 5, 10, 14}, true, 1, 40, 30));
  view.onMessage = [&](int message, SessionStepBlock* step) {
    if (message != N(M::kStepReady)) return;
    // The loaded buffers themselves are handed over here, not children cut from them.
    EXPECT_EQ(step->imageBuffer, Tab().LoadedBuffer());
    EXPECT_EQ(step->overlayBuffer, Tab().GetOverlayBuffer());
  };
  ASSERT_TRUE(Session().Start(5));
  Session().WaitForRun();
  // The callback from the run before stays in place and makes the same checks without a selection.
  Tab().Drawing().SetHasSelection(false);
  ASSERT_TRUE(Session().Start(5));
  Session().WaitForRun();
  EXPECT_EQ(HostLastError().code, ErrorCode::kNone);
}

TEST_F(InteractiveRunThread, StartsOnlyWithAnImageAndADialog) {
  OpenDialog(0);
  EXPECT_FALSE(Session().Start(0));
  const test::HostImage image = RampImage(8, 8);
  ASSERT_TRUE(Tab().ShowBuffer(image));
  // Now there is an image but the session knows no dialog, which is the other ground for refusal.
  Session().SetDialog(nullptr);
  EXPECT_FALSE(Session().Start(0));
  // The single message comes from ShowBuffer; a refused start sends nothing and leaves the buttons
  // enabled.
  EXPECT_EQ(view.messages, std::vector<int>{kImageLoadedMessage});
  EXPECT_TRUE(dialog.OkButton().IsEnabled());
}

TEST_F(InteractiveRunThread, AClosedDialogWaitsForItsRun) {
  const test::HostImage image = RampImage(40, 30);
  OpenDialog(image);
  view.messages.clear();
  view.onMessage = [&](int message, SessionStepBlock*) {
    if (message != N(M::kStepReady)) return;
    desktop.ClickCloseBox();  // greyed: ignored
    EXPECT_TRUE(dialog.IsVisible());
    // Ending the dialog in the middle of a run does not cut the run short: the full list of
    // messages is still expected below.
    dialog.EndDialog(ui::DialogResult::kCancel);
    Session().RequestStop();
  };
  ASSERT_TRUE(Session().Start(0));
  dialog.Destroy();  // serves the rest of the run first
  EXPECT_EQ(view.messages, kRun);
  EXPECT_TRUE(Session().IsStopRequested());
  // Destroying the dialog also detaches it from the session, which itself lives on.
  EXPECT_EQ(Session().Source(), nullptr);
  EXPECT_EQ(Session().Dialog(), nullptr);
}

using InteractiveServices = InteractiveTest;

TEST_F(InteractiveServices, ClearAndMarkTheOverlayOfTheShownImage) {
  const test::HostImage image = RampImage(20, 10);
  OpenDialog(image, true);
  const KovId overlay = Tab().GetOverlayBuffer();
  // A different colour first, so that the clearing shows. The pixel read afterwards is the last of
  // the 20 x 10, which proves that the whole overlay was reached.
  HostBufClear(overlay, K_COLOR_RGB(9, 9, 9));
  Session().ClearOverlays();
  std::array<uint8_t, 3> pixel{};
  ASSERT_TRUE(HostBufGet2d(overlay, {19, 9, 1, 1}, pixel.data(), pixel.size()));
  EXPECT_EQ(pixel, (std::array<uint8_t, 3>{1, 2, 3}));

  // A change of the marks in the results pane tells the host that the overlay has changed.
  CResultControl& results = *Session().GetResultsControl();
  // The callback draws nothing, so a new stamp on the overlay can come only from the control's own
  // notice.
  results.SetRowMarkedCallback([](RowKey, CResultControl*, int64_t) {});
  results.SetColumnTitles(L"N;", true);
  results.AddRow(L"1;");
  // Taken after the row is added, so that the selection alone accounts for the change.
  const int64_t stamp = ImageStamp(overlay);
  results.SelectAllRows();
  EXPECT_NE(ImageStamp(overlay), stamp);

  // The start values are the wrong way round, so a call that wrote nothing would fail.
  int64_t maximum = 0;
  int64_t minimum = 1;
  InteractiveSession::QueryDisplayBounds(Tab().DisplayId(), maximum, minimum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 255);
  // 6 is binary 110. Asking for 2 (010) succeeds, while 3 (011) fails because its lowest bit is
  // missing: each requested bit must be set.
  HostSysControl(SystemItem::kFeatureBits, 6);
  EXPECT_TRUE(SystemHasFeatureBits(K_DEFAULT, 2));
  EXPECT_FALSE(SystemHasFeatureBits(K_DEFAULT, 3));
  // The setting belongs to the process, so it is put back for the tests that follow.
  HostSysControl(SystemItem::kFeatureBits, 0);

  KovId copy = 0;
  AllocateLikeBuffer(image, copy, 7);
  EXPECT_EQ(ImageSize(copy), (PixelSize{20, 10}));
  EXPECT_EQ(test::HostImage(copy).At(19, 9), 7);
  EXPECT_EQ(HostLastError().code, ErrorCode::kNone);
}

}  // namespace
}  // namespace kov::pat
