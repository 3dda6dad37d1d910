// The door to the results window.
#pragma once

#include <string_view>

#include "results_display/module_resource_scope.h"

namespace kov::pat {

// Lists the occurrences of a result in a modal window on the calling thread, and returns when the user has closed it,
// or at once when there is no desktop. Deleting rows there leaves the result as it is.
void ShowResultsWindow(KovId result);

// The same with a choice of contents and title.
void RunResultsDialog(ModuleResourceScope& table, KovId result, const ResultTypes& resultTypes,
                      std::wstring_view title);

}  // namespace kov::pat
