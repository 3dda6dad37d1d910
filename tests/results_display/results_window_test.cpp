/*
 * Opens the results window on a real search result and checks its columns, its rows and when it
 * stays closed. The call that opens the window blocks until it is closed, so each test queues its
 * clicks first and they run inside that call. What the window shows is read from its header or
 * from the text it puts on the clipboard, and is compared with values read straight from the
 * result.
 */
#include "results_display/results_window.h"

#include <array>
#include <cstdio>
#include <functional>

#include "results_display/list/result_control.h"
#include "results_display/results_table.h"
#include "support/api_fixture.h"
#include "support/desktop/scripted_desktop.h"
#include "support/scratch_registry.h"

namespace kov::test {
namespace {

// A result with two occurrences, from a search for one upright model.
class ResultsWindow : public ApiTest {
 protected:
  // K_EVERY lets the search return both workpieces of the scene. The number is set before
  // preprocessing, and the model is preprocessed before the find.
  ResultsWindow() {
    KpatSetNumber(model_, K_EVERY);
    KpatPreprocModel(K_NULL, model_, K_DEFAULT);
    KpatFindModel(image_, model_, result_);
  }

  // What "Copy With Headers" gives in the window that `open` opens.
  std::string CopiedFrom(const std::function<void()>& open) {
    desktop_.Then([this] {
      desktop_.ClickButton(L"Copy With Headers");
      desktop_.ClickButton(L"Close");
    });
    open();
    // The fallback tells a window that never copied from one that copied an empty text, which is
    // what a result without occurrences gives.
    return desktop_.Backend().clipboard.value_or("nothing copied");
  }

  // The format must take exactly two doubles. A missing occurrence makes at() throw instead of
  // giving a wrong line.
  std::string Line(const char* format, int64_t firstType, int64_t secondType, size_t occurrence) const {
    std::array<char, 100> line{};
    std::snprintf(line.data(), line.size(), format, ValuesOf(result_, firstType).at(occurrence),
                  ValuesOf(result_, secondType).at(occurrence));
    return line.data();
  }

  ScriptedDesktop desktop_;
  // Members are initialised in the order of their declaration, so the workpiece has to stand
  // before the image and the model that are made from it.
  const Workpiece workpiece_;
  const HostImage image_ = ToImage(SceneWith(workpiece_, {{80.25, 70.5}, {220, 160.75}}));
  const Model model_ = Teach(workpiece_);
  const Result result_ = NewResult();
};

TEST_F(ResultsWindow, LeavesOutRefusedColumnsQuietlyAndChangesNothing) {
  int callbacks = 0;
  KovSetErrorCallback([](int64_t, const char*, void* count) { ++*static_cast<int*>(count); }, &callbacks);
  const std::vector<Occurrence> before = OccurrencesOf(result_);
  desktop_.Then([&] {
    EXPECT_EQ(desktop_.Top().Text(), L"Pattern Matching Results");
    auto& control = desktop_.Find<pat::CResultControl>();
    ui::ListHeader& header = control.List().Header();
    // Model Index and Angle are absent after this search for one model at a fixed orientation, and
    // the callback count below shows that leaving them out reports no error.
    EXPECT_EQ(desktop_.TextsIn(header), (Texts{L"Position X", L"Position Y", L"Score"}));
    EXPECT_EQ(header.TotalWidth(), 90 + 90 + 60);
    // Two clicks, because a sort that changes direction at each click could leave the first row in
    // place after one of them, but not after both.
    for (int click = 0; click < 2; ++click) {
      desktop_.Click(header, header.ColumnRect(0).Centre());
      EXPECT_EQ(control.RowOfItem(0)->key, 1) << "titles do not sort here";
    }
    // This empties the list only. The comparison with `before` shows that the result keeps its
    // occurrences.
    desktop_.ClickButton(L"Delete All");
    desktop_.ClickCloseBox();
  });
  KpatGetResult(result_, K_RESULT_IN_WINDOW, nullptr);
  EXPECT_TRUE(CallSucceeded());
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(OccurrencesOf(result_), before);

  KpatGetResult(K_NULL, K_RESULT_IN_WINDOW, nullptr);
  EXPECT_EQ(callbacks, 1);
  // The callback holds the address of a local variable, so it must be gone before the test returns
  // and the fixture frees its objects.
  KovSetErrorCallback(nullptr, nullptr);
}

TEST_F(ResultsWindow, ShowsChosenTypesOnceEachInTheirOrder) {
  pat::ResultsTable table;
  // The second score is dropped and K_RESULT_SPARE gets no column, which leaves Score and Position
  // X in the order of their first mention.
  const pat::ResultTypes types{K_RESULT_SCORE, K_RESULT_SPARE, K_RESULT_X, K_RESULT_SCORE};
  EXPECT_EQ(CopiedFrom([&] { RunResultsDialog(table, result_, types, L"Chosen"); }),
            "Score\tPosition X\r\n" + Line("%.1f\t%.3f\r\n", K_RESULT_SCORE, K_RESULT_X, 0) +
                Line("%.1f\t%.3f\r\n", K_RESULT_SCORE, K_RESULT_X, 1));
}

TEST_F(ResultsWindow, ShowsAllColumnsOfAPooledSearchWhenArgumentsAreNotChecked) {
  // The find takes arrays of plain ids, and an OwnedId is not one, so the ids are copied to
  // variables whose addresses can be passed.
  const KovId model = model_, result = result_;
  KpatFindMultipleModel(image_, &model, &result, 1, K_FIND_POOLED);
  const ArgumentCheckingScope unchecked(K_OFF);
  const std::string text = CopiedFrom([&] { KpatGetResult(result_, K_RESULT_IN_WINDOW, nullptr); });
  EXPECT_TRUE(text.starts_with("Model Index\tAngle\tPosition X\tPosition Y\tScore\r\n" +
                               Line("%.0f\t%.2f\t", K_RESULT_MODEL_INDEX, K_RESULT_ANGLE, 0)))
      << text;
}

TEST_F(ResultsWindow, HasNoTitlesWithoutOccurrences) {
  const Result empty = NewResult();
  EXPECT_EQ(CopiedFrom([&] { KpatGetResult(empty, K_RESULT_IN_WINDOW, nullptr); }), "");
  // Called directly, K_NULL opens an empty window, whereas KpatGetResult reports an error for the
  // same id.
  EXPECT_EQ(CopiedFrom([] { pat::ShowResultsWindow(K_NULL); }), "");
}

// The script has no steps, so a window that opens fails the test.
TEST_F(ResultsWindow, StaysClosedForARefusedOrDirectCallAndWhenSwitchedOff) {
  std::array<double, 2> values{};
  KpatGetResult(result_, K_RESULT_IN_WINDOW, values.data());
  EXPECT_TRUE(CallWasRefused("Pattern result pointer must be K_NULL with interactive dialogs."));
  {
    // The scope ends with its block, so the call after it is an ordinary one again and only the
    // registry setting can keep the window closed.
    const DirectCallScope nested;
    KpatGetResult(result_, K_RESULT_IN_WINDOW, nullptr);
  }
  const ScratchRegistry registry;
  registry.SwitchDialogsOff();
  KpatGetResult(result_, K_RESULT_IN_WINDOW, nullptr);
  EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace kov::test
