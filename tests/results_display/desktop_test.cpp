// The shared library's windows on a real X server, worked with a real pointer and keyboard.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "kov/kpat.h"
#include "support/desktop/virtual_desktop.h"
#include "support/host_image.h"
#include "support/scene.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

// TurnTo finds the window by this exact text, so it must change together with the window's title.
constexpr char kResultsTitle[] = "Pattern Matching Results";
// Both buttons share one column, and the points hold for the window at its opening size. The
// resize test adds 200 to x and 100 to y, which puts Close at (700, 445).
constexpr int kButtonsX = 500;
constexpr int kCopyWithHeadersY = 55;
constexpr int kCloseY = 345;

// A result with three occurrences.
class Desktop : public testing::Test {
 protected:
  // The model is cut from pixels 32 to 95 each way, whose middle is 32 + 63 / 2 = 63.5, the pose
  // of the first workpiece. It has to be preprocessed before the search. Line and the expected
  // clipboard texts build on the count of three.
  Desktop() {
    Picture scene = RenderBackground(320, 240);
    for (const Pose pose : {Pose{63.5, 63.5}, Pose{230.25, 70.5}, Pose{150, 180.75}}) Place(scene, Workpiece{}, pose);
    const HostImage image(scene.width, scene.height, scene.pixels);
    model_ = KpatAllocModel(K_DEFAULT, image, 32, 32, 64, 64, K_MODEL_CLASSIC, nullptr);
    KpatSetNumber(model_, K_EVERY);
    KpatPreprocModel(K_NULL, model_, K_DEFAULT);
    KpatFindModel(image, model_, result_);
    EXPECT_EQ(KpatGetNumber(result_, nullptr), 3);
  }
  ~Desktop() override {
    KpatFree(result_);
    KpatFree(model_);
  }

  void ShowResults() const {
    KpatGetResult(result_, K_RESULT_IN_WINDOW, nullptr);
    EXPECT_EQ(KovErrorCode(), K_ERROR_NONE);
  }

  // Builds the text the window should copy for one occurrence from the values the library itself
  // reports, so small search errors cannot break the comparison. A position of 230.25 would read
  // 230.250, and a score keeps one decimal.
  std::string Line(size_t occurrence) const {
    const auto valueOf = [&](int64_t type) {
      // The library writes one value for each occurrence, so the array must hold as many as the
      // constructor finds. at() throws on an index past the third.
      std::array<double, 3> values{};
      KpatGetResult(result_, type, values.data());
      return values.at(occurrence);
    };
    std::array<char, 100> line{};
    std::snprintf(line.data(), line.size(), "%.3f\t%.3f\t%.1f\r\n", valueOf(K_RESULT_X), valueOf(K_RESULT_Y),
                  valueOf(K_RESULT_SCORE));
    return line.data();
  }

  KovId model_ = K_NULL;
  KovId result_ = KpatAllocResult(K_DEFAULT, K_DEFAULT, nullptr);
};

// No VirtualDesktop is made here, so nobody could close a window, and a call that waited for one
// would hang the test.
TEST_F(Desktop, WithoutADisplayTheResultsCallReturns) { ShowResults(); }

TEST_F(Desktop, CopyWithHeadersPutsTheResultOnTheClipboard) {
  VirtualDesktop desktop;
  // The first function opens the window and the second plays the user meanwhile. Close is clicked
  // last, because it lets ShowResults return and Run finish.
  desktop.Run([&] { ShowResults(); },
              [&] {
                desktop.TurnTo(kResultsTitle);
                desktop.Click(kButtonsX, kCopyWithHeadersY);
                desktop.Click(kButtonsX, kCloseY);
              });
  EXPECT_EQ(desktop.ClipboardText(), "Position X\tPosition Y\tScore\r\n" + Line(0) + Line(1) + Line(2));
}

TEST_F(Desktop, RowsAreDeletedFromTheMenuAndCopiedByShortcutInAResizedWindow) {
  constexpr int kRowsX = 50;
  constexpr int kFirstRowY = 45;
  VirtualDesktop desktop;
  desktop.Run([&] { ShowResults(); },
              [&] {
                desktop.TurnTo(kResultsTitle);
                // --sync waits until the new size has taken effect; without it the later clicks
                // could land on the old layout.
                desktop.Do("windowsize --sync " + desktop.WindowId() + " 749 467");
                // Button 3 is the right one and opens the menu on the first row.
                desktop.Click(kRowsX, kFirstRowY, 3);
                desktop.Do("key Down Down Down Return");  // the third item is "Delete"
                // Extends the selection to the last row before copying. The shortcut copies no
                // headers, unlike the button in the test above.
                desktop.Do("key shift+End ctrl+c");
                desktop.Click(kButtonsX + 200, kCloseY + 100);
              });
  // Indices 1 and 2 still mean the second and third occurrences, because deleting a row of the
  // window leaves result_ as it was.
  EXPECT_EQ(desktop.ClipboardText(), Line(1) + Line(2));
}

TEST_F(Desktop, AModelIsSavedAndRestoredThroughTheFileDialog) {
  VirtualDesktop desktop;
  const TemporaryFolder folder;
  const auto enterName = [&](const char* title, const char* name) {
    desktop.TurnTo(title);
    desktop.Do("type '" + (folder.Path() / name).string() + "'");
    desktop.Do("key Return");
  };
  // A null file name makes the library ask for one. The typed name has no extension, and the file
  // is expected as gear.mod.
  desktop.Run([&] { KpatSaveA(nullptr, model_); }, [&] { enterName("Save Pattern Matching NGC model", "gear"); });
  ASSERT_TRUE(std::filesystem::exists(folder.Path() / "gear.mod")) << KovErrorMessage();

  KovId restored = K_NULL;
  desktop.Run([&] { KpatRestoreA(K_DEFAULT, nullptr, &restored); },
              [&] { enterName("Restore Pattern Matching NGC model", "gear.mod"); });
  // 64 is the width given to KpatAllocModel in the constructor, so the restored model is the saved
  // one and not an empty handle.
  EXPECT_EQ(KpatInquire(restored, K_INQUIRE_WIDTH, nullptr), 64);
  KpatFree(restored);
}

// Whether some pixel is as red as the file dialog's warnings, and nothing else in it.
bool ShowsAWarning(const VirtualDesktop::Picture& picture) {
  // Red must exceed both green and blue by more than 64: (200, 100, 100) counts as 200 > 164,
  // while (160, 100, 100) and any grey do not.
  constexpr int kRedder = 0x40;
  // The picture holds its red, green and blue planes one after another, so the same pixel lies
  // planeSize apart. The cast comes first so that the product is computed as size_t.
  const size_t planeSize = static_cast<size_t>(picture.width) * picture.height;
  for (size_t at = 0; at < planeSize; ++at) {
    const int red = picture.planes[at];
    if (red > picture.planes[planeSize + at] + kRedder && red > picture.planes[2 * planeSize + at] + kRedder) {
      return true;
    }
  }
  return false;
}

// The name box shows the NUL, and the system would have stopped the name there.
TEST_F(Desktop, ASavedNameThatHoldsANulIsRefusedAndNoFileIsWritten) {
  VirtualDesktop desktop;
  const TemporaryFolder folder;
  bool warned = false;
  desktop.Run([&] { KpatSaveA(nullptr, model_); },
              [&] {
                desktop.TurnTo("Save Pattern Matching NGC model");
                // The NUL is added as a string of length one, since a literal converted to
                // std::string would end at it.
                desktop.CopyText((folder.Path() / "abc").string() + std::string(1, '\0') + "def");
                desktop.Do("key ctrl+v Return");
                // The warning appears at some moment after Return, so the screen is polled up to
                // 100 times, for 5 seconds of sleep at most.
                for (int look = 0; look < 100 && !warned; ++look) {
                  desktop.Do("sleep 0.05");
                  warned = ShowsAWarning(desktop.Screenshot());
                }
                // Escape closes the dialog that the refused name left open, so that KpatSaveA can
                // return.
                desktop.Do("key Escape");
              });
  EXPECT_TRUE(warned);
  EXPECT_EQ(KovErrorCode(), K_ERROR_FILE_ACCESS);
  // An empty folder also rules out a file under the shortened name, with or without an extension.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
}  // namespace kov::test
