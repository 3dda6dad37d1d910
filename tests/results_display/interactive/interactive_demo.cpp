// Opens the interactive dialog with a step that searches the selection for a taught pattern.
//
//   interactive_demo [image file]
//
// The pattern is the first workpiece of a scene that the program draws and shows at first. Exits with 0 when the user
// chooses OK, 1 when they cancel, and 2 when there is no desktop or the file cannot be read.
#include <cstdio>

#include "kov/kpat.h"
#include "platform/ui/backend_loader.h"
#include "search_view.h"

int main(int argc, char** argv) {
  using namespace kov::pat;
  ui::SetBackendFactory([] { return ui::OpenPlugInBackend(KOVPAT_DISPLAY_PLUG_IN); });
  const KovId scene = MakeDemoScene();
  const KovId model = TeachDemoModel(scene);
  const KovId shown = argc > 1 ? KovImageLoad(argv[1]) : scene;
  int status = 2;
  if (shown == K_NULL) {
    std::fprintf(stderr, "%s\n", KovErrorMessage());
  } else {
    SearchView view(model);
    const ui::DialogResult result = RunSearchDialog(view, shown);
    status = result == ui::DialogResult::kOk ? 0 : result == ui::DialogResult::kCancel ? 1 : 2;
  }
  if (shown != scene) KovImageFree(shown);
  KpatFree(model);
  KovImageFree(scene);
  return status;
}
