// The interactive dialog on a real X server, worked with a real pointer and keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "host/host_api.h"
#include "kov/kpat.h"
#include "platform/ui/backend_loader.h"
#include "results_display/interactive/ok_cancel_dialog.h"
#include "search_view.h"
#include "support/desktop/virtual_desktop.h"
#include "support/temporary_folder.h"

namespace kov::pat {
namespace {

// Where the user finds things, in the dialog's coordinates, once the dialog has shown an image.
struct Places {
  // Filled on the thread that runs the dialog and read on the one that plays the user, hence the
  // mutex in the test.
  ui::Point open, ok, contextTab, imageTab, zoomOut, search, imageOrigin;
};

ui::Point CentreOf(const ui::Window& window) { return window.ToRoot(window.ClientRect().Centre()); }

// Saves what the window shows when a folder for pictures is given.
void KeepScreenshot(const test::VirtualDesktop& desktop, const char* name) {
  // Without the variable the function does nothing, so an ordinary run leaves no pictures behind.
  const char* folder = std::getenv("KOVPAT_SCREENSHOTS");
  if (folder == nullptr) return;
  const test::VirtualDesktop::Picture picture = desktop.Screenshot();
  const KovId image = HostBufAllocColor(3, {picture.width, picture.height});
  // The screenshot's planes are copied in one block, so the buffer needs the same three bands and
  // the same size as the picture.
  HostBufPut(image, picture.planes.data(), picture.planes.size());
  KovImageSave(image, (std::filesystem::path(folder) / name).c_str());
  HostBufFree(image);
}

// Walks the whole path of a user: open a file, zoom out, drag a selection, search it from the
// context tab and choose OK. The scene goes through a file so that the Open dialog has something
// to load.
TEST(InteractiveDesktop, AnImageIsOpenedZoomedSelectedAndSearched) {
  // The factory has to be set before the dialog opens, since it supplies the backend that the
  // windows use.
  ui::SetBackendFactory([] { return ui::OpenPlugInBackend(KOVPAT_DISPLAY_PLUG_IN); });
  const test::TemporaryFolder folder;
  const KovId scene = MakeDemoScene();
  const std::filesystem::path file = folder.Path() / "belt.png";
  KovImageSave(scene, file.c_str());
  const KovId model = TeachDemoModel(scene);

  SearchView view(model);
  std::mutex mutex;
  std::optional<Places> places;
  // The positions are asked of the live controls when the image arrives, so the clicks that follow
  // do not depend on fixed coordinates.
  view.onImageLoaded = [&] {
    COkCancelInteractiveDialog& open = *GetInteractiveSession()->Dialog();
    CTabImage& tab = open.Frame()->ImageTab();
    // TabRect counts from the tab control, so the control's own origin is added below to get
    // dialog coordinates.
    const ui::Rect tabs = open.TabControl().Bounds();
    const std::lock_guard lock(mutex);
    places = Places{CentreOf(open.OpenButton()),
                    CentreOf(open.OkButton()),
                    open.TabControl().TabRect(0).Centre() + tabs.Origin(),
                    open.TabControl().TabRect(1).Centre() + tabs.Origin(),
                    CentreOf(tab.ZoomOutButton()),
                    view.ToRoot({55, 23}),
                    tab.ImageFrame().ToRoot({})};
  };
  const auto placesOnceShown = [&] {
    for (;;) {
      {
        // The lock ends with the inner block, before the sleep, or the callback could hardly get
        // in to store the places.
        const std::lock_guard lock(mutex);
        if (places) return *places;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };

  test::VirtualDesktop desktop;
  ui::DialogResult result = ui::DialogResult::kNotShown;
  desktop.Run([&] { result = RunSearchDialog(view, K_NULL); },
              [&] {
                const std::string caption = "Search the selection";
                desktop.TurnTo(caption);
                // Fixed numbers are needed here, because the places are known only after the first
                // image has loaded.
                desktop.Click(454, 94);  // Open..., below OK and Cancel
                desktop.TurnTo("Open");
                desktop.Do("type '" + file.string() + "'");
                desktop.Do("key Return");
                desktop.TurnTo(caption);
                const Places at = placesOnceShown();
                // One step out shows the image at half size, so image pixel (330, 170) lies at
                // (165, 85) from the image's origin.
                desktop.Click(at.zoomOut.x, at.zoomOut.y);
                // Image pixels (20, 20) to (330, 170), at half size.
                desktop.MoveTo(at.imageOrigin.x + 10, at.imageOrigin.y + 10);
                desktop.Do("mousedown 1");
                // The move in between gives the drag a point on its way, as a real hand would.
                desktop.MoveTo(at.imageOrigin.x + 90, at.imageOrigin.y + 50);
                desktop.MoveTo(at.imageOrigin.x + 165, at.imageOrigin.y + 85);
                desktop.Do("sleep 0.6 mouseup 1");
                // The button that starts the search sits on the context tab, while the drag was
                // made on the image tab.
                desktop.Click(at.contextTab.x, at.contextTab.y);
                desktop.Click(at.search.x, at.search.y);
                while (view.RunsEnded() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // The run has ended, but the window may still be painting, so the picture waits a
                // little.
                desktop.Do("sleep 0.3");
                KeepScreenshot(desktop, "interactive_context.png");
                desktop.Click(at.imageTab.x, at.imageTab.y);
                desktop.Do("sleep 0.3");
                KeepScreenshot(desktop, "interactive_dialog.png");
                // OK is greyed during a run, which is another reason for the wait on RunsEnded
                // above.
                desktop.Click(at.ok.x, at.ok.y);
              });
  EXPECT_EQ(result, ui::DialogResult::kOk);
  EXPECT_EQ(view.RunsEnded(), 1);
  // The count belongs to the dragged area, so other drag points may need another number.
  EXPECT_EQ(view.Found(), 2);
  KpatFree(model);
  KovImageFree(scene);
}

}  // namespace
}  // namespace kov::pat
