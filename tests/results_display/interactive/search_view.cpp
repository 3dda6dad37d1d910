/*
 * Runs a pattern search as the step of an interactive session. The button starts the session,
 * whose messages arrive in OnInteractiveMessage: a ready step is searched, drawn into the overlay
 * and listed row by row, and the end of a run puts the last count in the status text. One result
 * buffer and one drawing context serve successive searches. The remaining functions build a scene,
 * teach a model from it and run the dialog, with the session opened before the dialog and ended
 * after it.
 */
#include "search_view.h"

#include <cstdio>

#include "host/host_api.h"
#include "kov/kpat.h"
#include "platform/ui/theme.h"
#include "results_display/interactive/ok_cancel_dialog.h"
#include "support/scene.h"

namespace kov::pat {
namespace {

constexpr int kMargin = 10;
constexpr ui::Size kButtonSize{90, 26};

// Every cell ends in a semicolon, and the order must match the titles set in Search. For example,
// 80, 80 and 99.5 give "80.00;80.00;99.5;".
std::wstring Row(double x, double y, double score) {
  wchar_t row[80];
  std::swprintf(row, std::size(row), L"%.2f;%.2f;%.1f;", x, y, score);
  return row;
}

}  // namespace

// The result and the context belong to the view and are freed in its destructor; the model is only
// borrowed.
SearchView::SearchView(KovId model)
    : model_(model), result_(KpatAllocResult(K_DEFAULT, K_DEFAULT, nullptr)), ink_(KovGraphicsContextAlloc()) {
  KovGraphicsContextSetColor(ink_, K_COLOR_RGB(255, 60, 40));
  search_.SetText(kSearchButton);
  // The session is looked up at the click, not captured, so a click while there is none does
  // nothing.
  search_.onClick = [] {
    if (InteractiveSession* session = GetInteractiveSession()) session->Start(0);
  };
  status_.SetText(L"Open an image, drag a rectangle over it on the second tab, and search it here.");
}

SearchView::~SearchView() {
  KpatFree(result_);
  KovGraphicsContextFree(ink_);
}

void SearchView::OnCreate() {
  search_.Attach(*this, ui::Rect::At({kMargin, kMargin}, kButtonSize));
  // The text starts below the button, at 2 * 10 + 26 = 46. In a client area 260 wide it is 240
  // wide.
  status_.Attach(*this, ui::Rect::At(kMargin, 2 * kMargin + kButtonSize.height, ClientSize().width - 2 * kMargin,
                                     3 * kButtonSize.height));
}

void SearchView::OnPaint(ui::Painter& painter) { painter.Fill(ClientRect(), ui::theme::kFace); }

void SearchView::OnInteractiveMessage(int message, SessionStepBlock* step) {
  // This message is no SessionMessage case here, so it is handled before the cast. Calling an
  // empty std::function would throw, hence the test.
  if (message == kImageLoadedMessage) {
    if (onImageLoaded) onImageLoaded();
    return;
  }
  switch (static_cast<SessionMessage>(message)) {
    case SessionMessage::kStart:
      status_.SetText(L"Searching...");
      return;
    // The one message that dereferences the step, so it must come with one.
    case SessionMessage::kStepReady:
      Search(*step);
      return;
    case SessionMessage::kEnd: {
      wchar_t text[80];
      std::swprintf(text, std::size(text), L"%lld found in the selection.", static_cast<long long>(found_.load()));
      status_.SetText(text);
      // Counted last, so that a thread which sees the count rise finds the run's found_ already
      // stored.
      ++runsEnded_;
      return;
    }
    default:
      return;
  }
}

// On the dialog's thread, while the worker waits.
void SearchView::Search(const SessionStepBlock& step) {
  KpatFindModel(step.imageBuffer, model_, result_);
  found_ = KpatGetNumber(result_, nullptr);
  // Without clearing first, the marks of the previous step would stay in the overlay.
  HostBufClear(step.overlayBuffer, static_cast<double>(step.transparentColour));
  KpatDraw(ink_, result_, step.overlayBuffer, K_DRAW_OUTLINE | K_DRAW_CROSS, K_DEFAULT, K_DEFAULT);

  CResultControl* results = GetInteractiveSession()->GetResultsControl();
  // Without a results pane the count and the overlay are still up to date; just the listing is
  // skipped.
  if (results == nullptr) return;
  results->BeginUpdate();
  results->ClearRows();
  results->SetColumnTitles(L"Position X;Position Y;Score;", true);
  std::vector<double> xs(found_), ys(found_), scores(found_);
  KpatGetResult(result_, K_RESULT_X, xs.data());
  KpatGetResult(result_, K_RESULT_Y, ys.data());
  KpatGetResult(result_, K_RESULT_SCORE, scores.data());
  // In the whole image: the step's may be cut from it.
  const auto left = static_cast<double>(HostBufInquire(step.imageBuffer, BufItem::kOffsetX));
  const auto top = static_cast<double>(HostBufInquire(step.imageBuffer, BufItem::kOffsetY));
  // If the step's image starts at (40, 30), an occurrence at (12.5, 8) in it is listed at 52.50
  // and 38.00.
  for (int64_t n = 0; n < found_; ++n) results->AddRow(Row(left + xs[n], top + ys[n], scores[n]));
  results->EndUpdate();
  results->AutoSizeColumns();
}

// Allocates a new image with each call, which the caller then owns.
KovId MakeDemoScene() {
  test::Picture scene = test::RenderBackground(480, 300, 7);
  for (const test::Pose pose : {test::Pose{80, 80}, test::Pose{250, 90, 20}, test::Pose{400, 110, -35},
                                test::Pose{150, 220, 10}, test::Pose{330, 225, 0}}) {
    test::Place(scene, test::Workpiece{}, pose);
  }
  const KovId image = KovImageAlloc(scene.width, scene.height);
  KovImagePut(image, scene.pixels.data(), scene.width);
  return image;
}

KovId TeachDemoModel(KovId scene) {
  // The window at (48, 48) is 64 wide and high, so its centre is 48 + 32 = 80, the position of the
  // first workpiece in MakeDemoScene. Moving one means moving the other.
  const KovId model = KpatAllocModel(K_DEFAULT, scene, 48, 48, 64, 64, K_MODEL_CLASSIC, nullptr);
  KpatSetNumber(model, K_EVERY);
  KpatSetAngle(model, K_ANGLE_SWITCH, K_ON);
  // The scene's poses turn from -35 to 20, within this range.
  KpatSetAngle(model, K_ANGLE_RANGE_BELOW, 45);
  KpatSetAngle(model, K_ANGLE_RANGE_ABOVE, 45);
  // Comes after the settings, and gives the view the preprocessed model it requires.
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

ui::DialogResult RunSearchDialog(SearchView& view, KovId image) {
  if (!ShowInteractive(0)) return ui::DialogResult::kNotShown;
  ui::DialogResult result = ui::DialogResult::kNotShown;
  {
    // The block ends the dialog's life before the session is destroyed, as the session is handed
    // the dialog's address.
    COkCancelInteractiveDialog dialog;
    dialog.configuration = {.contextView = &view,
                            .contextSize = {260, 190},
                            .contextTemplate = 300,
                            .caption = SearchView::kCaption,
                            .tabbed = true,
                            .showOpen = true,
                            .resizable = true,
                            .withResults = true,
                            .startBuffer = image};
    GetInteractiveSession()->SetDialog(&dialog);
    result = dialog.RunModal();
  }
  DestroyInteractiveSession();
  return result;
}

}  // namespace kov::pat
