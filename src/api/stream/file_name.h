// The name of the file that an export works on, from the application or from its user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kov::pat {

// Shows the dialog for K_STREAM_SAVE, K_STREAM_RESTORE or K_STREAM_REPLACE. Nothing for any other operation, when the
// user cancels, or when interactive dialogs are switched off. The thread's error stays as it is.
std::optional<std::wstring> AskFileName(int64_t operation);

// Holds a wide name for the length of an export.
class FileName {
 public:
  // Null stays null. Malformed UTF-8 becomes a name that no file has.
  static FileName FromNarrow(const char* name);
  // Asks for the name if none is given, unless the call runs directly.
  static FileName GivenOrAsked(const wchar_t* given, int64_t operation);

  // Null if there is no name.
  const wchar_t* Text() const { return owned_ ? owned_->c_str() : given_; }

 private:
  const wchar_t* given_ = nullptr;
  std::optional<std::wstring> owned_;
};

}  // namespace kov::pat
