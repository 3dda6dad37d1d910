/*
 * Turns a search result into titles, widths and rows of text and puts them into the list of the
 * results dialog. Fill settles which columns are wanted, has them read one at a time through the
 * exports, and hands the finished texts to the list. The rows are sized from the occurrence count
 * before any column is read, since each column appends its cells to them.
 */
#include "results_display/results_table.h"

#include <algorithm>
#include <string>

#include "foundation/text/wide_string.h"
#include "host/host_api.h"
#include "kov/kpat.h"
#include "results_display/host_setting_guard.h"
#include "results_display/list/string_tokenizer.h"
#include "results_display/results_dialog.h"

namespace kov::pat {
namespace {

constexpr ResultColumn kColumns[] = {
    {K_RESULT_MODEL_INDEX, L"90;", L"Model Index", L"%.0f"},
    {K_RESULT_ANGLE, L"60;", L"Angle", L"%.2f"},
    {K_RESULT_X, L"90;", L"Position X", L"%.3f"},
    {K_RESULT_Y, L"90;", L"Position Y", L"%.3f"},
    {K_RESULT_SCORE, L"60;", L"Score", L"%.1f"},
};

// In the form that the results list takes.
struct TableTexts {
  std::wstring titles;
  std::wstring widths;
  std::vector<std::wstring> rows;
};

void AppendColumn(KovId result, const ResultColumn& column, TableTexts& texts) {
  // Never empty, because the export takes a null array for a mistake.
  std::vector<double> values(std::max<size_t>(texts.rows.size(), 1));
  KpatGetResult(result, column.resultType, values.data());
  // Leaves before anything is appended, so a refused column is missing from titles, widths and
  // rows alike and the others stay aligned.
  if (ErrorIsPending()) return;
  texts.widths += column.widthText;
  texts.titles.append(column.title) += kItemSeparator;
  for (size_t row = 0; row < texts.rows.size(); ++row) {
    // An angle of 12.4 with the format %.2f becomes 12.40 and a separator.
    texts.rows[row].append(WideString::Format(column.format, values[row]).View()) += kItemSeparator;
  }
}

TableTexts ReadResult(KovId result, const ResultTypes& types) {
  TableTexts texts;
  // A negative count would turn into a huge size, so it is raised to 0.
  texts.rows.resize(std::max<int64_t>(KpatGetNumber(result, nullptr), 0));
  const HostSettingGuard quiet(true);
  for (const int64_t type : types) {
    const ResultColumn* column = std::ranges::find(kColumns, type, &ResultColumn::resultType);
    if (column != std::end(kColumns)) AppendColumn(result, *column, texts);
  }
  return texts;
}

}  // namespace

std::span<const ResultColumn> ResultsTable::DefineColumns() { return kColumns; }

ResultTypes ResultsTable::CollectResultTypes(const ResultTypes& given) {
  ResultTypes types;
  for (const int64_t type : given) {
    // X, Score, X gives X, Score: the first mention sets the order of the columns.
    if (std::ranges::find(types, type) == types.end()) types.push_back(type);
  }
  if (given.empty()) {
    for (const ResultColumn& column : DefineColumns()) types.push_back(column.resultType);
  }
  return types;
}

void ResultsTable::Fill(KovId result, CResultsDialog& dialog, const ResultTypes& resultTypes) {
  CResultControl& list = dialog.ResultList();
  list.SetHeaderSortDisabled(true);
  if (result == K_NULL) return;
  const TableTexts texts = ReadResult(result, CollectResultTypes(resultTypes));
  if (texts.rows.empty()) return;
  list.SetColumnTitles(texts.titles, false);
  list.SetColumnWidths(texts.widths, false);
  for (const std::wstring& row : texts.rows) list.AddRow(row);
}

}  // namespace kov::pat
