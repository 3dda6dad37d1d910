#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kov::pat::ui {

enum class FileDialogMode {
  kOpen,  // the file must exist
  kSave,  // asks before an existing file is chosen; a name without an extension gets that of the first pattern
};

struct FileFilter {
  std::wstring_view description;
  std::wstring_view patterns;  // as in "*.mod;*.kmo"
};

struct FileDialogOptions {
  FileDialogMode mode = FileDialogMode::kOpen;
  std::wstring_view title;
  std::span<const FileFilter> filters;  // at least one; the user starts with the first and may choose another
  size_t longestName = std::numeric_limits<size_t>::max();  // code points that the name box takes at most
};

// Lets the user choose a file in a modal dialog that starts in the working folder, and returns its full path.
// Nothing when the user cancels or there is no desktop. No file is touched and the working folder stays. The dialog
// refuses, with a warning, a name that holds a NUL or is too long for the system, and a new name with a control
// character or one that shows as nothing and joins no letters, so the path returned is the file that the user saw
// named. Losing the dialog's window cancels it, whatever the user answers afterwards.
std::optional<std::wstring> RunFileDialog(const FileDialogOptions& options);

}  // namespace kov::pat::ui
