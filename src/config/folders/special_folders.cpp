#include "config/folders/special_folders.h"

#include <cstdlib>
#include <filesystem>

#include "config/folders/native_path.h"
#include "config/registry/registry_key.h"

namespace kov::pat {
namespace {

template <typename Value>
bool ReadDebugSetting(WideView valuePath, Value& out, bool (RegistryKey::*read)(WideView, Value&)) {
  WideString keyPath(L"Settings\\Debug");
  const size_t separator = valuePath.rfind(kKeySeparator);
  if (separator != WideView::npos) keyPath.AppendPath(valuePath.substr(0, separator));
  const WideView name = valuePath.substr(separator + 1);

  RegistryKey key;
  return (key.OpenCurrentUserRuntime(keyPath, IfMissing::kFail) && (key.*read)(name, out)) ||
         (key.OpenLocalMachineRuntime(keyPath, IfMissing::kFail) && (key.*read)(name, out));
}

bool FromSetting(WideString& out, WideView setting) {
  WideString folder;
  if (!ReadFolderFromRegistry(setting, folder) || !DirectoryExists(folder)) return false;
  out = folder;
  return true;
}

bool FromEnvironment(WideString& out, WideView variable) {
  const char* bytes = secure_getenv(EncodeUtf8(variable).c_str());
  const std::optional<std::wstring> text = bytes != nullptr ? DecodeUtf8(bytes) : std::nullopt;
  if (text) out.Assign(*text);
  return text.has_value();
}

std::filesystem::file_status StatusOf(WideView path) {
  std::error_code missing;
  return std::filesystem::status(NativePath(path), missing);
}

}  // namespace

bool FindSpecialFolder(WideString& out, WideView name) {
  if (EqualsNoCase(name, L"TEMP")) return FromSetting(out, L"TempFolder") || FromEnvironment(out, L"TEMP");
  if (EqualsNoCase(name, L"TRACEFOLDER")) {
    return FromSetting(out, L"TraceFolder") || FromEnvironment(out, L"TRACEFOLDER") || FindSpecialFolder(out, L"TEMP");
  }
  if (EqualsNoCase(name, L"KOV_PATH")) return FromEnvironment(out, L"KOV_PATH64") || FromEnvironment(out, L"KOV_PATH");
  return FromEnvironment(out, name);
}

bool ReadFolderFromRegistry(WideView valuePath, WideString& out) {
  return ReadDebugSetting(valuePath, out, &RegistryKey::ReadString);
}

bool ReadFolderFromRegistry(WideView valuePath, uint64_t& out) {
  return ReadDebugSetting(valuePath, out, &RegistryKey::ReadQword);
}

bool DirectoryExists(WideView path) { return std::filesystem::is_directory(StatusOf(path)); }

bool FileExists(WideView path) {
  const std::filesystem::file_status status = StatusOf(path);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace kov::pat
