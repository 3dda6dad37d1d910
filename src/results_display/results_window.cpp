#include "results_display/results_window.h"

#include "results_display/results_dialog.h"
#include "results_display/results_table.h"

namespace kov::pat {

void ShowResultsWindow(KovId result) {
  ResultsTable table;
  RunResultsDialog(table, result, {}, L"Pattern Matching Results");
}

void RunResultsDialog(ModuleResourceScope& table, KovId result, const ResultTypes& resultTypes,
                      std::wstring_view title) {
  CResultsDialog dialog;
  dialog.ResultList().SetInsertionMode(InsertionMode::kHoldUntilCreated);
  table.Fill(result, dialog, resultTypes);
  dialog.SetCaption(std::wstring(title));
  dialog.RunModal();
}

}  // namespace kov::pat
