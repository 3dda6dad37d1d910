/*
 * Settles the name of the file an export works on, as text that Text() can hand out for the length
 * of the call. A narrow name is decoded into a string that the object owns; a wide one is only
 * pointed to, so the caller's buffer must outlive the object. Where no wide name came, the
 * operation picks a dialog, and the answer is owned as well.
 */
#include "api/stream/file_name.h"

#include "config/interactive_dialogs.h"
#include "foundation/memory/fatal_exit.h"
#include "host/host_api.h"
#include "kov/kpat.h"
#include "platform/ui/file_dialog.h"

namespace kov::pat {
namespace {

std::optional<ui::FileDialogOptions> DialogFor(int64_t operation) {
  static constexpr std::wstring_view kDescription = L"Pattern Matching File";
  static constexpr ui::FileFilter kWrittenFiles[] = {{kDescription, L"*.mod"}};
  static constexpr ui::FileFilter kReadableFiles[] = {{kDescription, L"*.mod;*.kmo"}};
  // The model dialogs hand over a name of this many characters at most.
  static constexpr size_t kLongestName = 32768;
  switch (operation) {
    case K_STREAM_SAVE:
      return {{ui::FileDialogMode::kSave, L"Save Pattern Matching NGC model", kWrittenFiles, kLongestName}};
    case K_STREAM_RESTORE:
      return {{ui::FileDialogMode::kOpen, L"Restore Pattern Matching NGC model", kReadableFiles, kLongestName}};
    case K_STREAM_REPLACE:
      return {{ui::FileDialogMode::kOpen, L"Load Pattern Matching NGC model", kReadableFiles, kLongestName}};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::wstring> AskFileName(int64_t operation) {
  const std::optional<ui::FileDialogOptions> dialog = DialogFor(operation);
  if (!dialog || !InteractiveDialogsEnabled()) return std::nullopt;
  const CallStateScope keepsCallState;
  return ui::RunFileDialog(*dialog);
}

FileName FileName::FromNarrow(const char* name) {
  FileName wide;
  // A name that fails to decode still fills owned_, so Text() gives a string and not null, which
  // stands for no name at all.
  if (name != nullptr) wide.owned_ = ExitOnExhaustedMemory([&] { return DecodeUtf8(name).value_or(L""); });
  return wide;
}

FileName FileName::GivenOrAsked(const wchar_t* given, int64_t operation) {
  FileName name;
  name.given_ = given;
  // A cancelled dialog leaves owned_ empty and given_ null, so Text() is null, just as for a call
  // that never asked.
  if (given == nullptr && !HostInquire(CallItem::kRunsDirectly)) {
    name.owned_ = ExitOnExhaustedMemory([&] { return AskFileName(operation); });
  }
  return name;
}

}  // namespace kov::pat
