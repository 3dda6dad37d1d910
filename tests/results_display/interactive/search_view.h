// A view for the interactive dialog whose step searches the selection for a taught pattern: it lists every
// occurrence in the results pane and marks it in the overlay.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "kov/kov.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static_text.h"
#include "platform/ui/dialog.h"
#include "results_display/interactive/interactive_session.h"

namespace kov::pat {

class SearchView final : public InteractiveView {
 public:
  static constexpr wchar_t kCaption[] = L"Search the selection";
  static constexpr wchar_t kSearchButton[] = L"Search";

  // The model must be preprocessed and outlive the view.
  explicit SearchView(KovId model);
  ~SearchView() override;

  void OnInteractiveMessage(int message, SessionStepBlock* step) override;

  // Called on the dialog's thread after the image tab has shown a new image.
  std::function<void()> onImageLoaded;

  // Both may be read from any thread.
  int64_t Found() const { return found_; }
  int64_t RunsEnded() const { return runsEnded_; }

 protected:
  void OnCreate() override;
  void OnPaint(ui::Painter& painter) override;

 private:
  void Search(const SessionStepBlock& step);

  KovId model_;
  KovId result_;
  KovId ink_;
  ui::Button search_;
  ui::StaticText status_{{.wrapped = true}};
  std::atomic<int64_t> found_ = 0;
  std::atomic<int64_t> runsEnded_ = 0;
};

// The scene of the demonstration: workpieces on a textured belt, and a model taught from the first one.
KovId MakeDemoScene();
KovId TeachDemoModel(KovId scene);

// Installs the session, runs the tabbed dialog with results around the view, and ends the session. With an image, the
// dialog opens showing it.
ui::DialogResult RunSearchDialog(SearchView& view, KovId image);

}  // namespace kov::pat
