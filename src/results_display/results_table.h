#pragma once

#include <cstdint>
#include <span>

#include "results_display/module_resource_scope.h"

namespace kov::pat {

struct ResultColumn {
  int64_t resultType;
  const wchar_t* widthText;  // pixels, followed by ';'
  const wchar_t* title;
  const wchar_t* format;  // of one double
};

// Turns a result into a row of text for each occurrence. It reads the result through the exports, as an application
// would, and leaves out the columns that they refuse. A result without occurrences gives no titles either.
class ResultsTable final : public ModuleResourceScope {
 public:
  static std::span<const ResultColumn> DefineColumns();
  // The given types without repetitions, or those of all columns when none is given.
  static ResultTypes CollectResultTypes(const ResultTypes& given);

  void Fill(KovId result, CResultsDialog& dialog, const ResultTypes& resultTypes) override;
};

}  // namespace kov::pat
