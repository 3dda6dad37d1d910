/*
 * Plays a user against dialogs on a scripted desktop and checks results, focus, mouse, stacking
 * and painting, then lets worker threads send calls to the thread that owns a mailbox. RunModal
 * does not return until its dialog ends, so the modal tests queue their steps with Then
 * beforehand. The buttons append their labels to one string, whose order afterwards shows which of
 * them fired and when.
 */
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/backend_loader.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/panel.h"
#include "platform/ui/message_box.h"
#include "support/desktop/scripted_desktop.h"

namespace kov::pat::ui {
namespace {

using test::ScriptedDesktop;

// The buttons are attached in OnCreate, so that a dialog that is run again gets them anew after
// the end of the former run has detached them.
class ThreeButtons : public Dialog {
 public:
  ThreeButtons() : Dialog({L"Three", {200, 100}, true}) {
    // The label is read when the button fires, since the buttons get their text only in OnCreate.
    for (Button* button : {&a, &b, &c}) button->onClick = [this, button] { pressed += button->Text(); };
  }

  Button a, b, c;
  std::wstring pressed;

 private:
  void OnCreate() override {
    a.Attach(*this, ControlTemplate{1, L"a", Rect::At(4, 8, 40, 16)});
    b.Attach(*this, ControlTemplate{2, L"b", Rect::At(4, 32, 40, 16)});
    c.Attach(*this, ControlTemplate{3, L"c", Rect::At(4, 56, 40, 16)});
  }
};

TEST(Dialog, EndsAsTheUserChose) {
  ScriptedDesktop desktop;
  ThreeButtons dialog;
  desktop.Then([&] { desktop.Press(Key::kEscape); });
  EXPECT_EQ(dialog.RunModal(), DialogResult::kCancel);
  desktop.Then([&] { desktop.ClickCloseBox(); });
  EXPECT_EQ(dialog.RunModal(), DialogResult::kCancel);
  desktop.Then([&] {
    dialog.a.SetEnabled(false);  // takes the focus away, so that Enter reaches the dialog
    desktop.Press(Key::kEnter);
  });
  EXPECT_EQ(dialog.RunModal(), DialogResult::kOk);
  EXPECT_TRUE(desktop.Backend().surfaces.empty());
  EXPECT_FALSE(dialog.a.IsAttached());
}

TEST(Dialog, ReturnsAtOnceWithoutAPlugIn) {
  EXPECT_EQ(OpenPlugInBackend("/no/such/plug-in.so"), nullptr);
  EXPECT_EQ(ThreeButtons().RunModal(), DialogResult::kNotShown);
}

TEST(Dialog, TabSkipsWhatIsDisabledAndIgnoresTheStackingOrder) {
  ScriptedDesktop desktop;
  ThreeButtons dialog;
  desktop.Then([&] {
    dialog.a.Raise();
    // Raising a must not move it in the tab order: from a, three Tabs visit b, c and a again, and
    // Shift+Tab steps back to c, which gives bcac. With b disabled, the next Shift+Tab goes from c
    // straight to a.
    for (const Modifiers modifiers : {Modifiers{}, Modifiers{}, Modifiers{}, kShift}) {
      desktop.Press(Key::kTab, modifiers);
      desktop.Press(Key::kEnter);
    }
    dialog.b.SetEnabled(false);
    desktop.Press(Key::kTab, kShift);
    desktop.Press(L' ');
    desktop.Press(Key::kEscape);
  });
  dialog.RunModal();
  EXPECT_EQ(dialog.pressed, L"bcaca");
}

TEST(Dialog, AButtonFiresOnlyWhenPressedAndReleasedOnIt) {
  ScriptedDesktop desktop;
  ThreeButtons dialog;
  desktop.Then([&] {
    desktop.Drag(dialog.a, {5, 5}, {5, 45});  // onto b
    desktop.MouseDown(dialog.a, {5, 5});
    // Losing the activation drops the press begun on a, so the release that follows fires nothing
    // although it is over the button.
    desktop.Deactivate();
    desktop.MouseUp(dialog.a, {5, 5});
    dialog.b.SetEnabled(false);
    desktop.Click(dialog.b);
    desktop.Click(dialog.c);
    desktop.ClickCloseBox();
  });
  dialog.RunModal();
  EXPECT_EQ(dialog.pressed, L"c");
}

TEST(Dialog, TakesNoInputBehindAModalDialog) {
  ScriptedDesktop desktop;
  ThreeButtons dialog;
  // Replaces the handler that appends the label, so that the answer is recorded instead. The
  // message box runs inside this handler, which is why the next step finds it open and its click
  // on b has no effect.
  dialog.a.onClick = [&] { dialog.pressed += AskYesOrNo(L"Title", L"Well?") ? L"yes" : L"no"; };
  desktop.Then([&] { desktop.Click(dialog.a); });
  desktop.Then([&] {
    desktop.Click(dialog.b);
    desktop.ClickButton(L"Yes");
  });
  desktop.Then([&] {
    desktop.Click(dialog.c);
    desktop.ClickCloseBox();
  });
  dialog.RunModal();
  EXPECT_EQ(dialog.pressed, L"yesc");
}

TEST(Dialog, StaysAboveTheTopmostDialogThatIsShown) {
  ScriptedDesktop desktop;
  ThreeButtons shown, hidden, empty, opened;
  ASSERT_TRUE(shown.Create());
  shown.SetVisible(true);
  for (ThreeButtons* dialog : {&hidden, &empty}) ASSERT_TRUE(dialog->Create());
  empty.Resize({0, 40});
  empty.SetVisible(true);
  ASSERT_TRUE(opened.Create());
  const std::vector<test::ScriptedSurface*>& surfaces = desktop.Backend().surfaces;
  ASSERT_EQ(surfaces.size(), 4U);
  EXPECT_EQ(surfaces[0]->Owner(), nullptr);
  // hidden was never shown and empty has no width, so neither counts as an owner, and the dialogs
  // created after them still go to shown.
  for (int later : {1, 2, 3}) EXPECT_EQ(surfaces[later]->Owner(), surfaces[0]);
  shown.SetVisible(false);
  ThreeButtons alone;
  ASSERT_TRUE(alone.Create());
  EXPECT_EQ(surfaces.back()->Owner(), nullptr);
}

TEST(Dialog, PaintsChildrenClippedInStackingOrderAndSurvivesTheirDestruction) {
  ScriptedDesktop desktop;
  Dialog dialog({L"", {100, 100}});
  ASSERT_TRUE(dialog.Create());
  dialog.SetVisible(true);
  Panel red(0xFF0000), green(0x00FF00);
  auto blue = std::make_unique<Panel>(0x0000FF);
  red.Attach(dialog, Rect{10, 10, 50, 50});
  blue->Attach(dialog, Rect{30, 30, 70, 70});
  // The rectangle is relative to blue: it starts at 60, 60 in the dialog and is clipped at blue's
  // edges, so 69 is the last green pixel and 70 is already the dialog's face.
  green.Attach(*blue, Rect{30, 30, 5000, 5000});
  EXPECT_EQ(desktop.PixelAt(dialog, {40, 40}), 0x0000FFU);
  EXPECT_EQ(desktop.PixelAt(dialog, {69, 69}), 0x00FF00U);
  EXPECT_EQ(desktop.PixelAt(dialog, {70, 70}), theme::kFace);
  blue->Lower();
  EXPECT_EQ(desktop.PixelAt(dialog, {40, 40}), 0xFF0000U);

  // Gives the focus and the mouse to a child of blue before blue goes. The click and the key after
  // that must not follow them to a detached panel.
  green.SetFocus();
  green.CaptureMouse();
  blue.reset();
  desktop.Click(dialog, {65, 65});
  desktop.Press(L'x');
  EXPECT_EQ(desktop.PixelAt(dialog, {69, 69}), theme::kFace);
  EXPECT_FALSE(green.IsAttached());
}

TEST(MailboxThread, ASendRunsOnTheDialogsThreadAndWaitsForIt) {
  ScriptedDesktop desktop;
  ThreeButtons dialog;
  const auto mailbox = Mailbox::OfThisThread();
  const auto owner = std::this_thread::get_id();
  int served = 0;  // not atomic: the send orders the accesses
  std::jthread worker;
  desktop.Then([&] {
    worker = std::jthread([&] {
      for (int sent = 1; sent <= 100; ++sent) {
        EXPECT_TRUE(mailbox->Send([&] { served += std::this_thread::get_id() == owner ? 1 : 0; }));
        EXPECT_EQ(served, sent);
      }
    });
  });
  desktop.ThenWaitUntil([&] { return served == 100; });
  desktop.Then([&] { desktop.ClickCloseBox(); });
  dialog.RunModal();
}

TEST(MailboxThread, IsServedWithoutADesktopAndRefusesOnceItsOwnerHasEnded) {
  std::shared_ptr<Mailbox> mailbox;
  int served = 0;
  std::thread([&] {
    mailbox = Mailbox::OfThisThread();
    std::atomic<bool> finished = false;
    const std::jthread worker([&] {
      mailbox->Send([&] { ++served; });
      finished = true;
      // The flag turns true only after the send has been served, so the waiting thread must be
      // woken to test its condition again.
      mailbox->Wake();
    });
    mailbox->ServeUntil([&] { return finished.load(); });
  }).join();
  EXPECT_FALSE(mailbox->Send([&] { ++served; }));
  EXPECT_EQ(served, 1);
}

}  // namespace
}  // namespace kov::pat::ui
