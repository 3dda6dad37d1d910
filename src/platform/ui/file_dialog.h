#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov::pat::ui {

enum class FileDialogMode {
  kOpen,  // the file must exist
  kSave,  // asks before an existing file is chosen; a name without an extension gets that of the first pattern
};

struct FileDialogOptions {
  FileDialogMode mode = FileDialogMode::kOpen;
  std::wstring_view title;
  std::wstring_view filterDescription;
  std::wstring_view filterPatterns;  // as in "*.mod;*.kmo"
};

// Lets the user choose a file in a modal dialog that starts in the working folder, and returns its full path.
// Nothing when the user cancels or there is no desktop. No file is touched and the working folder stays.
std::optional<std::wstring> RunFileDialog(const FileDialogOptions& options);

}  // namespace kov::pat::ui
