#include "config/registry/registry_roots.h"

#include "foundation/text/wide_string.h"

namespace kov::pat {
namespace {

struct Root {
  RegistryRootId id;
  std::wstring_view symbolicName;
  VolatileKind volatileKind;
  Hive hive;
  std::wstring_view basePath;
  std::wstring_view rtxBasePath;  // always in the machine's hive
};

constexpr Root kRoots[] = {
    {RegistryRootId::kLocalMachineRuntime, L"K_KOV_HKEY_LOCAL_MACHINE_RUNTIME", VolatileKind::kLocalMachineRuntime,
     Hive::kLocalMachine, LR"(Software\Vantrel\Vantrel Imaging Library\Runtime\)",
     LR"(Software\Vantrel\Vantrel Imaging Library\RTX\Vantrel Imaging Library\Runtime\)"},
    {RegistryRootId::kCurrentUserRuntime, L"K_KOV_HKEY_CURRENT_USER_RUNTIME", VolatileKind::kCurrentUserRuntime,
     Hive::kCurrentUser, LR"(Software\Vantrel\Vantrel Imaging Library\Runtime\)",
     LR"(Software\Vantrel\Vantrel Imaging Library\RTXUser\Vantrel Imaging Library\Runtime\)"},
    {RegistryRootId::kLocalMachineDevelopment, L"K_KOV_HKEY_LOCAL_MACHINE_DEVELOPMENT",
     VolatileKind::kLocalMachineDevelopment, Hive::kLocalMachine,
     LR"(Software\Vantrel\Vantrel Imaging Library\Development\)",
     LR"(Software\Vantrel\Vantrel Imaging Library\RTX\Vantrel Imaging Library\Development\)"},
    {RegistryRootId::kCurrentUserDevelopment, L"K_KOV_HKEY_CURRENT_USER_DEVELOPMENT",
     VolatileKind::kCurrentUserDevelopment, Hive::kCurrentUser,
     LR"(Software\Vantrel\Vantrel Imaging Library\Development\)",
     LR"(Software\Vantrel\Vantrel Imaging Library\RTXUser\Vantrel Imaging Library\Development\)"},
    {RegistryRootId::kLocalMachineImagingBoard, L"K_KOV_HKEY_LOCAL_MACHINE_IMAGING_BOARD", VolatileKind::kImagingBoard,
     Hive::kLocalMachine, LR"(Software\Vantrel\Imaging Board\)",
     LR"(Software\Vantrel\Vantrel Imaging Library\RTX\Imaging Board\)"},
    {RegistryRootId::kCurrentUserImagingBoard, L"", VolatileKind::kNone, Hive::kCurrentUser,
     LR"(Software\Vantrel\Imaging Board\)", LR"(Software\Vantrel\Vantrel Imaging Library\RTXUser\Imaging Board\)"},
    {RegistryRootId::kCommonToolsFolder, L"K_KOV_HKEY_COMMON_TOOLS_FOLDER", VolatileKind::kLocalMachineDevelopment,
     Hive::kLocalMachine, LR"(Software\Wow6432Node\Vantrel\Vantrel Imaging Tools\)",
     LR"(Software\Wow6432Node\Vantrel\Vantrel Imaging Library\RTX\Vantrel Imaging Tools\)"},
    {RegistryRootId::kLocalMachineRoot, L"K_KOV_HKEY_LOCAL_MACHINE_ROOT", VolatileKind::kLocalMachineRoot,
     Hive::kLocalMachine, LR"(Software\Vantrel\Vantrel Imaging Library\)",
     LR"(Software\Vantrel\Vantrel Imaging Library\RTX\Vantrel Imaging Library\)"},
};

struct HiveName {
  Hive hive;
  std::wstring_view name;
};

constexpr HiveName kHiveNames[] = {
    {Hive::kClassesRoot, L"HKEY_CLASSES_ROOT"},         {Hive::kCurrentUser, L"HKEY_CURRENT_USER"},
    {Hive::kLocalMachine, L"HKEY_LOCAL_MACHINE"},       {Hive::kUsers, L"HKEY_USERS"},
    {Hive::kCurrentConfig, L"HKEY_CURRENT_CONFIG"},     {Hive::kDynData, L"HKEY_DYN_DATA"},
    {Hive::kPerformanceData, L"HKEY_PERFORMANCE_DATA"},
};

const Root* FindRoot(RegistryRootId id) {
  for (const Root& root : kRoots) {
    if (root.id == id) return &root;
  }
  return nullptr;
}

}  // namespace

std::optional<RegistryLocation> BaseOfRoot(RegistryRootId root, bool rtxMode) {
  const Root* row = FindRoot(root);
  if (row == nullptr) return std::nullopt;
  if (rtxMode) return RegistryLocation{Hive::kLocalMachine, std::wstring(row->rtxBasePath)};
  return RegistryLocation{row->hive, std::wstring(row->basePath)};
}

VolatileKind VolatileKindOf(RegistryRootId root) {
  const Root* row = FindRoot(root);
  return row != nullptr ? row->volatileKind : VolatileKind::kNone;
}

std::string_view VolatileMutexName(VolatileKind kind) {
  switch (kind) {
    case VolatileKind::kLocalMachineRuntime:
      return "KOV_LOCAL_MACHINE_RUNTIME_VOLATILE_MUTEX";
    case VolatileKind::kCurrentUserRuntime:
      return "KOV_CURRENT_USER_RUNTIME_VOLATILE_MUTEX";
    case VolatileKind::kLocalMachineDevelopment:
      return "KOV_LOCAL_MACHINE_DEVELOPMENT_VOLATILE_MUTEX";
    case VolatileKind::kCurrentUserDevelopment:
      return "KOV_CURRENT_USER_DEVELOPMENT_VOLATILE_MUTEX";
    default:
      return {};
  }
}

RegistryRootId RootNamed(std::wstring_view name) {
  for (const Root& root : kRoots) {
    if (!name.empty() && EqualsNoCase(root.symbolicName, name)) return root.id;
  }
  return RegistryRootId::kNone;
}

std::optional<Hive> HiveNamed(std::wstring_view name) {
  for (const HiveName& entry : kHiveNames) {
    if (EqualsNoCase(entry.name, name)) return entry.hive;
  }
  return std::nullopt;
}

std::wstring_view NameOfHive(Hive hive) {
  for (const HiveName& entry : kHiveNames) {
    if (entry.hive == hive) return entry.name;
  }
  return L"";
}

FullPathParts SplitFullPath(std::wstring_view fullPath) {
  const size_t separator = fullPath.find(kKeySeparator);
  if (separator == std::wstring_view::npos) return {fullPath, L""};
  return {fullPath.substr(0, separator), fullPath.substr(separator + 1)};
}

std::optional<RegistryLocation> ResolveFullPath(std::wstring_view fullPath, bool rtxMode) {
  const auto [rootName, subPath] = SplitFullPath(fullPath);
  if (const std::optional<Hive> hive = HiveNamed(rootName)) return RegistryLocation{*hive, std::wstring(subPath)};
  std::optional<RegistryLocation> location = BaseOfRoot(RootNamed(rootName), rtxMode);
  if (location) location->path += subPath;
  return location;
}

}  // namespace kov::pat
