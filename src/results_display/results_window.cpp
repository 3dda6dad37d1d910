#include "results_display/results_window.h"

#include "host/host_api.h"
#include "results_display/results_dialog.h"
#include "results_display/results_table.h"

namespace kov::pat {

void ShowResultsWindow(KovId result) {
  const CallStateScope callersError;  // a column that is refused is no failure of the caller's call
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
